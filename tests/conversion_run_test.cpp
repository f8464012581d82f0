/*
 * Drives processText with an in-memory console and phoneme output. The tests check where text is
 * cut into sentences, that the listing and the written file agree, and the no-mark and
 * write-failure outcomes. Expected phonemes come from phonemesOf, which feeds the expected
 * sentences one by one to the same transcribeSentence. A case therefore checks the cutting and the
 * order of writing and playing, not the transcription itself.
 */
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_pho_output.h"

namespace mowa {
namespace {

// The phoneme text of the given sentences, transcribed one by one, without its last line end.
std::string phonemesOf(const std::vector<std::string>& sentences) {
    PhoTextBuffer lines;
    StringConsole console;
    for (std::string s : sentences) transcribeSentence(s, lines, console);
    // The content ends in a line end after its last line and the written file does not, so its
    // final byte is cut to make the two comparable.
    return std::string(lines.content().substr(0, lines.content().size() - 1));
}

struct SplitCase {
    std::string text;
    std::vector<std::string> sentences;  // as handed to the transcription
    const char* note;
};

TEST(ConversionRun, CutsTheTextIntoSentencesAtTheLastMarkOfEachRun) {
    const std::vector<SplitCase> cases = {
        {"Ala ma kota.", {"Ala ma kota."}, "one sentence"},
        {"Tak?!", {"Tak!"}, "a mark followed by a mark is dropped"},
        {"?!?", {"?"}, "a run of marks keeps only its last"},
        {"a. .", {"a.", " ."}, "the second sentence begins with the space"},
        {"Raz. Dwa", {"Raz."}, "text after the last mark is dropped"},
        {"Raz.\nDwa.", {"Raz.", "\nDwa."}, "the line end belongs to the second sentence"},
        {std::string("A\0b.", 4), {std::string("A\0b.", 4)}, "a NUL is an ordinary character"},
        {"A\\b.", {"A\\\\b."}, "the sentence list doubles a backslash"},
        {"abcdefg.hijklmno!pqrstuvwxyzabcd?xyz",
         {"abcdefg.", "hijklmno!", "pqrstuvwxyzabcd?"},
         "marks at the end, the start and the middle of runs of eight bytes"},
        {"\xAE\xA1\xBF/ >\x0E\x01 12345678.",
         {"\xAE\xA1\xBF/ >\x0E\x01 12345678."},
         "bytes a bit away from a mark are no marks"},
    };
    for (const SplitCase& c : cases) {
        StringConsole console;
        MemoryPhoOutput output;
        RunResult result = processText(c.text, console, output);
        EXPECT_EQ(result.outcome, RunOutcome::spoken) << c.note;
        // Comparing the whole file checks the split points and the order of the sentences
        // together.
        EXPECT_EQ(output.file, phonemesOf(c.sentences)) << c.note;
    }
}

TEST(ConversionRun, ListingAndFileAreTheSameBytesEndingInAPauseWithoutLineEnd) {
    StringConsole console;
    MemoryPhoOutput output;
    processText("Tak. Nie!", console, output);
    EXPECT_EQ(console.text, output.file);
    EXPECT_TRUE(output.file.ends_with("\n_ 50\n_ 50")) << output.file;
    // events records the calls on the output in order: the file is written before the player is
    // started.
    EXPECT_EQ(output.events, (std::vector<std::string>{"write", "play"}));
}

TEST(ConversionRun, TextWithoutMarkGivesOnlyTheMessage) {
    for (std::string text : {"Ala ma kota", ""}) {
        StringConsole console;
        MemoryPhoOutput output;
        RunResult result = processText(text, console, output);
        EXPECT_EQ(result.outcome, RunOutcome::noMark);
        EXPECT_EQ(console.text, "\nNie rozpoznano Prozodii!!!\n");
        EXPECT_TRUE(output.events.empty());
    }
}

TEST(ConversionRun, AFileThatCannotBeWrittenIsReportedAndThePlayerNotStarted) {
    StringConsole console;
    MemoryPhoOutput output;
    output.failWith = "mowa.pho: Read-only file system";
    RunResult result = processText("Tak.", console, output);
    EXPECT_EQ(result.outcome, RunOutcome::phoFileFailed);
    EXPECT_EQ(result.error, "mowa.pho: Read-only file system");
    // Only write is recorded, so play never followed the failed write; the listing was still shown
    // on the console.
    EXPECT_EQ(output.events, std::vector<std::string>{"write"});
    EXPECT_EQ(console.text, phonemesOf({"Tak."}));
}

TEST(ConversionRun, EveryRunStartsFromAnEmptyPhonemeText) {
    StringConsole console;
    MemoryPhoOutput output;
    processText("Raz.", console, output);
    processText("Dwa.", console, output);
    // If the phoneme text carried over between runs, the second file would begin with the lines of
    // "Raz.".
    EXPECT_EQ(output.file, phonemesOf({"Dwa."}));
}

}  // namespace
}  // namespace mowa
