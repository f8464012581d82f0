// The forms the transcription derives from its tables for speed (the chain index from the rule tables,
// the contour automaton from the contour table, the pre-scan's sixteen-byte steps from the byte mapping)
// give what the tables give when read row by row: at every position of the fuzz corpus, the golden texts
// and random texts, and for whole sentences byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/char_maps.h"
#include "transcription/chain_index.h"
#include "transcription/frame.h"
#include "transcription/intonation.h"
#include "transcription/pre_scan.h"
#include "transcription/rule_groups.h"
#include "transcription/windows.h"

namespace mowa {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sentences the conversion run hands over: up to a mark that no mark follows, earlier marks of the
// run dropped, backslashes doubled; what follows the last mark is left out.
std::vector<std::string> sentencesOf(std::string_view text) {
    std::vector<std::string> sentences;
    std::string sentence;
    const auto isMark = [](char c) { return c == '.' || c == '!' || c == '?'; };
    for (std::size_t j = 0; j < text.size(); ++j) {
        if (isMark(text[j]) && j + 1 < text.size() && isMark(text[j + 1])) continue;
        sentence += text[j];
        if (text[j] == '\\') sentence += '\\';
        if (isMark(text[j])) sentences.push_back(std::exchange(sentence, {}));
    }
    return sentences;
}

// Every text the tests read: the fuzz corpus, the golden texts and the example.
std::vector<std::string> storedTexts() {
    std::vector<std::string> texts;
    const std::string root = MOWA_TEST_DATA "/..";
    for (const char* folder : {"/fuzz/corpus/conversion_run_fuzz", "/fuzz/corpus/readers_fuzz"})
        for (const auto& entry : std::filesystem::directory_iterator(root + folder))
            texts.push_back(readFile(entry.path().string()));
    texts.push_back(readFile(root + "/tests/golden/paragraph.txt"));
    texts.push_back(readFile(root + "/examples/przyklad.txt"));
    return texts;
}

// Random sentences over the letters the rules test, capitals, marks, pause marks, NULs and any byte.
std::vector<std::string> randomSentences(std::size_t count, std::uint32_t seed) {
    const std::string letters =
        "aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż AĄCĆDEĘŁŃÓŚŹŻ ,;:-\n\t'0"
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    std::mt19937 random(seed);
    std::vector<std::string> sentences;
    for (std::size_t i = 0; i < count; ++i) {
        std::string sentence;
        const std::size_t size = random() % 40;
        for (std::size_t k = 0; k < size; ++k) {
            const std::uint32_t pick = random() % 100;
            if (pick < 85)
                sentence += letters[random() % letters.size()];
            else if (pick < 90)
                sentence += ' ';
            else if (pick < 93)
                sentence += '\0';
            else if (pick < 96)
                sentence += "cdrszi"[random() % 6];
            else
                sentence += static_cast<char>(random() % 256);
        }
        sentence += ".!?"[random() % 3];
        // Now and then a sentence with no type, or with a mark inside; often one that goes on after its
        // mark, so that its last letters meet the windows cut short at the end.
        if (random() % 20 == 0) sentence.pop_back();
        if (random() % 20 == 0 && !sentence.empty()) sentence[random() % sentence.size()] = '.';
        if (random() % 3 == 0)
            for (std::size_t k = random() % 6; k > 0; --k) sentence += "cdrszinwg \x9F\xBF"[random() % 12];
        sentences.push_back(sentence);
    }
    return sentences;
}

std::vector<std::string> allSentences() {
    std::vector<std::string> sentences = randomSentences(20000, 1250);
    for (const std::string& text : storedTexts())
        for (std::string& s : sentencesOf(text)) sentences.push_back(std::move(s));
    return sentences;
}

// The rule the chain gives read row by row: the groups in order, the first row whose letter and
// condition hold.
const Rule* ruleByRows(const Windows& w) {
    for (const RuleGroup* group : ruleChain)
        if (const Rule* rule = group->firstHolding(w)) return rule;
    return nullptr;
}

TEST(DerivedForms, ChainIndexGivesTheRuleOfTheRowsAtEveryPosition) {
    const ChainIndex& index = chainIndex();
    std::size_t whole = 0, checked = 0;
    for (std::string sentence : allSentences()) {
        for (char& c : sentence) c = static_cast<char>(toLowerPolish(static_cast<unsigned char>(c)));
        const auto* s = reinterpret_cast<const unsigned char*>(sentence.c_str());
        const std::size_t m = sentence.size();
        const bool anyNul = sentence.find('\0') != std::string::npos;
        for (std::size_t j = 0; j <= m; ++j) {
            const Windows w = windowsAt(s, m, j);
            const Rule* expected = ruleByRows(w);
            ASSERT_NE(expected, nullptr);
            const bool isWhole = !anyNul && j >= 3 && j + 5 <= m;
            const Firing& fired = index.firings()[index.firingAt(s, m, j, !anyNul)];
            ASSERT_EQ(fired.rule, expected)
                << "sentence \"" << sentence << "\", position " << j << " (" << s[j] << "): rule "
                << fired.rule->number << " instead of " << expected->number;
            ASSERT_EQ(fired.letter, s[j]);
            EXPECT_EQ(index.firings()[index.firingByRules(w)].rule, expected);
            whole += isWhole;
            ++checked;
        }
    }
    // A good part of the positions went through the graphs, not only through the rows.
    EXPECT_GT(whole, checked / 4);
}

// Positions in every context the graphs of the conditional letters tell apart: each conditional letter
// with every pair of bytes from a small alphabet around it, the graph walked with whole windows.
TEST(DerivedForms, ChainIndexAgreesOnEveryNeighbourhoodOfSmallAlphabets) {
    const ChainIndex& index = chainIndex();
    const std::string around = "aąbcćdeęghiklnorsśtuwyzźż '";
    std::mt19937 random(852);
    for (int b = 1; b < 256; ++b) {
        const auto letter = static_cast<unsigned char>(b);
        if (index.settledFiring(letter)) continue;
        for (int round = 0; round < 4000; ++round) {
            std::string sentence = "xx";
            for (int k = 0; k < 7; ++k) sentence += around[random() % around.size()];
            sentence[4] = static_cast<char>(letter);
            sentence += "xxxx.";
            const auto* s = reinterpret_cast<const unsigned char*>(sentence.c_str());
            const Windows w = windowsAt(s, sentence.size(), 4);
            const Firing& fired = index.firings()[index.firingAt(s, sentence.size(), 4, true)];
            ASSERT_EQ(fired.rule, ruleByRows(w)) << "\"" << sentence << "\" at 4";
        }
    }
}

// Short sentences made of pieces the rules look for, each letter with conditions at every position near
// both ends, where the windows hold fillers or are cut short: the graphs are walked there only where the
// windows a letter's conditions read are whole. The bytes before the sentence are letters too, so that a
// graph reading before the start would give itself away.
TEST(DerivedForms, ChainIndexAgreesNearTheEndsOfASentence) {
    const ChainIndex& index = chainIndex();
    // clang-format off
    const std::vector<std::string> pieces = {"a", "e", "i", "o", "u", "sz", "cz", "ch", "rz", "dz", "z", "d", "t", "w",
                                             "k", "n", "an", "ania", " ", " s", " w", ".", "\xBF", "\x9F", "\xE6"};
    // clang-format on
    std::mt19937 random(2);
    for (int b = 1; b < 256; ++b) {
        const auto letter = static_cast<unsigned char>(b);
        if (index.settledFiring(letter)) continue;
        for (int round = 0; round < 3000; ++round) {
            std::string sentence;
            const std::size_t before = random() % 4, after = random() % 5;
            for (std::size_t k = 0; k < before; ++k) sentence += pieces[random() % pieces.size()];
            sentence += static_cast<char>(letter);
            for (std::size_t k = 0; k < after; ++k) sentence += pieces[random() % pieces.size()];
            const std::string buffer = "ae" + sentence;
            const auto* s = reinterpret_cast<const unsigned char*>(buffer.c_str()) + 2;
            const std::size_t m = sentence.size();
            for (std::size_t j = 0; j <= m; ++j) {
                const Firing& fired = index.firings()[index.firingAt(s, m, j, true)];
                ASSERT_EQ(fired.rule, ruleByRows(windowsAt(s, m, j))) << "\"" << sentence << "\" at " << j;
            }
        }
    }
}

// A made-up chain whose conditions use every join (and, or, not, one inside another) and every window:
// its index agrees with its rows read one by one, with whole windows and near the ends.
namespace madeUp {
using namespace window;
// clang-format off
constexpr Rule rows[] = {
    {1, "a",  !(next == 'b') && !in(prev, "cd"),                                  {phoneme("A", durShort)}, 0, Count::yes},
    {2, "a",  !(prefixMatch(nextPair, "bc") || prefixMatch(afterPair, "d")),      {phoneme("B", durShort)}, 0, Count::yes},
    {3, "ab", (cur == 'b' || next == 'a') && !(in(prev, "ab") && next == 'c'),    {phoneme("C", durShort)}, 0, Count::yes},
    {4, "b",  prefixMatch(prevPair, "ca") || !prefixMatch(nextFour, "abca"),      {phoneme("D", durShort)}, 0, Count::yes},
    {5, "ab", always,                                                             {phoneme("E", durShort)}, 0, Count::yes},
    {6, LetterSet::anyByte(), always,                                             {},                       0, Count::wordBreak},
};
// clang-format on
constexpr RuleGroup group{"made up", rows};
constexpr std::array<const RuleGroup*, 1> chain = {&group};
}  // namespace madeUp

TEST(DerivedForms, ChainIndexFollowsEveryJoinOfTests) {
    const ChainIndex index(madeUp::chain);
    const std::string alphabet = "abcd ";
    std::mt19937 random(4);
    std::size_t whole = 0, checked = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string sentence;
        for (std::size_t k = 1 + random() % 16; k > 0; --k) sentence += alphabet[random() % alphabet.size()];
        const auto* s = reinterpret_cast<const unsigned char*>(sentence.c_str());
        const std::size_t m = sentence.size();
        for (std::size_t j = 0; j <= m; ++j) {
            const Windows w = windowsAt(s, m, j);
            ASSERT_EQ(index.firings()[index.firingAt(s, m, j, true)].rule, madeUp::group.firstHolding(w))
                << "\"" << sentence << "\" at " << j;
            whole += j >= 3 && j + 5 <= m;
            ++checked;
        }
    }
    EXPECT_GT(whole, checked / 4);
    EXPECT_GT(index.nodeCount(), index.firings().size()) << "the graphs have branches";
}

// The pre-scan, sixteen bytes at a time where it can, against the byte mapping byte by byte.
TEST(DerivedForms, PreScanLowersLikeTheMappingAndCountsThePauseMarks) {
    std::mt19937 random(1250);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() % 4 == 0 ? random() % 256 : " ,.?!AZaz\xA5\xAF"[random() % 11]);
        if (random() % 2) std::replace(bytes.begin(), bytes.end(), '\0', 'x');
        std::string expected = bytes;
        std::int64_t marks = 0;
        for (char& c : expected) {
            c = static_cast<char>(toLowerPolish(static_cast<unsigned char>(c)));
            marks += c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
        }
        const PreScan scanned = preScan(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
        ASSERT_EQ(bytes, expected) << "round " << round;
        ASSERT_EQ(scanned.pauseCount, marks) << "round " << round;
        ASSERT_EQ(scanned.anyNul, expected.find('\0') != std::string::npos) << "round " << round;
    }
}

// The contour automaton, key after key, against the decision table applied to the same state.
TEST(DerivedForms, ContourAutomatonFollowsTheDecisionTable) {
    std::mt19937 random(220);
    for (const SentenceType type :
         {SentenceType::statement, SentenceType::exclamation, SentenceType::question}) {
        for (int walk = 0; walk < 200; ++walk) {
            SentenceState state;
            state.sentenceType = type;
            std::size_t contour = contourStates.start[static_cast<std::size_t>(type)];
            ASSERT_EQ(contourStates.pitch[contour], state.pitch);
            for (int step = 0; step < 200; ++step) {
                state.pauseCount = 1 + random() % 6;
                state.wordIndex = random() % (state.pauseCount + 1);
                state.phonemesInWord = random() % 3;
                const std::size_t key = contourKey(state.wordIndex, state.pauseCount, state.phonemesInWord);
                contour = contourStates.next[key * ContourStates::most + contour];
                StringConsole console;
                ASSERT_EQ(intonationStep(state, console), Intonation::goesOn);
                ASSERT_EQ(contourStates.pitch[contour], state.pitch) << "walk " << walk << ", step " << step;
            }
        }
    }
}

// One sentence transcribed by reading the tables row by row, as the frame describes it: windows, the
// intonation step by its decision table, the first rule of the chain, its lines, the counters.
std::string transcribeByRows(std::string sentence, std::string& consoleText) {
    StringConsole console;
    const std::size_t m = sentence.size();
    auto* s = reinterpret_cast<unsigned char*>(sentence.data());
    SentenceState state;
    for (std::size_t p = 0; p < m; ++p) {
        s[p] = toLowerPolish(s[p]);
        if (s[p] == ' ' || s[p] == ',' || s[p] == '.' || s[p] == '?' || s[p] == '!') ++state.pauseCount;
        if (s[p] == '.') state.sentenceType = SentenceType::statement;
        if (s[p] == '!') state.sentenceType = SentenceType::exclamation;
        if (s[p] == '?') state.sentenceType = SentenceType::question;
    }
    // The two line forms: "symbol duration 0 pitch \n", and the pause line.
    std::string lines;
    const auto phonemeLine = [&](std::string_view symbol, int duration) {
        lines += std::string(symbol) + ' ' + std::to_string(duration) + " 0 " + std::to_string(state.pitch) +
                 " \n";
    };
    const std::string pauseLine = "_ 50\n";
    for (std::size_t j = 0; j <= m;) {
        const Windows w = windowsAt(s, m, j);
        if (intonationStep(state, console) == Intonation::ends) break;
        const Rule* rule = ruleByRows(w);
        for (const Line& line : rule->lines) {
            if (line.kind == Line::Kind::phoneme) phonemeLine(line.symbol, line.duration);
            if (line.kind == Line::Kind::itself)
                phonemeLine(std::string(1, static_cast<char>(w.byte(WindowKind::cur))), line.duration);
            if (line.kind == Line::Kind::pause) lines += pauseLine;
        }
        if (rule->counts == Count::yes) ++state.phonemesInWord;
        if (rule->counts == Count::newWord || rule->counts == Count::wordBreak) state.phonemesInWord = 0;
        if (rule->counts == Count::newWord) ++state.wordIndex;
        if (!rule->consoleLine.empty()) console.writeLine(rule->consoleLine);
        j += 1 + static_cast<std::size_t>(rule->extraSkip);
    }
    lines += pauseLine;
    consoleText = console.text;
    return lines;
}

TEST(DerivedForms, WholeSentencesGiveTheLinesOfTheTablesReadRowByRow) {
    for (const std::string& sentence : allSentences()) {
        std::string expectedConsole;
        const std::string expected = transcribeByRows(sentence, expectedConsole);
        std::string copy = sentence;
        PhoTextBuffer lines;
        StringConsole console;
        transcribeSentence(copy, lines, console);
        ASSERT_EQ(lines.content(), expected) << "sentence \"" << sentence << "\"";
        ASSERT_EQ(console.text, expectedConsole) << "sentence \"" << sentence << "\"";
    }
}

// A sentence far longer than the rooms its lines are written into, with no mark inside.
TEST(DerivedForms, ALongSentenceGivesTheLinesOfTheTablesReadRowByRow) {
    std::string sentence;
    for (const std::string& s : randomSentences(20000, 7)) sentence += s.substr(0, s.size() - 1) + ' ';
    sentence += '!';
    std::string expectedConsole;
    const std::string expected = transcribeByRows(sentence, expectedConsole);
    PhoTextBuffer lines;
    StringConsole console;
    transcribeSentence(sentence, lines, console);
    EXPECT_TRUE(lines.content() == expected);
    EXPECT_EQ(console.text, expectedConsole);
}

}  // namespace
}  // namespace mowa
