// The shared interface of the conversion: text to sentences to phoneme lines, one sentence at a time, with
// the choice of what becomes of the text after the last mark, the plain or the natural prosody, and where a
// place in a sentence's text lies in its lines.

#include "run/speech_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "memory_pho_output.h"
#include "run/conversion_run.h"

namespace mowa {
namespace {

// The phoneme text mowa writes for `text`, with the line end its file leaves off.
std::string mowaLines(std::string_view text, Prosody prosody = Prosody::plain) {
    StringConsole console;
    MemoryPhoOutput output;
    if (processText(text, console, output, Listing::quiet, prosody).outcome != RunOutcome::spoken) return "";
    return output.file + "\n";
}

struct Walked {
    std::vector<SentenceLines> sentences;
    std::string lines;       // all of them, in order
    std::string plainLines;  // with the natural prosody: the plain lines they were made from
    std::string sunk;        // the lines of next(PhoTextSink&) over the same text
};

// Runs the text twice, once through next(SentenceLines&) and once through next(PhoTextSink&) into
// a PhoTextBuffer, so each test can check that both ways give the same lines.
Walked walk(std::string_view text, TextAfterLastMark after, Prosody prosody = Prosody::plain) {
    Walked walked;
    SpeechText speech(text, after, nullptr, prosody);
    SentenceLines sentence;
    while (speech.next(sentence)) {
        walked.lines += sentence.lines;
        walked.plainLines += sentence.plainLines;
        // The same SentenceLines is refilled by each call, so each sentence is stored as a copy of
        // its state at that point.
        walked.sentences.push_back(sentence);
    }
    PhoTextBuffer sink;
    SpeechText sunk(text, after, nullptr, prosody);
    // Each call writes one sentence into the sink, so the loop needs no body and runs until next
    // returns false.
    while (sunk.next(sink)) {
    }
    walked.sunk = sink.content();
    return walked;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SpeechText, GivesMowasLinesSentenceBySentence) {
    // The texts cover a mixed run of marks, marks alone, a lone mark, words after the last mark, a
    // line end, a NUL byte (kept by the length of 4) and backslashes.
    const std::vector<std::string> texts = {
        "Ala ma kota.",
        "Tak?!",
        "?!?",
        "a. .",
        "Raz. Dwa",
        "Raz.\nDwa.",
        std::string("A\0b.", 4),
        "A\\b. C\\\\d!",
        readFile(MOWA_TEST_DATA "/golden/paragraph.txt"),
        readFile(MOWA_TEST_DATA "/../examples/przyklad.txt"),
    };
    for (const std::string& text : texts) {
        // Guards against a missing data file, which readFile would give as an empty text that
        // passes trivially.
        ASSERT_FALSE(text.empty());
        // Dropping the text after the last mark is what mowa itself does, so only this choice can
        // match mowaLines.
        const Walked plain = walk(text, TextAfterLastMark::dropped);
        EXPECT_EQ(plain.lines, mowaLines(text)) << text.substr(0, 40);
        EXPECT_EQ(plain.sunk, plain.lines) << text.substr(0, 40);
        // With the plain prosody no separate plain lines are kept.
        EXPECT_EQ(plain.plainLines, "") << text.substr(0, 40);
        // The natural prosody gives mowa --prosody=natural's lines, sentence by sentence or into a sink,
        // and keeps the plain lines beside them.
        const Walked natural = walk(text, TextAfterLastMark::dropped, Prosody::natural);
        EXPECT_EQ(natural.lines, mowaLines(text, Prosody::natural)) << text.substr(0, 40);
        EXPECT_EQ(natural.sunk, natural.lines) << text.substr(0, 40);
        EXPECT_EQ(natural.plainLines, plain.lines) << text.substr(0, 40);
    }
    // The golden file, like mowa's own output, lacks the last line end, so one is added.
    EXPECT_EQ(walk(readFile(MOWA_TEST_DATA "/golden/paragraph.txt"), TextAfterLastMark::dropped).lines,
              readFile(MOWA_TEST_DATA "/golden/paragraph.pho") + "\n");
    const std::vector<std::pair<std::string, std::string>> naturalGoldens = {
        {MOWA_TEST_DATA "/golden/paragraph.txt", MOWA_TEST_DATA "/golden/paragraph_natural.pho"},
        {MOWA_TEST_DATA "/../examples/przyklad.txt", MOWA_TEST_DATA "/golden/przyklad_natural.pho"},
    };
    for (const auto& [text, golden] : naturalGoldens)
        EXPECT_EQ(walk(readFile(text), TextAfterLastMark::dropped, Prosody::natural).lines,
                  readFile(golden) + "\n")
            << golden;
}

// One case for the choice of what becomes of the text after the last mark.
struct AfterCase {
    std::string text;
    TextAfterLastMark after;
    std::vector<std::string> spokenAs;  // the sentences, as mowa would speak them on their own
    // Each sentence's begin and end offsets into the text, in sentence order.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const char* note;
};

TEST(SpeechText, SpeaksTheTextAfterTheLastMarkAsAStatementWhenAsked) {
    using enum TextAfterLastMark;
    // In "Raz. Dwa" the second sentence spans 4 to 8: it starts at the space after the mark, runs
    // to the text's end, and is spoken as " Dwa." with a period added.
    const std::vector<AfterCase> cases = {
        {"Raz. Dwa", dropped, {"Raz."}, {{0, 4}}, "mowa drops it"},
        {"Raz. Dwa", spokenAsStatement, {"Raz.", " Dwa."}, {{0, 4}, {4, 8}}, "a statement of its own"},
        {"Plik", spokenAsStatement, {"Plik."}, {{0, 4}}, "a text without any mark"},
        {"Plik", dropped, {}, {}, "nothing"},
        {"Zapisz jako", spokenAsStatement, {"Zapisz jako."}, {{0, 11}}, "words without a mark"},
        {"Raz.\n \t", spokenAsStatement, {"Raz."}, {{0, 4}}, "white space after the mark says nothing"},
        {"", spokenAsStatement, {}, {}, "an empty text"},
        {"Czy tak?! Nie",
         spokenAsStatement,
         {"Czy tak!", " Nie."},
         {{0, 9}, {9, 13}},
         "after a run of marks"},
    };
    for (const AfterCase& c : cases) {
        const Walked walked = walk(c.text, c.after);
        std::string expected;
        // Each sentence is spoken on its own by mowa and the results are joined, each with its own
        // line end.
        for (const std::string& s : c.spokenAs) expected += mowaLines(s);
        EXPECT_EQ(walked.lines, expected) << c.note;
        // An ASSERT, so that the loop below never indexes past the walked sentences.
        ASSERT_EQ(walked.sentences.size(), c.spans.size()) << c.note;
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(walked.sentences[i].begin, c.spans[i].first) << c.note;
            EXPECT_EQ(walked.sentences[i].end, c.spans[i].second) << c.note;
        }
    }
}

TEST(SpeechText, LeavesTheTextAsItWas) {
    const std::string text = "ALA MA KOTA. Kot ma Alę";
    const std::string copy = text;
    // The text is passed by view; the check shows that neither its case nor its unmarked tail is
    // changed in place.
    walk(text, TextAfterLastMark::spokenAsStatement);
    EXPECT_EQ(text, copy);
}

// The lines up to a place in the sentence, as the symbols of their lines ("_" for a pause).
std::string symbolsUpTo(std::string_view text, std::size_t offset, Prosody prosody = Prosody::plain) {
    SpeechText speech(text, TextAfterLastMark::spokenAsStatement, nullptr, prosody);
    SentenceLines sentence;
    // Stops at the first sentence whose end is not before the offset, so an offset equal to a
    // sentence's end selects that sentence: in "Raz. Dwa tak." offset 4 picks "Raz." and offset 5
    // picks the second.
    while (speech.next(sentence) && sentence.end < offset) {
    }
    // linesBefore gives how many bytes of the sentence's lines come before the offset, so the
    // prefix is cut to that length.
    const std::string lines = sentence.lines.substr(0, speech.linesBefore(sentence, offset));
    std::string symbols;
    // Each line ends in '\n', so at moves to the next line's start and reaches the size after the
    // last line.
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
        symbols += (symbols.empty() ? "" : " ") + lines.substr(at, lines.find(' ', at) - at);
    return symbols;
}

TEST(SpeechText, FindsAPlaceOfTheTextInItsSentencesLines) {
    struct Case {
        std::string text;
        std::size_t offset;
        std::string symbols;
        const char* note;
    };
    // In plain lines the pause for a space belongs before the next word: offset 4 gives "a l a _",
    // and offset 5, inside "ma", gives the same as the word's start.
    const std::vector<Case> cases = {
        {"Ala ma kota.", 0, "", "the sentence's start"},
        {"Ala ma kota.", 3, "a l a", "the end of a word, before its space"},
        {"Ala ma kota.", 4, "a l a _", "the start of a word, after the space"},
        {"Ala ma kota.", 5, "a l a _", "inside a word: where it starts"},
        {"Ala ma kota.", 11, "a l a _ m a _ k o t a", "before the mark"},
        {"Ala ma kota.", 12, "a l a _ m a _ k o t a _ _", "the sentence's end: all of it"},
        {"Ala, ma kota.", 4, "a l a _", "after a comma, before its space"},
        {"Ala, ma kota.", 5, "a l a _ _", "after the comma and the space"},
        {"Raz. Dwa tak.", 4, "r a z _ _", "the end of the first sentence"},
        {"Raz. Dwa tak.", 5, "_", "the start of the second, after its space"},
        {"Raz. Dwa tak.", 8, "_ d v a", "the end of a word of the second"},
        {"Czy?! Tak", 9, "_ t a k _ _", "the end of text spoken as a statement"},
    };
    // All offsets are checked against the plain prosody.
    for (const Case& c : cases) EXPECT_EQ(symbolsUpTo(c.text, c.offset), c.symbols) << c.note;
}

TEST(SpeechText, FindsAPlaceOfTheTextInItsSentencesNaturalLines) {
    struct Case {
        std::string text;
        std::size_t offset;
        std::string symbols;
        const char* note;
    };
    // Words inside a phrase have no pause between them: a place between two words is the next word's start.
    const std::vector<Case> cases = {
        {"Ala ma kota.", 0, "", "the sentence's start"},
        {"Ala ma kota.", 3, "a l a", "the end of a word, before its space"},
        {"Ala ma kota.", 4, "a l a", "the start of the next word"},
        {"Ala ma kota.", 5, "a l a", "inside a word: where it starts"},
        {"Ala ma kota.", 11, "a l a m a k o t a", "before the mark"},
        {"Ala ma kota.", 12, "a l a m a k o t a _", "the sentence's end: all of it"},
        {"Ala, ma kota.", 3, "a l a", "before a comma"},
        {"Ala, ma kota.", 5, "a l a _", "after the comma and the space: past its pause"},
        {"Ala, ma kota.", 7, "a l a _ m a", "the end of a word after the comma"},
        {"Raz. Dwa tak.", 4, "r a z _", "the end of the first sentence"},
        {"Raz. Dwa tak.", 5, "", "the start of the second, after its space"},
        {"Raz. Dwa tak.", 8, "d v a", "the end of a word of the second"},
        {"Czy?! Tak", 9, "t a k _", "the end of text spoken as a statement"},
    };
    // The same places measured in the natural lines, where a pause appears only at a comma or a
    // sentence end.
    for (const Case& c : cases)
        EXPECT_EQ(symbolsUpTo(c.text, c.offset, Prosody::natural), c.symbols) << c.note;
}

}  // namespace
}  // namespace mowa
