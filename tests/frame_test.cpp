/*
 * Tests sentence transcription end to end, along with the parts it is built from.
 * transcribeSentence turns one sentence into phoneme lines, written to a PhoTextBuffer or to any
 * PhoTextSink, and sends messages to a StringConsole. windowsAt builds the views around one
 * position, padding with fillers past the sentence's ends and cutting at a NUL. prefixMatch and
 * the holds interpreter of conditions read those views. The last tests check that the buffer grows
 * without losing text, and that a sink handing out small rooms gets whole lines whose
 * concatenation equals the buffered text.
 */
#include "transcription/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "transcription/conditions.h"
#include "transcription/windows.h"

namespace mowa {
namespace {

// Transcribes one sentence and gives its phoneme text, with its last line end.
std::string transcribe(std::string sentence, std::string* console = nullptr) {
    PhoTextBuffer lines;
    StringConsole out;
    // The sentence here is a by-value copy, because transcribeSentence lowers its letters in
    // place, as the capitals test shows; callers' strings stay as they were.
    transcribeSentence(sentence, lines, out);
    if (console) *console = out.text;
    return std::string(lines.content());
}

// Pitch falls by 2 per character, spaces included (214, then 210 across the space). In kota, the
// last word, t reaches 200, and the following a rises to 204. Thirteen lines in all: ten letters,
// two spaces, the mark's pause and the closing pause.
TEST(Frame, WorkedExampleGivesThirteenLines) {
    EXPECT_EQ(transcribe("Ala ma kota."),
              "a 70 0 218 \n"
              "l 50 0 216 \n"
              "a 70 0 214 \n"
              "_ 50\n"
              "m 110 0 210 \n"
              "a 70 0 208 \n"
              "_ 50\n"
              "k 50 0 204 \n"
              "o 70 0 202 \n"
              "t 50 0 200 \n"
              "a 70 0 204 \n"
              "_ 50\n"
              "_ 50\n");
}

// The in-place lowering happens before any line is made, so upper case gives the same lines byte
// for byte.
TEST(Frame, CapitalsGiveTheSameLinesAndTheSentenceIsLowerCasedInPlace) {
    std::string sentence = "ALA MA KOTA.";
    PhoTextBuffer lines;
    StringConsole console;
    transcribeSentence(sentence, lines, console);
    EXPECT_EQ(sentence, "ala ma kota.");
    EXPECT_EQ(lines.content(), transcribe("Ala ma kota."));
}

// One row of the table test; note is printed when the row fails.
struct SentenceCase {
    std::string sentence;
    std::string expected;
    const char* note;
};

// Pitch falls by 2 per character in these rows. Whether a mark counts as a word shows only in
// where the last-word rise lands: after a colon, kota's t is 205 and its a 203, against 200 and
// 204 otherwise.
TEST(Frame, DefaultLettersPauseMarksAndWordCounting) {
    const std::vector<SentenceCase> cases = {
        {".", "_ 50\n_ 50\n", "only the mark: its own pause line and the closing one"},
        {"Fajka!", "a 70 0 220 \nj 110 0 220 \nk 50 0 220 \na 70 0 220 \n_ 50\n_ 50\n", "f writes nothing"},
        {"Qa.", "k 50 0 218 \na 70 0 216 \n_ 50\n_ 50\n", "q is read as k"},
        {"a1a.", "a 70 0 218 \na 70 0 214 \n_ 50\n_ 50\n", "a digit writes nothing but moves the pitch"},
        {"Sv z.", "s 60 0 218 \nv 60 0 216 \n_ 50\nz 60 0 212 \n_ 50\n_ 50\n", "s, v and z by default"},
        {" Ola ma kota.",
         "_ 50\no 70 0 216 \nl 50 0 214 \na 70 0 212 \n_ 50\nm 110 0 208 \na 70 0 206 \n_ 50\n"
         "k 50 0 202 \no 70 0 200 \nt 50 0 204 \na 70 0 202 \n_ 50\n_ 50\n",
         "a leading space is a word of its own and is counted, so kota is still the last word"},
        {"Ala, ma kota.",
         "a 70 0 218 \nl 50 0 216 \na 70 0 214 \n_ 50\n_ 50\nm 110 0 208 \na 70 0 206 \n_ 50\n"
         "k 50 0 202 \no 70 0 200 \nt 50 0 204 \na 70 0 202 \n_ 50\n_ 50\n",
         "comma and space: two pause lines, both counted"},
        {"Ala: ma kota.",
         "a 70 0 218 \nl 50 0 216 \na 70 0 214 \n_ 50\n_ 50\nm 110 0 208 \na 70 0 206 \n_ 50\n"
         "k 50 0 202 \no 70 0 200 \nt 50 0 205 \na 70 0 203 \n_ 50\n_ 50\n",
         "a colon writes a pause but is not counted: ma becomes the last word, kota a middle one"},
        {"Ala\nma kota.",
         "a 70 0 218 \nl 50 0 216 \na 70 0 214 \nm 110 0 210 \na 70 0 208 \n_ 50\n"
         "k 50 0 204 \no 70 0 202 \nt 50 0 200 \na 70 0 204 \n_ 50\n_ 50\n",
         "a line end writes no pause and joins the two words into one"},
        {"a-e;o:i.", "a 70 0 218 \n_ 50\ne 70 0 214 \n_ 50\no 70 0 210 \n_ 50\ni 70 0 206 \n_ 50\n_ 50\n",
         "-, ; and : write pause lines and start words, but are not counted"},
    };
    for (const SentenceCase& c : cases) EXPECT_EQ(transcribe(c.sentence), c.expected) << c.note;
}

// With no final ., ! or ? the sentence has no type, so the intonation step ends it. No letter line
// is written, only the closing pause, and the console gets the message.
TEST(Frame, SentenceWithoutTypeGetsTheMessageAndOnlyTheClosingPause) {
    std::string console;
    EXPECT_EQ(transcribe("Ala ma kota", &console), "_ 50\n");
    EXPECT_EQ(console, "Nie mog\xEA rozpozna\xE6 prozodii!!!\n");
}

// Every byte from 1 to 255 except the three sentence marks, so the final '.' alone gives the
// sentence its type; byte 0 is not included.
TEST(Frame, BytesOutsideTheAlphabetWriteNothing) {
    std::string sentence;
    for (int b = 1; b < 256; ++b)
        if (b != '.' && b != '!' && b != '?') sentence += static_cast<char>(b);
    sentence += '.';
    const std::string lines = transcribe(sentence);
    // Every line is one of the two line forms, and the text ends with the two closing pause lines.
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = lines.substr(start, end - start);
        // A pause line is exactly "_ 50", and every phoneme line ends in a space before its
        // newline, as in the worked example.
        EXPECT_TRUE(line == "_ 50" || line.back() == ' ') << line;
        start = end + 1;
    }
    // 10 is the length of two "_ 50\n" lines.
    EXPECT_EQ(lines.substr(lines.size() - 10), "_ 50\n_ 50\n");
}

// Only the first size bytes of a window are its content; bytes past size are not compared.
std::string text(const Window& w) {
    return std::string(w.bytes.begin(), w.bytes.begin() + w.size);
}

TEST(Windows, FillersAndCutsAtBothEndsOfASentence) {
    const std::string s = "abcde.";  // m = 6
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.c_str());
    struct Expected {
        std::size_t j;
        char cur, prev, next;
        const char *prevPair, *nextPair, *afterPair, *nextFour;
    };
    // Traced for m = 6. prev is the filler '0' at j = 0, and prevPair holds "00" up to j = 2, with
    // real bytes only from j = 3. nextFour is "0000" from j = 3 on. nextPair is cut at the
    // terminator at index 6 ("." at j = 4, "" at j = 5). afterPair is "00" from j = 5, and at j =
    // 6 next and nextPair become fillers too.
    const std::vector<Expected> table = {
        {0, 'a', '0', 'b', "00", "bc", "cd", "bcde"}, {1, 'b', 'a', 'c', "00", "cd", "de", "cde."},
        {2, 'c', 'b', 'd', "00", "de", "e.", "de."},  // prevPair is "00" though two characters precede
        {3, 'd', 'c', 'e', "bc", "e.", ".", "0000"},  {4, 'e', 'd', '.', "cd", ".", "", "0000"},
        {5, '.', 'e', '\0', "de", "", "00", "0000"},  {6, '\0', '.', '0', "e.", "00", "00", "0000"},
    };
    for (const Expected& e : table) {
        Windows w = windowsAt(bytes, s.size(), e.j);
        EXPECT_EQ(w.byte(WindowKind::cur), static_cast<unsigned char>(e.cur)) << e.j;
        EXPECT_EQ(w.byte(WindowKind::prev), static_cast<unsigned char>(e.prev)) << e.j;
        EXPECT_EQ(w.byte(WindowKind::next), static_cast<unsigned char>(e.next)) << e.j;
        EXPECT_EQ(text(w[WindowKind::prevPair]), e.prevPair) << e.j;
        EXPECT_EQ(text(w[WindowKind::nextPair]), e.nextPair) << e.j;
        EXPECT_EQ(text(w[WindowKind::afterPair]), e.afterPair) << e.j;
        EXPECT_EQ(text(w[WindowKind::nextFour]), e.nextFour) << e.j;
    }
}

// The NUL at index 2 stops the windows as the terminator does. nextPair and nextFour keep only
// 'b', and afterPair, which starts at j + 2, is empty.
TEST(Windows, ANulInsideTheSentenceCutsTheWindows) {
    const std::string s("ab\0cdef.", 8);
    Windows w = windowsAt(reinterpret_cast<const unsigned char*>(s.c_str()), s.size(), 0);
    EXPECT_EQ(text(w[WindowKind::nextPair]), "b");
    EXPECT_EQ(text(w[WindowKind::nextFour]), "b");
    EXPECT_EQ(text(w[WindowKind::afterPair]), "");
}

TEST(Windows, PrefixMatchComparesTheShorterLength) {
    Window empty, one, two;
    one.bytes = {'c'};
    one.size = 1;
    two.bytes = {'c', 'z'};
    two.size = 2;
    // Only the shorter of the two lengths is compared, so an empty window matches any pattern and
    // a one-byte window matches on its first byte alone.
    EXPECT_TRUE(prefixMatch(empty, "cz"));
    EXPECT_TRUE(prefixMatch(one, "cz"));
    EXPECT_TRUE(prefixMatch(two, "c"));
    EXPECT_TRUE(prefixMatch(two, "cz"));
    EXPECT_FALSE(prefixMatch(two, "ch"));
    EXPECT_FALSE(prefixMatch(one, "dz"));
}

// The interpreter of conditions, on the windows of one position of "xczab." (m = 6) each.
TEST(Conditions, TestsJoinedByAndOrAndNot) {
    using namespace window;
    const std::string s = "xczab.";
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.c_str());
    struct Case {
        std::size_t j;
        Condition condition;
        bool holds;
        const char* note;
    };
    // At j = 1 the windows are prev 'x', cur 'c', next 'z', nextPair "za" and afterPair "ab". So
    // the join inside a join fails: its right side needs afterPair not to start with "ab".
    const std::vector<Case> cases = {
        {1, next == 'z', true, "a single byte"},
        {1, in(prev, "xy") && in(next, "z"), true, "and"},
        {1, next == 'a' || prefixMatch(nextPair, "za"), true, "or, the second part"},
        {1, !(next == 'z'), false, "not"},
        {1, !(next == 'a') && !in(prev, "ab"), true, "not on both sides of an and"},
        {1, next == 'a' || (next == 'z' && !prefixMatch(afterPair, "ab")), false, "a join inside a join"},
        {1, (next == 'z' || next == 'a') && (prev == 'x' || prev == 'y') && cur == 'c', true,
         "two ors in an and"},
        {3, prefixMatch(nextFour, "b.xy"), false, "nextFour is the filler three characters before the end"},
        {4, prefixMatch(nextPair, ".q"), true, "a window cut at the terminator passes what it lacks"},
        {5, prefixMatch(afterPair, "ab"), false, "the filler from the mark on"},
        {0, prev == '0' && prefixMatch(prevPair, "00"), true, "the fillers before the start"},
        {0, always, true, "always"},
    };
    // Each Condition is only built by the window operators; holds evaluates it against the windows
    // of position j.
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.condition, windowsAt(bytes, s.size(), c.j)), c.holds) << c.note;
}

TEST(PhoTextBuffer, GrowsPastItsRoomAndKeepsWhatItHolds) {
    PhoTextBuffer buffer;
    // A room of only 4 bytes makes the hundred appends grow the buffer many times, and each growth
    // must keep the text already held.
    buffer.reserve(4);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const std::string line = "ts' 60 0 " + std::to_string(200 + i) + " \n";
        buffer.append(line);
        expected += line;
    }
    buffer.append("_ 50\n");
    expected += "_ 50\n";
    EXPECT_EQ(buffer.content(), expected);
    buffer.reserve(16);  // a smaller room never loses what the buffer holds
    EXPECT_EQ(buffer.content(), expected);
    buffer.clear();
    EXPECT_EQ(buffer.content(), "");
    EXPECT_GE(buffer.capacity(), expected.size()) << "the room is kept for the next text";
}

// Gives rooms of `size` bytes and keeps every piece of phoneme text taken from them, apart.
class PieceSink final : public PhoTextSink {
public:
    // One fixed room is handed out each time, so took must copy a piece before the next room call
    // overwrites it. room fails the test if more is asked than the room holds.
    explicit PieceSink(std::size_t size) : room_(size, '\0') {}
    std::span<char> room(std::size_t bytes) override {
        EXPECT_LE(bytes, room_.size());
        return {room_.data(), room_.size()};
    }
    // The transcription has just filled the first bytes of the room; they are kept as one piece.
    void took(std::size_t bytes) override { pieces.emplace_back(room_.data(), bytes); }
    std::vector<std::string> pieces;

private:
    std::string room_;
};

TEST(Frame, ALongSentenceMovesItsLinesOnInWholeLinesAsItGoes) {
    // Words picked at random, so the pieces do not all end alike; every character writes one line here
    // (letters and pauses), and the sentence ends with the closing pause: about 400 KB of lines.
    const std::vector<std::string> words = {"ma", "kota", "psa", "mama", "i", "tak"};
    // A fixed seed gives the same sentence on every run.
    std::mt19937 random(1250);
    std::string sentence = "Ala";
    while (sentence.size() < 36'000) sentence += " " + words[random() % words.size()];
    sentence += '.';

    const std::string whole = transcribe(sentence);
    std::size_t lines = 0;
    for (char c : whole) lines += c == '\n';
    EXPECT_EQ(lines, sentence.size() + 1);
    EXPECT_EQ(whole.substr(0, 24), "a 70 0 218 \nl 50 0 216 \n");

    // Rooms of 4 KiB: the lines go on in pieces of whole lines, as they are made.
    PieceSink sink(4096);
    StringConsole console;
    transcribeSentence(sentence, sink, console);
    // About 400 KB in rooms of 4096 bytes means roughly a hundred pieces. More than 80 shows the
    // text went out in many pieces rather than one.
    ASSERT_GT(sink.pieces.size(), 80u);
    std::string joined;
    for (std::size_t i = 0; i < sink.pieces.size(); ++i) {
        const std::string& piece = sink.pieces[i];
        ASSERT_FALSE(piece.empty()) << "piece " << i;
        // A piece ending in a newline means no line is split across two rooms.
        EXPECT_EQ(piece.back(), '\n') << "piece " << i;
        joined += piece;
    }
    // Compared as one boolean, so a mismatch does not print both large texts.
    EXPECT_TRUE(joined == whole) << "the pieces differ from the phoneme text of the sentence";
}

}  // namespace
}  // namespace mowa
