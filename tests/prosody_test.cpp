// The natural prosody: where it puts each word's stress and the breaks between phrases (a table of
// sentences), what it keeps of the transcription (every phoneme, in order), the form of its lines, the
// smoothness of its pitch, and that it gives the same lines however the transcription's lines are cut,
// sentence by sentence or through a whole run on several threads.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "memory_pho_output.h"
#include "prosody/natural_prosody.h"
#include "run/conversion_run.h"
#include "text/text_encoding.h"
#include "transcription/frame.h"

namespace mowa {
namespace {

using prosody::Boundary;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// UTF-8 test text as the code page 1250 the transcription reads.
std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));  // ASCII stays as it is
}

// The small Polish letters of code page 1250 back in UTF-8, for messages.
std::string cp1250ToUtf8(std::string_view text) {
    static const std::pair<unsigned char, const char*> letters[] = {{0xB9, "ą"}, {0xE6, "ć"}, {0xEA, "ę"},
                                                                    {0xB3, "ł"}, {0xF1, "ń"}, {0xF3, "ó"},
                                                                    {0x9C, "ś"}, {0x9F, "ź"}, {0xBF, "ż"}};
    std::string out;
    for (char c : text) {
        const char* utf8 = nullptr;
        for (auto [byte, letter] : letters)
            if (static_cast<unsigned char>(c) == byte) utf8 = letter;
        if (utf8 != nullptr)
            out += utf8;
        else
            out += c;
    }
    return out;
}

// The lines the transcription writes for one sentence; the sentence comes back lower-cased.
std::string linesOf(std::string& sentence) {
    PhoTextBuffer lines;
    StringConsole console;
    transcribeSentence(sentence, lines, console);
    return std::string(lines.content());
}

std::string natural(std::string sentence) {
    const std::string lines = linesOf(sentence);
    std::string out;
    naturalProsody(lines, sentence, sentenceTypeOf(sentence), out);
    return out;
}

const char* nameOf(Boundary b) {
    switch (b) {
        case Boundary::word:
            return "";
        case Boundary::cut:
            return "cut";
        case Boundary::conjunction:
            return "conjunction";
        case Boundary::bracket:
            return "bracket";
        case Boundary::comma:
            return "comma";
        case Boundary::dash:
            return "dash";
        case Boundary::colon:
            return "colon";
        case Boundary::semicolon:
            return "semicolon";
        case Boundary::statement:
            return "statement";
        case Boundary::exclamation:
            return "exclamation";
        case Boundary::question:
            return "question";
        case Boundary::whQuestion:
            return "wh-question";
    }
    return "?";
}

// The words of a sentence as "word/stressed syllable" ("-" for none), each break after its word in
// brackets: "ala/0 ma/0 kota/0 [comma] a/- kot/0".
std::string analysis(std::string_view utf8) {
    std::string sentence = cp1250(utf8);
    const std::string lines = linesOf(sentence);
    std::string shown;
    for (const WordProsody& w : analyseSentence(lines, sentence, sentenceTypeOf(sentence))) {
        if (!shown.empty()) shown += ' ';
        shown += w.text + "/" + (w.stressed < 0 ? std::string("-") : std::to_string(w.stressed));
        if (w.after != Boundary::word) shown += std::string(" [") + nameOf(w.after) + "]";
    }
    return cp1250ToUtf8(shown);
}

struct StressCase {
    const char* sentence;
    const char* words;  // word/stressed syllable counted from 0, breaks in brackets
    const char* note;
};

// clang-format off
const StressCase stressCases[] = {
    {"Ala ma kota, a kot ma Alę.",
     "ala/0 ma/0 kota/0 [comma] a/0 kot/0 ma/0 alę/0 [statement]",
     "the last syllable but one; a comma breaks the phrase"},
    {"Matematyka i fizyka to piękne nauki.",
     "matematyka/2 i/0 fizyka/0 to/0 piękne/0 nauki/0 [statement]",
     "-yka: the third syllable from the end; the i of pię is no syllable, nor the u of au"},
    {"Technika matematyki jest trudna.",
     "technika/0 matematyki/2 jest/0 trudna/0 [statement]",
     "-yki in a word of four syllables or more"},
    {"Zrobiliśmy to wczoraj, ale oni by zrobili.",
     "zrobiliśmy/1 to/0 wczoraj/0 [comma] ale/0 oni/0 by/- zrobili/1 [statement]",
     "-liśmy: the third from the end; by leans on its neighbour"},
    {"Nie wiem, co robić.",
     "nie/0 wiem/- [comma] co/0 robić/0 [statement]",
     "nie before a word of one syllable takes the stress"},
    {"Nie rozumiem tego.",
     "nie/- rozumiem/1 tego/0 [statement]",
     "nie before a longer word leans on it"},
    {"Boję się ciemności.",
     "boję/0 się/- ciemności/1 [statement]",
     "się leans on the word before it; ci before a vowel is one syllable"},
    {"Przyszedł do mnie wczoraj.",
     "przyszedł/0 do/0 mnie/- wczoraj/0 [statement]",
     "a preposition before a pronoun of one syllable takes the stress"},
    {"Idę do domu i czytam książkę oraz piszę długi list do mamy.",
     "idę/0 do/- domu/0 i/0 czytam/0 książkę/0 [conjunction] oraz/0 piszę/0 długi/0 list/0 do/- mamy/0 [statement]",
     "a break without a pause before a conjunction, with enough on both sides"},
    {"Kot i pies.",
     "kot/0 i/0 pies/0 [statement]",
     "no break before a conjunction in a short phrase"},
    {"Uwaga: to jest ważne - bardzo ważne!",
     "uwaga/1 [colon] to/0 jest/0 ważne/0 [dash] bardzo/0 ważne/0 [exclamation]",
     "a colon and a dash between spaces break the phrase"},
    {"Biało-czerwona flaga wisi; wiatr wieje.",
     "biało/0 czerwona/1 flaga/0 wisi/0 [semicolon] wiatr/0 wieje/0 [statement]",
     "a hyphen joins a compound without a break"},
    {"Kot (czarny) śpi.",
     "kot/0 [bracket] czarny/0 [bracket] śpi/0 [statement]",
     "brackets break the phrase though they write no pause line"},
    {"Czy masz kota?",
     "czy/0 masz/0 kota/0 [question]",
     "a yes/no question"},
    {"Gdzie jest mój kot?",
     "gdzie/0 jest/0 mój/0 kot/0 [wh-question]",
     "a question word first: a question that asks for a fact"},
    {"Ala ma\nkota i psa.",
     "ala/0 ma/0 kota/0 i/0 psa/0 [statement]",
     "a line end between words, which writes no pause line, still parts them"},
    {"  Ala,, ma 7 kotów.",
     "ala/0 [comma] ma/0 kotów/0 [statement]",
     "leading spaces, a doubled comma and a silent number leave no word"},
};
// clang-format on

TEST(NaturalProsody, StressAndPhraseBreaks) {
    for (const StressCase& c : stressCases)
        EXPECT_EQ(analysis(c.sentence), c.words) << c.sentence << " (" << c.note << ")";
}

// ---- The lines ----------------------------------------------------------------------------------

struct Line {
    std::string symbol;
    int duration = 0;
    std::vector<std::pair<int, int>> points;  // per cent, Hz
};

// Reads phoneme text, failing the test on any line of another form: "_ D" or "S D [P F]...", with a space
// before the line end when there are points.
std::vector<Line> parse(std::string_view text, bool natural) {
    std::vector<Line> lines;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        Line line;
        std::istringstream fields(raw);
        if (!(fields >> line.symbol >> line.duration)) {
            ADD_FAILURE() << "not a line: \"" << raw << "\"";
            continue;
        }
        int at, hz;
        while (fields >> at >> hz) line.points.push_back({at, hz});
        if (!fields.eof()) ADD_FAILURE() << "a line with more than points: \"" << raw << "\"";
        if (natural) {
            const bool pause = line.symbol == "_";
            EXPECT_EQ(raw.ends_with(" "), !line.points.empty()) << raw;
            if (pause) {
                EXPECT_TRUE(line.points.empty()) << raw;
                bool boundaryPause = false;
                for (const prosody::BoundaryRow& row : prosody::boundaries)
                    boundaryPause = boundaryPause || (row.pause > 0 && line.duration == row.pause);
                EXPECT_TRUE(boundaryPause) << "a pause of a boundary's length: " << raw;
            } else {
                EXPECT_GE(line.duration, 25) << raw;
                EXPECT_LE(line.duration, 300) << raw;
                EXPECT_LE(line.points.size(), 3u) << raw;
                int last = -1;
                for (auto [at, hz] : line.points) {
                    EXPECT_GT(at, last) << "points in order: " << raw;
                    EXPECT_LE(at, 100) << raw;
                    EXPECT_GE(hz, 120) << raw;
                    EXPECT_LE(hz, 400) << raw;
                    last = at;
                }
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> phonemes(const std::vector<Line>& lines) {
    std::vector<std::string> symbols;
    for (const Line& l : lines)
        if (l.symbol != "_") symbols.push_back(l.symbol);
    return symbols;
}

// The steepest pitch movement between two neighbouring points that no pause separates, in semitones per
// 10 ms: a jump the synthesiser would render as a click.
double steepest(const std::vector<Line>& lines) {
    double most = 0, lastTime = 0, lastSt = 0, time = 0;
    bool have = false;
    for (const Line& l : lines) {
        if (l.symbol == "_") {
            have = false;
            time += l.duration;
            continue;
        }
        for (auto [at, hz] : l.points) {
            const double t = time + l.duration * at / 100.0, st = 12 * std::log2(hz / 100.0);
            if (have && t > lastTime) most = std::max(most, std::abs(st - lastSt) / (t - lastTime) * 10);
            if (have && t == lastTime) most = std::max(most, std::abs(st - lastSt) > 0.2 ? 99.0 : 0.0);
            lastTime = t;
            lastSt = st;
            have = true;
        }
        time += l.duration;
    }
    return most;
}

// Texts of every kind the tests have: the golden paragraph, the example, every case above.
std::vector<std::string> texts() {
    std::vector<std::string> all = {readFile(MOWA_TEST_DATA "/golden/paragraph.txt"),
                                    readFile(MOWA_TEST_DATA "/../examples/przyklad.txt")};
    for (const StressCase& c : stressCases) all.push_back(cp1250(c.sentence));
    return all;
}

std::string run(std::string_view text, Prosody prosody) {
    NullConsole console;
    MemoryPhoOutput output;
    processText(text, console, output, Listing::quiet, prosody);
    return output.file;
}

TEST(NaturalProsody, KeepsEveryPhonemeAndWritesWellFormedSmoothLines) {
    for (const std::string& text : texts()) {
        const std::string plain = run(text, Prosody::plain), natural = run(text, Prosody::natural);
        ASSERT_FALSE(natural.empty());
        const std::vector<Line> plainLines = parse(plain, false), naturalLines = parse(natural, true);
        EXPECT_EQ(phonemes(plainLines), phonemes(naturalLines)) << text;
        EXPECT_EQ(naturalLines.back().symbol, "_") << "every sentence ends with a pause line";
        EXPECT_LT(steepest(naturalLines), 2.0) << text;
        // Inside a phrase words run together: no two pause lines in a row, none before the first phoneme.
        for (std::size_t i = 1; i < naturalLines.size(); ++i)
            EXPECT_FALSE(naturalLines[i].symbol == "_" && naturalLines[i - 1].symbol == "_") << text;
        EXPECT_NE(naturalLines.front().symbol, "_");
    }
}

// A statement falls at its end, a yes/no question rises, and the pause after each is a sentence's.
TEST(NaturalProsody, SentenceEndsFallOrRise) {
    const auto lastPitches = [](std::string_view sentence) {
        const std::vector<Line> lines = parse(natural(cp1250(sentence)), true);
        int first = 0, last = 0;
        for (const Line& l : lines)
            for (auto [at, hz] : l.points) {
                if (first == 0) first = hz;
                last = hz;
            }
        return std::pair{first, last};
    };
    const auto [statementStart, statementEnd] = lastPitches("Ala ma kota.");
    EXPECT_LT(statementEnd, statementStart * 0.8);
    const auto [questionStart, questionEnd] = lastPitches("Czy Ala ma kota?");
    EXPECT_GT(questionEnd, questionStart * 1.25);
    const auto pauseLine = [](Boundary b) {
        return "\n_ " + std::to_string(prosody::boundaryRow(b).pause) + "\n";
    };
    EXPECT_TRUE(natural(cp1250("Ala ma kota.")).ends_with(pauseLine(Boundary::statement)));
    EXPECT_TRUE(natural(cp1250("Czy Ala ma kota?")).ends_with(pauseLine(Boundary::question)));
}

// The lines may reach the step cut anywhere: the result is the same.
TEST(NaturalProsody, SameLinesHoweverTheInputIsCut) {
    std::string sentence =
        cp1250("Wczoraj rano, gdy padał deszcz, Łukasz poszedł z Ewą nad rzekę: było pięknie!");
    const std::string lines = linesOf(sentence);
    std::string whole;
    naturalProsody(lines, sentence, SentenceType::exclamation, whole);
    for (std::size_t cut = 0; cut <= lines.size(); cut += 3) {
        NaturalProsody step;
        std::string out;
        step.begin(sentence, SentenceType::exclamation);
        step.take(std::string_view(lines).substr(0, cut), out);
        step.take(std::string_view(lines).substr(cut), out);
        step.end(out);
        EXPECT_EQ(out, whole) << "cut at " << cut;
    }
}

// A whole run (long texts go in pieces on several threads) gives each sentence the lines the step gives
// it alone.
TEST(NaturalProsody, RunGivesEachSentenceItsOwnLines) {
    std::string text;
    const std::string paragraph = readFile(MOWA_TEST_DATA "/golden/paragraph.txt");
    while (text.size() < 300 * 1024) text += paragraph + "\n";
    const std::string ran = run(text, Prosody::natural);

    std::string expected, sentence;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const char c = text[j];
        const bool mark = c == '.' || c == '!' || c == '?';
        if (mark && j + 1 < text.size() && (text[j + 1] == '.' || text[j + 1] == '!' || text[j + 1] == '?'))
            continue;
        sentence.push_back(c);
        if (!mark) continue;
        expected += natural(sentence);
        sentence.clear();
    }
    expected.pop_back();  // the file ends without the last line end
    EXPECT_TRUE(ran == expected) << "the run's natural lines differ from its sentences' one by one";
}

// A phrase too long to hold is cut without a break; every phoneme is still there, in order.
TEST(NaturalProsody, VeryLongPhraseIsCutAndKeepsItsPhonemes) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "ala ma kota ";
    text += "i psa.";
    const std::string plain = run(text, Prosody::plain), naturalText = run(text, Prosody::natural);
    const std::vector<Line> naturalLines = parse(naturalText, true);
    EXPECT_EQ(phonemes(parse(plain, false)), phonemes(naturalLines));
    EXPECT_LT(steepest(naturalLines), 2.0);
    const std::string word(20000, 'a');
    EXPECT_EQ(phonemes(parse(run(word + ".", Prosody::plain), false)),
              phonemes(parse(run(word + ".", Prosody::natural), true)));
}

// An offset in a sentence's plain lines (a speech server's index mark) found again in its natural lines:
// at a word's edge inside a phrase, the next word's first phoneme; after a comma's pause line, after the
// natural pause line too; the whole sentence, the whole of its lines.
TEST(NaturalProsody, PlainOffsetsFoundInTheNaturalLines) {
    std::string sentence = cp1250("Ala ma kota, a kot ma Alę.");
    const std::string plain = linesOf(sentence);
    std::string naturalLines;
    naturalProsody(plain, sentence, SentenceType::statement, naturalLines);
    // The offset just past the n-th pause line of the plain lines.
    const auto afterPause = [&](int n) {
        std::size_t at = 0;
        for (int k = 0; k < n; ++k) at = plain.find("_ 50\n", at) + 5;
        return at;
    };
    const auto phonemesBefore = [](std::string_view lines) {
        std::vector<std::string> symbols;
        for (const Line& l : parse(lines, false))
            if (l.symbol != "_") symbols.push_back(l.symbol);
        return symbols.size();
    };
    struct Case {
        std::size_t plain;
        const char* note;
    };
    const Case cases[] = {
        {0, "the start"},
        {afterPause(1), "after ala: inside the phrase, no pause line"},
        {afterPause(2), "after ma"},
        {afterPause(3), "after the comma's pause line"},
        {afterPause(4), "after the space after the comma"},
        {plain.find("_ 50\n", afterPause(2)), "before the comma's pause line"},
        {plain.size(), "the end"},
    };
    for (const Case& c : cases) {
        const std::size_t at = naturalOffset(plain, c.plain, naturalLines);
        ASSERT_LE(at, naturalLines.size()) << c.note;
        EXPECT_TRUE(at == 0 || naturalLines[at - 1] == '\n') << c.note << ": at a line's start";
        EXPECT_EQ(phonemesBefore(std::string_view(naturalLines).substr(0, at)),
                  phonemesBefore(std::string_view(plain).substr(0, c.plain)))
            << c.note;
    }
    // After "kota," and its pause: past the natural comma pause, at the a of "a kot".
    const std::size_t afterComma = naturalOffset(plain, afterPause(3), naturalLines);
    EXPECT_TRUE(naturalLines.substr(0, afterComma)
                    .ends_with("_ " + std::to_string(prosody::boundaryRow(Boundary::comma).pause) + "\n"));
    EXPECT_EQ(naturalOffset(plain, afterPause(4), naturalLines), afterComma);
    // Before the comma's pause line: right after the a of "kota", before the natural pause.
    const std::size_t beforeComma = naturalOffset(plain, plain.find("_ 50\n", afterPause(2)), naturalLines);
    EXPECT_TRUE(naturalLines.substr(beforeComma).starts_with("_ "));
    EXPECT_EQ(naturalOffset(plain, plain.size(), naturalLines), naturalLines.size());
    // Inside the phrase the offset after a word is the next word's first phoneme: "m" of "ma".
    EXPECT_TRUE(naturalLines.substr(naturalOffset(plain, afterPause(1), naturalLines)).starts_with("m "));
}

// A sentence without a type keeps the transcription's lines.
TEST(NaturalProsody, SentenceWithoutTypeKeepsItsLines) {
    std::string sentence = "ala ma kota";
    const std::string lines = linesOf(sentence);
    std::string out;
    naturalProsody(lines, sentence, SentenceType::none, out);
    EXPECT_EQ(out, lines);
}

// The plain prosody is the transcription's, byte for byte.
TEST(NaturalProsody, PlainRunIsTheTranscriptionsOwn) {
    const std::string text = readFile(MOWA_TEST_DATA "/golden/paragraph.txt");
    const std::string expected = readFile(MOWA_TEST_DATA "/golden/paragraph.pho");
    EXPECT_TRUE(run(text, Prosody::plain) == expected);
}

}  // namespace
}  // namespace mowa
