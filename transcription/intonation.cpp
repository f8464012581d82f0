// The pitch contours as one decision table: rows are tried from top to bottom and the first row whose
// tests all hold is applied. "last" is the word at wordIndex == pauseCount - 1. Within a type a row
// whose pitch test fails lets the later rows of that type be tried.

#include "transcription/intonation.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace mowa {

namespace {

enum class Word { any, first, second, last, notLast };
enum class Phonemes { any, none, some };  // phonemesInWord == 0, > 0

// A pitch test as the closed range of pitches that pass it.
struct PitchTest {
    int lowest = INT_MIN;
    int highest = INT_MAX;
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

// Where the rows of each sentence type stand in the table: a position tries only its own type's rows.
struct Span {
    std::size_t begin = 0, end = 0;
};

constexpr std::array<Span, 4> rowsOfType = [] {
    std::array<Span, 4> spans{};
    for (std::size_t r = 0; r < std::size(contour); ++r) {
        Span& span = spans[static_cast<std::size_t>(contour[r].type)];
        if (span.end == 0) span.begin = r;
        if (span.end != 0 && span.end != r) throw "the rows of a sentence type stand together";
        span.end = r + 1;
    }
    return spans;
}();

// What the word and phoneme tests give at this position, looked up by each row.
struct Truths {
    std::array<bool, 5> word;      // by Word
    std::array<bool, 3> phonemes;  // by Phonemes
};

inline Truths truthsAt(const SentenceState& s) {
    const std::int64_t last = s.pauseCount - 1;
    return {{true, s.wordIndex == 0, s.wordIndex == 1, s.wordIndex == last, s.wordIndex != last},
            {true, s.phonemesInWord == 0, s.phonemesInWord > 0}};
}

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
    const Span rows = rowsOfType[static_cast<std::size_t>(state.sentenceType)];
    const Truths truths = truthsAt(state);
    for (std::size_t r = rows.begin; r < rows.end; ++r) {
        const Row& row = contour[r];
        if (truths.word[static_cast<std::size_t>(row.word)] &&
            truths.phonemes[static_cast<std::size_t>(row.phonemes)] && state.pitch >= row.pitch.lowest &&
            state.pitch <= row.pitch.highest) {
            apply(row.effect, state);
            break;
        }
    }
    return Intonation::goesOn;
}

}  // namespace mowa
