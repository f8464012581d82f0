#include "normalize/lexicon.h"

#include <cstring>

namespace mowa::normalize {

namespace {

// A dictionary form written with a capital: the name of a person or a place.
bool startsWithCapital(std::string_view utf8) {
    if (utf8.empty()) return false;
    const auto first = static_cast<unsigned char>(utf8[0]);
    if (first >= 'A' && first <= 'Z') return true;
    for (std::string_view capital : {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"})
        if (utf8.starts_with(capital)) return true;
    return false;
}

std::size_t hashOf(std::string_view word) {
    std::size_t hash = 2166136261u;
    for (char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Rare words spelt as the forms of common ones, whose readings would mislead: "w II połowie" is the
// half (połowa), not the catch (połów); "w II turze" the round (tura), not the aurochs (tur).
constexpr std::string_view misleadingLemmas[] = {"połów", "tur"};

}  // namespace

Readings Lexicon::lookUp(std::string_view word) const {
    Readings readings;
    bool functionWord = false, gerund = false, otherNoun = false;
    const int found = morphology_->analyse(word, [&](const WordReading& reading, std::string_view lemma) {
        if (reading.wordClass == WordClass::preposition || reading.tag.starts_with("conj") ||
            reading.tag.starts_with("comp"))
            functionWord = true;
        if (reading.wordClass == WordClass::verb) {
            readings.verb = true;
            if (lemma == "być") readings.formOfBe = true;
        }
        if (reading.wordClass == WordClass::adverb) readings.adverb = true;
        const bool noun = reading.wordClass == WordClass::noun;
        if (noun) (reading.tag.starts_with("ger") ? gerund : otherNoun) = true;
        if (!noun && reading.wordClass != WordClass::adjective) return;
        for (std::string_view misleading : misleadingLemmas)
            if (lemma == misleading) return;
        readings.noun = readings.noun || noun;
        readings.adjective = readings.adjective || !noun;
        if (noun && startsWithCapital(lemma)) readings.properName = true;
        if (noun && reading.collective) readings.collective = true;
        for (int n = 0; n < 2; ++n) {
            if ((reading.numbers & (1u << n)) == 0) continue;
            for (int g = 0; g < genderCount; ++g) {
                if ((reading.genders & (1u << g)) == 0) continue;
                readings.cases[n][g] |= reading.cases;
                if (!noun) readings.adjectiveCases[n][g] |= reading.cases;
            }
        }
    });
    readings.known = found > 0;
    readings.gerund = gerund && !otherNoun;
    // A preposition or a conjunction that is a noun too ("do", the note; "to") is never the noun a
    // number counts.
    if (functionWord) {
        readings = {};
        readings.known = true;
    }
    return readings;
}

const Readings& Lexicon::readingsOf(std::string_view word) {
    if (morphology_ == nullptr || word.empty()) {
        scratch_ = {};
        return scratch_;
    }
    if (word.size() > longestWord) {
        scratch_ = lookUp(word);
        return scratch_;
    }
    if (!slots_) slots_ = std::make_unique<Slot[]>(slots);
    Slot& slot = slots_[hashOf(word) & (slots - 1)];
    if (slot.length != word.size() || std::memcmp(slot.word, word.data(), word.size()) != 0) {
        slot.readings = lookUp(word);
        slot.length = static_cast<std::uint8_t>(word.size());
        std::memcpy(slot.word, word.data(), word.size());
    }
    return slot.readings;
}

}  // namespace mowa::normalize
