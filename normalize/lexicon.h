#pragma once
// What the morphological dictionary says of the words around a token: in which case, gender and number
// a noun or an adjective can be. Looked up once per word form and kept for the rest of the text.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "normalize/forms.h"
#include "normalize/morphology.h"

namespace mowa::normalize {

// The readings of one word (or of an adjective and the noun after it, taken together).
struct Readings {
    // For each number and gender, the cases the word can be in; and those of its adjective readings
    // alone.
    std::array<std::array<std::uint8_t, genderCount>, 2> cases{};
    std::array<std::array<std::uint8_t, genderCount>, 2> adjectiveCases{};
    bool known = false;       // the dictionary has the word
    bool noun = false;        // one of its readings is a noun
    bool adjective = false;   // one of its readings is an adjective
    bool properName = false;  // a noun whose dictionary form starts with a capital: Karol, Kowalski
    bool collective = false;  // counted with collective numerals: dwoje dzieci, troje drzwi
    bool withAdjective = false;  // a noun and an adjective after it that agrees: "wojna światowa"
    bool verb = false;           // one of its readings is a verb
    bool adverb = false;         // one of its readings is an adverb
    bool formOfBe = false;       // a form of "być", which takes no object
    bool gerund = false;         // a verbal noun and no other noun ("sprzedanie"): its object is in
                                 // the genitive

    CaseSet casesOf(Number number, Gender gender) const {
        return CaseSet::fromBits(cases[static_cast<int>(number)][static_cast<int>(gender)]);
    }
    CaseSet adjectiveCasesOf(Number number, Gender gender) const {
        return CaseSet::fromBits(adjectiveCases[static_cast<int>(number)][static_cast<int>(gender)]);
    }
    bool empty() const {
        for (const auto& row : cases)
            for (std::uint8_t bits : row)
                if (bits != 0) return false;
        return true;
    }
    // The forms an adjective and its noun both allow, the noun's flags kept.
    static Readings together(const Readings& adjective, const Readings& noun) {
        Readings both = noun;
        for (int n = 0; n < 2; ++n) {
            for (int g = 0; g < genderCount; ++g) {
                both.cases[n][g] &= adjective.cases[n][g];
                both.adjectiveCases[n][g] = adjective.adjectiveCases[n][g] & noun.cases[n][g];
            }
        }
        return both;
    }
};

// Looks words up in the dictionary, remembering the last readings of each of a few thousand word forms.
// Without a dictionary every word has no readings.
class Lexicon {
public:
    explicit Lexicon(const Morphology* morphology) : morphology_(morphology) {}
    bool hasDictionary() const { return morphology_ != nullptr; }
    // The readings of `word`, letters of code page 1250.
    const Readings& readingsOf(std::string_view word);

private:
    static constexpr std::size_t slots = 4096;      // a power of two
    static constexpr std::size_t longestWord = 31;  // longer words are looked up each time

    struct Slot {
        std::uint8_t length = 0xFF;  // 0xFF: empty
        char word[longestWord];
        Readings readings;
    };

    Readings lookUp(std::string_view word) const;

    const Morphology* morphology_;
    std::unique_ptr<Slot[]> slots_;
    Readings scratch_;
};

}  // namespace mowa::normalize
