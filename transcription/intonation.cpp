// The pitch contours as one decision table: rows are tried from top to bottom and the first row whose
// tests all hold is applied. "last" is the word at wordIndex == pauseCount - 1. Within a type a row
// whose pitch test fails lets the later rows of that type be tried.

#include "transcription/intonation.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mowa {

namespace {

enum class Word { any, first, second, last, notLast };
enum class Phonemes { any, none, some };  // phonemesInWord == 0, > 0

// A pitch test as the closed range of pitches that pass it.
struct PitchTest {
    int lowest = INT_MIN;
    int highest = INT_MAX;

    // lowest <= pitch <= highest, as one unsigned comparison.
    constexpr bool holds(int pitch) const {
        return static_cast<unsigned>(pitch) - static_cast<unsigned>(lowest) <=
               static_cast<unsigned>(highest) - static_cast<unsigned>(lowest);
    }
};
constexpr PitchTest anyPitch{};
constexpr PitchTest above(int v) {
    return {v + 1, INT_MAX};
}
constexpr PitchTest atMost(int v) {
    return {INT_MIN, v};
}
constexpr PitchTest below(int v) {
    return {INT_MIN, v - 1};
}
constexpr PitchTest equal(int v) {
    return {v, v};
}

struct Effect {
    enum class Kind { stepDown, add, toBase, keep } kind;
    int amount = 0;
};

struct Row {
    std::string_view name;
    SentenceType type;
    Word word;
    Phonemes phonemes;
    PitchTest pitch;
    Effect effect;
};

using Kind = Effect::Kind;
constexpr auto statement = SentenceType::statement;
constexpr auto exclamation = SentenceType::exclamation;
constexpr auto question = SentenceType::question;

constexpr Row contour[] = {
    // row   type         word            phonemesInWord    pitch test          effect
    {"S1", statement, Word::notLast, Phonemes::any, above(200), {Kind::stepDown}},
    {"S2", statement, Word::notLast, Phonemes::any, atMost(200), {Kind::add, +5}},
    {"S3", statement, Word::last, Phonemes::any, above(200), {Kind::add, -2}},
    {"S4", statement, Word::last, Phonemes::any, atMost(200), {Kind::add, +4}},
    {"E1", exclamation, Word::first, Phonemes::none, anyPitch, {Kind::toBase}},
    {"E2", exclamation, Word::first, Phonemes::some, above(220), {Kind::add, -5}},
    {"E3", exclamation, Word::first, Phonemes::some, equal(220), {Kind::toBase}},
    {"E4", exclamation, Word::last, Phonemes::none, anyPitch, {Kind::toBase}},
    {"E5", exclamation, Word::last, Phonemes::some, above(190), {Kind::add, -5}},
    {"E6", exclamation, Word::last, Phonemes::some, equal(190), {Kind::keep}},
    {"E7", exclamation, Word::any, Phonemes::any, anyPitch, {Kind::toBase}},
    {"Q1", question, Word::first, Phonemes::none, anyPitch, {Kind::toBase}},
    {"Q2", question, Word::first, Phonemes::some, below(245), {Kind::add, +5}},
    {"Q3", question, Word::first, Phonemes::some, equal(245), {Kind::keep}},
    {"Q4", question, Word::second, Phonemes::none, anyPitch, {Kind::keep}},
    {"Q5", question, Word::second, Phonemes::some, above(220), {Kind::add, -5}},
    {"Q6", question, Word::second, Phonemes::some, equal(220), {Kind::toBase}},
    {"Q7", question, Word::last, Phonemes::none, anyPitch, {Kind::toBase}},
    {"Q8", question, Word::last, Phonemes::some, below(240), {Kind::add, +5}},
    {"Q9", question, Word::last, Phonemes::some, equal(240), {Kind::keep}},
    {"Q10", question, Word::any, Phonemes::any, anyPitch, {Kind::toBase}},
};

// Whether a row's word and phoneme tests pass for a key of contourKey().
constexpr bool wordHolds(Word word, std::size_t key) {
    switch (word) {
        case Word::any:
            return true;
        case Word::first:
            return key & 1;
        case Word::second:
            return key & 2;
        case Word::last:
            return key & 4;
        case Word::notLast:
            return !(key & 4);
    }
    return false;
}

constexpr bool phonemesHold(Phonemes phonemes, std::size_t key) {
    return phonemes == Phonemes::any || (phonemes == Phonemes::some) == bool(key & 8);
}

// A pitch and the step statements fall by: what a row's effect changes.
struct Pitch {
    int pitch;
    int step;
    constexpr bool operator==(const Pitch&) const = default;
};

constexpr Pitch apply(Effect effect, Pitch p, int basePitch) {
    switch (effect.kind) {
        case Kind::stepDown:
            // The step keeps its last value; the steps 10 and 5 belong to pitches above 220.
            if (p.pitch > 250) {
                p.step = 10;
            } else if (p.pitch > 220) {
                p.step = 5;
            } else if (p.pitch > 210) {
                p.step = 2;
            }
            p.pitch -= p.step;
            break;
        case Kind::add:
            p.pitch += effect.amount;
            break;
        case Kind::toBase:
            p.pitch = basePitch;
            break;
        case Kind::keep:
            break;
    }
    return p;
}

// The step at a position of this type and key: the first row of the table whose tests all pass,
// applied; when none passes the pitch stays as it is.
constexpr Pitch step(std::size_t type, std::size_t key, Pitch p, int basePitch) {
    for (const Row& row : contour)
        if (static_cast<std::size_t>(row.type) == type && wordHolds(row.word, key) &&
            phonemesHold(row.phonemes, key) && row.pitch.holds(p.pitch))
            return apply(row.effect, p, basePitch);
    return p;
}

// "Nie mogę rozpoznać prozodii!!!" in code page 1250.
constexpr std::string_view noProsodyMessage = "Nie mog\xEA rozpozna\xE6 prozodii!!!";

}  // namespace

Intonation intonationStep(SentenceState& state, Console& console) {
    if (state.sentenceType == SentenceType::none) {
        console.writeLine(noProsodyMessage);
        return Intonation::ends;
    }
    const Pitch after = step(static_cast<std::size_t>(state.sentenceType),
                             contourKey(state.wordIndex, state.pauseCount, state.phonemesInWord),
                             {state.pitch, state.pitchStep}, state.basePitch);
    state.pitch = after.pitch;
    state.pitchStep = after.step;
    return Intonation::goesOn;
}

// Every pitch and step a sentence of a type can reach from the start, numbered in the order they are
// first reached, type after type, and the step from each of them for every key.
constexpr ContourStates contourStates = [] {
    constexpr SentenceState start;
    ContourStates states{};
    std::array<Pitch, ContourStates::most> reached{};
    for (std::size_t type = 1; type < 4; ++type) {
        const std::size_t first = states.count;
        reached[states.count++] = {start.pitch, start.pitchStep};
        states.start[type] = static_cast<std::uint8_t>(first);
        for (std::size_t from = first; from < states.count; ++from) {
            for (std::size_t key = 0; key < contourKeys; ++key) {
                // No word is both the first and the second: such a key stays where it is.
                const Pitch to =
                    (key & 3) == 3 ? reached[from] : step(type, key, reached[from], start.basePitch);
                std::size_t index = first;
                while (index < states.count && !(reached[index] == to)) ++index;
                if (index == states.count) {
                    if (states.count == ContourStates::most)
                        throw "the contours reach more states than tabled";
                    reached[states.count++] = to;
                }
                states.next[key * ContourStates::most + from] = static_cast<std::uint8_t>(index);
            }
            states.pitch[from] = static_cast<std::int16_t>(reached[from].pitch);
        }
    }
    return states;
}();

}  // namespace mowa
