// Long texts: the phoneme text of a long run, transcribed in pieces side by side, is the one a single
// pass gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_pho_output.h"
#include "run/conversion_run.h"

namespace mowa {
namespace {

// The phoneme text and the console of a single pass over `sentences`, each as the run hands it to the
// transcription (backslashes doubled, one mark at its end).
struct OnePass {
    std::string phonemes, console;
};
OnePass onePass(const std::vector<std::string>& sentences) {
    PhoTextBuffer lines;
    StringConsole console;
    for (std::string s : sentences) transcribeSentence(s, lines, console);
    return {std::string(lines.content().substr(0, lines.content().size() - 1)), console.text};
}

// Adds a sentence to the text, and to `sentences` as the run hands it on.
void addSentence(std::string& text, std::vector<std::string>& sentences, const std::string& s) {
    text += s;
    std::string handed;
    for (char c : s.substr(0, s.find_last_not_of(".!?") + 1)) {
        handed.push_back(c);
        if (c == '\\') handed.push_back(c);
    }
    handed.push_back(s.back());
    sentences.push_back(handed);
}

void expectOnePass(const std::string& text, const std::vector<std::string>& sentences) {
    const OnePass expected = onePass(sentences);
    StringConsole console;
    MemoryPhoOutput output;
    ASSERT_EQ(processText(text, console, output).outcome, RunOutcome::spoken);
    EXPECT_EQ(output.players(), 1);
    ASSERT_EQ(output.file.size(), expected.phonemes.size());
    EXPECT_TRUE(output.file == expected.phonemes) << "the phoneme texts differ";
    // The console lines of every piece come before the listing, in the order of a single pass.
    EXPECT_GT(expected.console.size(), 0u);
    EXPECT_TRUE(console.text == expected.console + expected.phonemes) << "the console differs";
}

TEST(LongText, PiecesTranscribedSideBySideGiveTheTextOfOnePass) {
    // Sentences of every type, some with the rule that also writes a console line ("dzik"), some ending
    // in runs of marks, some with a backslash or a NUL; about four megabytes, so the run is cut in pieces.
    const std::vector<std::string> kinds = {
        "Ala ma kota.", " Czy to nie proste?!",    "\nDzik idzie w las!",
        " a\\b c.",     std::string(" x\0y..", 6), " Chrz\xB9szcz brzmi w trzcinie.",
        "\r\nW\xF3z?"};
    std::string text;
    std::vector<std::string> sentences;
    for (int i = 0; text.size() < 4'000'000; ++i)
        addSentence(text, sentences, kinds[(i * 7 + i / 3) % kinds.size()]);
    text += " and what follows the last mark";
    expectOnePass(text, sentences);
}

TEST(LongText, LongSentenceAmongShortOnesGivesTheTextOfOnePass) {
    // Short sentences, then one of a megabyte (which the calling thread transcribes when its turn
    // comes, rather than a worker into memory), then short ones again.
    std::string text;
    std::vector<std::string> sentences;
    while (text.size() < 300'000) addSentence(text, sentences, " Dzik idzie w las.");
    std::string longOne;
    while (longOne.size() < 1'000'000) longOne += " chrz\xB9szcz brzmi, a dzik idzie";
    addSentence(text, sentences, longOne + "!");
    while (text.size() < 1'600'000) addSentence(text, sentences, " Czy to nie proste?");
    expectOnePass(text, sentences);
}

}  // namespace
}  // namespace mowa
