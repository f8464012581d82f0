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

// The word and phoneme tests a position passes, as a key: bit 0 for the first word, bit 1 for the second,
// bit 2 for the last, bit 3 when phonemesInWord > 0. Word::any and Word::notLast follow from these.
constexpr std::size_t keyCount = 16;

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

inline std::size_t keyAt(const SentenceState& s) {
    const std::int64_t word = s.wordIndex;
    // Word 0 gives bit 0 and word 1 gives bit 1: 1 + word, for these two alone.
    const std::size_t firstOrSecond =
        static_cast<std::uint64_t>(word) < 2 ? static_cast<std::size_t>(word) + 1 : 0;
    return firstOrSecond | std::size_t{word == s.pauseCount - 1} << 2 |
           std::size_t{s.phonemesInWord > 0} << 3;
}

// A row as a position of its type and key still has to try it: its pitch test and its effect.
struct Candidate {
    PitchTest pitch;
    Effect effect;
};

// The rows of a type whose word and phoneme tests pass for one key, in table order, up to the first one
// that passes every pitch (the rows after it can never apply).
struct Candidates {
    static constexpr std::size_t most = 5;
    std::array<Candidate, most> rows{};
    std::size_t count = 0;
};

// Worked out once from the table: for every type and key, the rows a position tries.
constexpr auto candidatesOf = [] {
    std::array<std::array<Candidates, keyCount>, 4> all{};
    for (std::size_t type = 0; type < all.size(); ++type)
        for (std::size_t key = 0; key < keyCount; ++key) {
            if ((key & 3) == 3) continue;  // no word is both the first and the second
            Candidates& c = all[type][key];
            for (const Row& row : contour) {
                if (static_cast<std::size_t>(row.type) != type || !wordHolds(row.word, key) ||
                    !phonemesHold(row.phonemes, key))
                    continue;
                if (c.count == Candidates::most) throw "more rows for one type and key than a position tries";
                c.rows[c.count++] = {row.pitch, row.effect};
                if (row.pitch.lowest == INT_MIN && row.pitch.highest == INT_MAX) break;
            }
        }
    return all;
}();

constexpr std::uint8_t noRow = 0xFF;

// The first of the candidates whose pitch test the pitch passes, or noRow.
constexpr std::uint8_t firstRowFor(const Candidates& c, int pitch) {
    for (std::size_t r = 0; r < c.count; ++r)
        if (c.rows[r].pitch.holds(pitch)) return static_cast<std::uint8_t>(r);
    return noRow;
}

// For the pitches contours keep to, that row looked up by type, key and pitch rather than tried.
constexpr int firstLookedUpPitch = 128;
constexpr std::size_t lookedUpPitches = 256;

constexpr auto rowAt = [] {
    std::array<std::array<std::array<std::uint8_t, lookedUpPitches>, keyCount>, 4> all{};
    for (std::size_t type = 0; type < all.size(); ++type)
        for (std::size_t key = 0; key < keyCount; ++key)
            for (std::size_t at = 0; at < lookedUpPitches; ++at)
                all[type][key][at] =
                    firstRowFor(candidatesOf[type][key], firstLookedUpPitch + static_cast<int>(at));
    return all;
}();

void apply(Effect effect, SentenceState& s) {
    switch (effect.kind) {
        case Kind::stepDown:
            // The step keeps its last value; the steps 10 and 5 belong to pitches above 220.
            if (s.pitch > 250) {
                s.pitchStep = 10;
            } else if (s.pitch > 220) {
                s.pitchStep = 5;
            } else if (s.pitch > 210) {
                s.pitchStep = 2;
            }
            s.pitch -= s.pitchStep;
            break;
        case Kind::add:
            s.pitch += effect.amount;
            break;
        case Kind::toBase:
            s.pitch = s.basePitch;
            break;
        case Kind::keep:
            break;
    }
}

// "Nie mogę rozpoznać prozodii!!!" in code page 1250.
constexpr std::string_view noProsodyMessage = "Nie mog\xEA rozpozna\xE6 prozodii!!!";

}  // namespace

Intonation intonationStep(SentenceState& state, Console& console) {
    if (state.sentenceType == SentenceType::none) {
        console.writeLine(noProsodyMessage);
        return Intonation::ends;
    }
    const auto type = static_cast<std::size_t>(state.sentenceType);
    const std::size_t key = keyAt(state);
    const Candidates& rows = candidatesOf[type][key];
    const auto at = static_cast<std::size_t>(static_cast<unsigned>(state.pitch - firstLookedUpPitch));
    const std::uint8_t row = at < lookedUpPitches ? rowAt[type][key][at] : firstRowFor(rows, state.pitch);
    if (row != noRow) apply(rows.rows[row].effect, state);
    return Intonation::goesOn;
}

}  // namespace mowa
