/*
 * Tests intonationStep, which moves the pitch and pitch step of a SentenceState by one phoneme.
 * The move depends on the sentence type, on wordIndex against pauseCount (the last word has index
 * pauseCount - 1 in these rows) and on phonemesInWord. A state with no type ends the sentence with
 * a console message. The table test sets these fields directly and checks a single step. The last
 * test runs whole sentences through transcribeSentence and reads the contour from the printed
 * pitches.
 */
#include "transcription/intonation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mowa {
namespace {

// One table row: the state before a step, then the pitch and step expected after it. row is the
// label printed when the row fails.
struct StepCase {
    const char* row;
    SentenceType type;
    std::int64_t wordIndex, pauseCount, phonemesInWord;
    int pitch, pitchStep;
    int expectedPitch, expectedStep;
};

constexpr auto st = SentenceType::statement;
constexpr auto ex = SentenceType::exclamation;
constexpr auto qu = SentenceType::question;

// Statement first word: at 251 the step becomes 10 and the pitch falls to 241. At 250 or just
// above 220 the step is 5. At 220 it is 2, giving 218. At 210 the given step is kept, so step 5
// gives 205. Exclamations and questions reset to 220 when their rows are out of range (the E7 and
// Q10 rows).
TEST(Intonation, DecisionTableRowsAndThresholds) {
    const std::vector<StepCase> cases = {
        // row   type wi pc pIW pitch step -> pitch step
        {"S1 >250", st, 0, 3, 0, 251, 1, 241, 10},
        {"S1 at 250", st, 0, 3, 0, 250, 1, 245, 5},
        {"S1 >220", st, 0, 3, 0, 221, 1, 216, 5},
        {"S1 at 220", st, 0, 3, 0, 220, 1, 218, 2},
        {"S1 at 210 keeps the step", st, 0, 3, 0, 210, 1, 209, 1},
        {"S1 at 210 keeps step 5", st, 0, 3, 0, 210, 5, 205, 5},
        {"S1 at 201", st, 1, 3, 4, 201, 2, 199, 2},
        {"S2 at 200", st, 1, 3, 4, 200, 2, 205, 2},
        {"S3 at 201", st, 2, 3, 1, 201, 2, 199, 2},
        {"S4 at 200", st, 2, 3, 1, 200, 2, 204, 2},
        {"S3 one word", st, 0, 1, 0, 220, 1, 218, 1},
        {"E1", ex, 0, 3, 0, 230, 1, 220, 1},
        {"E2", ex, 0, 3, 2, 225, 1, 220, 1},
        {"E3", ex, 0, 3, 2, 220, 1, 220, 1},
        {"E7 first word below 220", ex, 0, 3, 2, 219, 1, 220, 1},
        {"E4", ex, 2, 3, 0, 190, 1, 220, 1},
        {"E5", ex, 2, 3, 1, 191, 1, 186, 1},
        {"E6 at 190", ex, 2, 3, 1, 190, 1, 190, 1},
        {"E7 last word below 190", ex, 2, 3, 1, 189, 1, 220, 1},
        {"E7 middle word", ex, 1, 3, 1, 200, 1, 220, 1},
        {"Q1", qu, 0, 3, 0, 230, 1, 220, 1},
        {"Q2", qu, 0, 3, 1, 244, 1, 249, 1},
        {"Q3 at 245", qu, 0, 3, 1, 245, 1, 245, 1},
        {"Q10 first word above 245", qu, 0, 3, 1, 246, 1, 220, 1},
        {"Q4", qu, 1, 3, 0, 235, 1, 235, 1},
        {"Q5", qu, 1, 3, 1, 221, 1, 216, 1},
        {"Q6 at 220", qu, 1, 3, 1, 220, 1, 220, 1},
        {"Q10 second word below 220", qu, 1, 3, 1, 219, 1, 220, 1},
        {"Q7", qu, 2, 3, 0, 240, 1, 220, 1},
        {"Q8", qu, 2, 3, 1, 239, 1, 244, 1},
        {"Q9 at 240", qu, 2, 3, 1, 240, 1, 240, 1},
        {"Q10 last word above 240", qu, 2, 3, 1, 241, 1, 220, 1},
        {"Q4 before Q7 when the second word is last", qu, 1, 2, 0, 235, 1, 235, 1},
        {"Q10 middle word", qu, 2, 4, 1, 230, 1, 220, 1},
        // Pitches far from those contours keep to: the same rows decide.
        {"S1 far above", st, 0, 3, 0, 400, 1, 390, 10},
        {"S2 far below", st, 1, 3, 4, 100, 2, 105, 2},
        {"S4 far below", st, 2, 3, 1, 127, 2, 131, 2},
        {"E2 far above", ex, 0, 3, 2, 384, 1, 379, 1},
        {"E7 last word far below", ex, 2, 3, 1, 120, 1, 220, 1},
        {"Q2 far below", qu, 0, 3, 1, 50, 1, 55, 1},
        {"Q10 first word far above", qu, 0, 3, 1, 1000, 1, 220, 1},
    };
    for (const StepCase& c : cases) {
        SentenceState state;
        state.sentenceType = c.type;
        state.wordIndex = c.wordIndex;
        state.pauseCount = c.pauseCount;
        state.phonemesInWord = c.phonemesInWord;
        state.pitch = c.pitch;
        state.pitchStep = c.pitchStep;
        StringConsole console;
        // Every row is an ordinary step: it goes on and writes nothing to the console.
        EXPECT_EQ(intonationStep(state, console), Intonation::goesOn) << c.row;
        EXPECT_EQ(state.pitch, c.expectedPitch) << c.row;
        EXPECT_EQ(state.pitchStep, c.expectedStep) << c.row;
        EXPECT_TRUE(console.text.empty()) << c.row;
    }
}

// A default state has no sentence type. The step ends, writes the message, flushes the console
// once and leaves the pitch at 220.
TEST(Intonation, SentenceWithoutTypeEndsWithTheMessageFlushed) {
    SentenceState state;
    StringConsole console;
    EXPECT_EQ(intonationStep(state, console), Intonation::ends);
    EXPECT_EQ(console.text, "Nie mog\xEA rozpozna\xE6 prozodii!!!\n");
    EXPECT_EQ(console.flushes, 1);
    EXPECT_EQ(state.pitch, 220);
}

std::string transcribe(std::string sentence) {
    PhoTextBuffer lines;
    StringConsole console;
    transcribeSentence(sentence, lines, console);
    return std::string(lines.content());
}

TEST(Intonation, ContoursOfWholeSentences) {
    // Tak? rises by 5 per letter (220, 225, 230). Kto to jak tam? rises through its first word to
    // 235, falls in the second, holds the middle word at 220 and rises again in the last. An
    // exclamation holds 220 until its last word, which falls by 5 per letter down to 190.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Tak.", "t 50 0 218 \na 70 0 216 \nk 50 0 214 \n_ 50\n_ 50\n"},
        {"Tak!", "t 50 0 220 \na 70 0 220 \nk 50 0 220 \n_ 50\n_ 50\n"},
        {"Tak?", "t 50 0 220 \na 70 0 225 \nk 50 0 230 \n_ 50\n_ 50\n"},
        {"Ala ma kota!",
         "a 70 0 220 \nl 50 0 220 \na 70 0 220 \n_ 50\nm 110 0 220 \na 70 0 220 \n_ 50\n"
         "k 50 0 220 \no 70 0 215 \nt 50 0 210 \na 70 0 205 \n_ 50\n_ 50\n"},
        {"Kto to jak tam?",
         "k 50 0 220 \nt 50 0 225 \no 70 0 230 \n_ 50\nt 50 0 235 \no 70 0 230 \n_ 50\n"
         "j 110 0 220 \na 70 0 220 \nk 50 0 220 \n_ 50\nt 50 0 220 \na 70 0 225 \nm 110 0 230 \n_ 50\n_ "
         "50\n"},
        {"Kto tam?",
         "k 50 0 220 \nt 50 0 225 \no 70 0 230 \n_ 50\nt 50 0 235 \na 70 0 230 \nm 110 0 225 \n_ 50\n_ 50\n"},
        // f writes nothing, so the next letter of the exclamation's last word starts again at 220.
        {"Ala ma kofta!",
         "a 70 0 220 \nl 50 0 220 \na 70 0 220 \n_ 50\nm 110 0 220 \na 70 0 220 \n_ 50\n"
         "k 50 0 220 \no 70 0 215 \nt 50 0 220 \na 70 0 215 \n_ 50\n_ 50\n"},
        // Falls to 190 in the last word and stays there.
        {"A okokokokoko!",
         "a 70 0 220 \n_ 50\no 70 0 220 \nk 50 0 215 \no 70 0 210 \nk 50 0 205 \no 70 0 200 \nk 50 0 195 \n"
         "o 70 0 190 \nk 50 0 190 \no 70 0 190 \nk 50 0 190 \no 70 0 190 \n_ 50\n_ 50\n"},
    };
    for (const auto& [sentence, expected] : cases) EXPECT_EQ(transcribe(sentence), expected) << sentence;
}

}  // namespace
}  // namespace mowa
