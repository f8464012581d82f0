// mowa given input that is empty, strange or broken: every byte value, invalid UTF-8, arguments that
// name no readable file, outputs that cannot be written. It never crashes, loses no text, and says on
// stderr what failed, with a non-zero status, only where work failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "process_support.h"

namespace mowa::testing {
namespace {

// True when every line is a phoneme line ("symbol duration 0 pitch ") or the pause line "_ 50".
::testing::AssertionResult phonemeLinesOnly(const std::string& text) {
    std::size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line == "_ 50") continue;
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < line.size();) {
            std::size_t space = line.find(' ', at);
            if (space == std::string::npos)
                return ::testing::AssertionFailure() << "line " << number << ": " << line;
            fields.push_back(line.substr(at, space - at));
            at = space + 1;
        }
        const bool durationKnown = fields.size() == 4 && (fields[1] == "50" || fields[1] == "60" ||
                                                          fields[1] == "70" || fields[1] == "110");
        if (!durationKnown || fields[0].empty() || fields[2] != "0" || fields[3].empty() ||
            fields[3].find_first_not_of("0123456789") != std::string::npos)
            return ::testing::AssertionFailure() << "line " << number << ": " << line;
    }
    return ::testing::AssertionSuccess();
}

class BadInput : public ::testing::Test, protected IsolatedMowa {
protected:
    // The player on PATH speaks nothing.
    BadInput() : IsolatedMowa(MOWA_PATH) { writeFile(root / "standins/phoplayer", "#!/bin/sh\n", true); }
    // mowa FILE in the working folder.
    Finished convert(const std::string& argument) {
        return run({{mowa(), argument}, "", work(), {{"PATH", path()}}});
    }
    Finished convertText(const std::string& bytes) {
        writeFile(work("text.txt"), bytes);
        std::filesystem::remove(work("mowa.pho"));
        return convert("text.txt");
    }
    // A run that must succeed: status 0, nothing on stderr, and the listing ends with the file's bytes.
    std::string spokenFile(const std::string& bytes, const std::string& note) {
        Finished f = convertText(bytes);
        EXPECT_EQ(f.status, 0) << note;
        EXPECT_EQ(f.err, "") << note;
        const std::string file = readFile(work("mowa.pho"));
        EXPECT_TRUE(f.out.ends_with(file)) << note;
        EXPECT_TRUE(file.ends_with("\n_ 50") || file == "_ 50") << note;
        EXPECT_TRUE(phonemeLinesOnly(file)) << note;
        return file;
    }
};

TEST_F(BadInput, TextsWithoutASentenceGiveOnlyTheMessage) {
    struct Case {
        std::string bytes;
        const char* note;
    };
    for (const Case& c :
         {Case{"", "an empty file"}, Case{"\n\n\r\n", "line ends only"},
          Case{std::string(3, '\0'), "NULs only"}, Case{"Ala ma kota, psa", "no mark at all"}}) {
        Finished f = convertText(c.bytes);
        EXPECT_EQ(f.status, 0) << c.note;
        EXPECT_EQ(f.out, noMark) << c.note;
        EXPECT_EQ(f.err, "") << c.note;
        EXPECT_FALSE(exists(work("mowa.pho"))) << c.note;
    }
    // A character device that is empty, read like a file.
    Finished f = convert("/dev/null");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, noMark);
}

TEST_F(BadInput, MarksAloneAreSentences) {
    // A run of marks keeps only its last mark, which is a sentence of one character.
    const std::string one = spokenFile("?!?", "a run of marks");
    EXPECT_EQ(spokenFile(".", "one mark"), one);
    EXPECT_EQ(spokenFile(std::string(100000, '!'), "a hundred thousand marks"), one);
    // Two runs apart are two sentences; the second begins with the line end between them.
    const std::string two = spokenFile("...\n...", "two runs of marks");
    EXPECT_TRUE(two.starts_with(one + "\n")) << two;
}

// Splits the text after the sentence-closing mark nearest its middle (a mark not followed by a mark).
std::pair<std::string, std::string> splitAtASentence(const std::string& text) {
    auto isMark = [](char c) { return c == '.' || c == '!' || c == '?'; };
    std::size_t best = text.size();
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        auto distance = [&](std::size_t p) {
            return p > text.size() / 2 ? p - text.size() / 2 : text.size() / 2 - p;
        };
        if (isMark(text[at]) && !isMark(text[at + 1]) &&
            (best == text.size() || distance(at) < distance(best)))
            best = at;
    }
    if (best == text.size()) return {text, ""};
    return {text.substr(0, best + 1), text.substr(best + 1)};
}

TEST_F(BadInput, EveryByteValueInSeveralOrdersLosesNoSentence) {
    // Every byte but 0xFF, which ends a file's text (the readers' tests show it).
    std::string ascending;
    for (int b = 0; b < 255; ++b) ascending.push_back(static_cast<char>(b));
    std::string descending(ascending.rbegin(), ascending.rend());
    std::string shuffled = ascending + ascending + ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1250));
    std::string interleaved;  // every byte between two letters, so each meets the rules' contexts
    for (char c : ascending) interleaved += std::string("a") + c + "z";
    struct Case {
        std::string bytes;
        const char* note;
    };
    for (const Case& c :
         {Case{ascending, "ascending"}, Case{descending, "descending"},
          Case{shuffled, "shuffled, three times each"}, Case{interleaved, "between letters"}}) {
        // With an end mark, so no byte is left after the last sentence.
        const std::string text = c.bytes + ".";
        const std::string whole = spokenFile(text, c.note);
        // Sentences are transcribed each on its own, so the halves give the same phoneme text.
        const auto [first, second] = splitAtASentence(text);
        ASSERT_FALSE(second.empty()) << c.note;
        const std::string firstFile = spokenFile(first, c.note);
        const std::string secondFile = spokenFile(second, c.note);
        EXPECT_EQ(whole, firstFile + "\n" + secondFile) << c.note;
    }
}

TEST_F(BadInput, InvalidUtf8IsReadAsCodePage1250) {
    const std::string cp1250 = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1.";
    const std::string utf8 = "Zażółć gęślą jaźń.";
    const std::string spoken = spokenFile(cp1250, "code page 1250");
    EXPECT_EQ(spokenFile(utf8, "valid UTF-8"), spoken);
    struct Case {
        std::string tail;
        const char* note;
    };
    // One bad sequence after the last mark makes the whole text code page 1250, yet is not spoken.
    for (const Case& c : {Case{"\xC5", "a sequence cut short"}, Case{"\xC0\xAF", "an overlong form"},
                          Case{"\xED\xA0\x80", "a surrogate"}, Case{"\xF4\x90\x80\x80", "above U+10FFFF"},
                          Case{"\x80", "a lone continuation byte"}, Case{"\xFE", "a byte never in UTF-8"}}) {
        const std::string file = spokenFile(utf8 + " " + c.tail, c.note);
        EXPECT_NE(file, spoken) << c.note << ": the UTF-8 letters are read byte by byte";
    }
}

TEST_F(BadInput, ArgumentsThatNameNoReadableFileAreReported) {
    writeFile(work("ala.txt"), "Ala ma kota.");
    writeFile(work("mowa.pho"), "earlier");
    struct Case {
        std::string argument, reason;
    };
    // A missing file and a folder are covered with the other error paths; these are the remaining ways.
    for (const Case& c : {Case{"", "No such file or directory"}, Case{"ala.txt/inside", "Not a directory"},
                          Case{std::string(5000, 'x'), "File name too long"}}) {
        Finished f = convert(c.argument);
        EXPECT_EQ(f.status, 1) << c.reason;
        EXPECT_EQ(f.out, "") << c.reason;
        EXPECT_EQ(f.err, "mowa: cannot read " + c.argument + ": " + c.reason + "\n");
        EXPECT_EQ(readFile(work("mowa.pho")), "earlier") << c.reason;
    }
}

TEST_F(BadInput, ListingThatCannotBeWrittenLeavesThePhonemeFileWhole) {
    writeFile(work("ala.txt"), "Ala ma kota. Tak.");
    const std::string expected = spokenFile("Ala ma kota. Tak.", "the reference run");
    std::filesystem::remove(work("mowa.pho"));
    // Standard output on a full device: every write of the listing fails. The phoneme file is still
    // written, and the failure is said once.
    Finished f =
        run({{"/bin/sh", "-c", "exec \"$0\" ala.txt > /dev/full", mowa()}, "", work(), {{"PATH", path()}}});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "mowa: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(readFile(work("mowa.pho")), expected);
}

TEST_F(BadInput, PhonemeFileThatCannotBeWrittenKeepsTheListingOfABigText) {
    // The folder in the way of mowa.pho makes the last step fail; the whole listing still comes out.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Chrz\xB9szcz brzmi w trzcinie. ";
    const std::string expected = spokenFile(text, "the reference run");
    std::filesystem::remove(work("mowa.pho"));
    std::filesystem::create_directory(work("mowa.pho"));
    Finished f = convert("text.txt");
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.out, expected);
    EXPECT_EQ(f.err, "mowa: cannot write mowa.pho: Is a directory\n");
}

TEST_F(BadInput, TextFromAPipeIsReadWhole) {
    // A pipe has no size to read ahead by: a text far larger than its first read room arrives whole.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Ala ma kota " + std::to_string(i % 10) + ". ";
    const std::string expected = spokenFile(text, "the same text from a file");
    std::filesystem::remove(work("mowa.pho"));
    Finished f = run({{mowa(), "/dev/stdin"}, text, work(), {{"PATH", path()}}});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(readFile(work("mowa.pho")), expected);
}

TEST_F(BadInput, OneLongWordAndOneLongSentence) {
    std::string word;
    while (word.size() < 1000000) word += "chrz\xB9szczgrzmiwtrzcinie";
    const std::string wordFile = spokenFile(word + ".", "a word of a million letters");
    EXPECT_GT(wordFile.size(), word.size());
    std::string sentence;
    while (sentence.size() < 1000000) sentence += "Ala ma kota, a kot ma Al\xEA ";
    const std::string sentenceFile = spokenFile(sentence + "?", "a sentence of a million characters");
    EXPECT_GT(sentenceFile.size(), sentence.size());
}

}  // namespace
}  // namespace mowa::testing
