// The pitch contours as one decision table: rows are tried from top to bottom and the first row whose
// tests all hold is applied. "last" is the word at wordIndex == pauseCount - 1. Within a type a row
// whose pitch test fails lets the later rows of that type be tried.

#include "transcription/intonation.h"

#include <string_view>

namespace mowa {

namespace {

enum class Word { any, first, second, last, notLast };
enum class Phonemes { any, none, some };  // phonemesInWord == 0, > 0

struct PitchTest {
    enum class Op { any, above, atMost, below, equal } op = Op::any;
    int value = 0;
};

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

using Op = PitchTest::Op;
using Kind = Effect::Kind;
constexpr auto statement = SentenceType::statement;
constexpr auto exclamation = SentenceType::exclamation;
constexpr auto question = SentenceType::question;

constexpr Row contour[] = {
    // row   type         word            phonemesInWord    pitch test          effect
    {"S1", statement, Word::notLast, Phonemes::any, {Op::above, 200}, {Kind::stepDown}},
    {"S2", statement, Word::notLast, Phonemes::any, {Op::atMost, 200}, {Kind::add, +5}},
    {"S3", statement, Word::last, Phonemes::any, {Op::above, 200}, {Kind::add, -2}},
    {"S4", statement, Word::last, Phonemes::any, {Op::atMost, 200}, {Kind::add, +4}},
    {"E1", exclamation, Word::first, Phonemes::none, {}, {Kind::toBase}},
    {"E2", exclamation, Word::first, Phonemes::some, {Op::above, 220}, {Kind::add, -5}},
    {"E3", exclamation, Word::first, Phonemes::some, {Op::equal, 220}, {Kind::toBase}},
    {"E4", exclamation, Word::last, Phonemes::none, {}, {Kind::toBase}},
    {"E5", exclamation, Word::last, Phonemes::some, {Op::above, 190}, {Kind::add, -5}},
    {"E6", exclamation, Word::last, Phonemes::some, {Op::equal, 190}, {Kind::keep}},
    {"E7", exclamation, Word::any, Phonemes::any, {}, {Kind::toBase}},
    {"Q1", question, Word::first, Phonemes::none, {}, {Kind::toBase}},
    {"Q2", question, Word::first, Phonemes::some, {Op::below, 245}, {Kind::add, +5}},
    {"Q3", question, Word::first, Phonemes::some, {Op::equal, 245}, {Kind::keep}},
    {"Q4", question, Word::second, Phonemes::none, {}, {Kind::keep}},
    {"Q5", question, Word::second, Phonemes::some, {Op::above, 220}, {Kind::add, -5}},
    {"Q6", question, Word::second, Phonemes::some, {Op::equal, 220}, {Kind::toBase}},
    {"Q7", question, Word::last, Phonemes::none, {}, {Kind::toBase}},
    {"Q8", question, Word::last, Phonemes::some, {Op::below, 240}, {Kind::add, +5}},
    {"Q9", question, Word::last, Phonemes::some, {Op::equal, 240}, {Kind::keep}},
    {"Q10", question, Word::any, Phonemes::any, {}, {Kind::toBase}},
};

bool wordHolds(Word test, const SentenceState& s) {
    const std::int64_t last = s.pauseCount - 1;
    switch (test) {
        case Word::any:
            return true;
        case Word::first:
            return s.wordIndex == 0;
        case Word::second:
            return s.wordIndex == 1;
        case Word::last:
            return s.wordIndex == last;
        case Word::notLast:
            return s.wordIndex != last;
    }
    return false;
}

bool phonemesHold(Phonemes test, const SentenceState& s) {
    switch (test) {
        case Phonemes::any:
            return true;
        case Phonemes::none:
            return s.phonemesInWord == 0;
        case Phonemes::some:
            return s.phonemesInWord > 0;
    }
    return false;
}

bool pitchHolds(PitchTest test, int pitch) {
    switch (test.op) {
        case Op::any:
            return true;
        case Op::above:
            return pitch > test.value;
        case Op::atMost:
            return pitch <= test.value;
        case Op::below:
            return pitch < test.value;
        case Op::equal:
            return pitch == test.value;
    }
    return false;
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
    for (const Row& row : contour) {
        if (row.type == state.sentenceType && wordHolds(row.word, state) &&
            phonemesHold(row.phonemes, state) && pitchHolds(row.pitch, state.pitch)) {
            apply(row.effect, state);
            break;
        }
    }
    return Intonation::goesOn;
}

}  // namespace mowa
