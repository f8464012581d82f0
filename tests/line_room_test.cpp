// A sink gets the same phoneme text however much room it offers at a time: just what a position asks
// for, a little more, or much more; and a sink of lines as numbers gets the same lines.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "transcription/frame.h"

namespace mowa {
namespace {

// Offers `extra` bytes more than asked for, from a buffer that only grows; the text is what it took.
class RoomSink final : public PhoTextSink {
public:
    explicit RoomSink(std::size_t extra) : extra_(extra) {}

    std::span<char> room(std::size_t bytes) override {
        given_.assign(bytes + extra_, '\x7F');  // never a byte of a line
        return {given_.data(), given_.size()};
    }
    void took(std::size_t bytes) override {
        ASSERT_LE(bytes, given_.size());
        text.append(given_.data(), bytes);
    }

    std::string text;

private:
    std::size_t extra_;
    std::string given_;
};

std::string phoTextOf(const std::vector<std::string>& sentences, std::string& consoleText) {
    PhoTextBuffer lines;
    StringConsole console;
    for (std::string sentence : sentences) transcribeSentence(sentence, lines, console);
    consoleText = console.text;
    return std::string(lines.content());
}

TEST(LineRoom, ASinkWithRoomOfItsOwnGetsTheLinesOfThePhonemeText) {
    // Ordinary sentences, one with the rule that writes a console line, one without a type, and a long one.
    std::vector<std::string> sentences = {
        "Ala ma kota.",          " Dzik idzie w las!", " Czy to nie proste?", "Bez typu", ".",
        std::string(" a\0b.", 5)};
    std::string longOne;
    std::mt19937 random(60);
    const std::string words[] = {"dzik",
                                 "chrz\xB9szcz",
                                 "w",
                                 "trzcinie",
                                 "pies",
                                 "dania",
                                 "dzi\xEA"
                                 "ki"};
    while (longOne.size() < 300'000) longOne += words[random() % std::size(words)] + ' ';
    sentences.push_back(longOne + '.');

    std::string expectedConsole;
    const std::string expected = phoTextOf(sentences, expectedConsole);
    for (const std::size_t extra :
         {std::size_t{0}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 20}) {
        RoomSink sink(extra);
        StringConsole console;
        for (std::string sentence : sentences) transcribeSentence(sentence, sink, console);
        EXPECT_TRUE(sink.text == expected) << "room of " << extra << " bytes more than asked";
        EXPECT_EQ(console.text, expectedConsole);
    }
}

// Offers `extra` lines more than asked for; the lines are what it took, written back as the text's heads
// ("ts' 60", "_ 50").
class RoomLineSink final : public PhoLineSink {
public:
    explicit RoomLineSink(std::size_t extra) : extra_(extra) {}

    std::span<PhoLine> room(std::size_t lines) override {
        given_.assign(lines + extra_, PhoLine{0x7F7F7F, 9, false, 9999});  // never a line of a rule
        return {given_.data(), given_.size()};
    }
    void took(std::size_t lines) override {
        ASSERT_LE(lines, given_.size());
        for (std::size_t i = 0; i < lines; ++i) {
            const PhoLine& line = given_[i];
            std::string symbol;
            for (std::size_t b = 0; b < line.symbolSize; ++b)
                symbol += static_cast<char>(line.symbol >> (8 * b));
            heads.push_back((line.pause ? "pause " : "") + symbol + ' ' + std::to_string(line.duration));
        }
    }

    std::vector<std::string> heads;

private:
    std::size_t extra_;
    std::vector<PhoLine> given_;
};

// The heads of the text's lines: a pause line marked so, a phoneme line up to its pitch.
std::vector<std::string> headsOf(std::string_view text) {
    std::vector<std::string> heads;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end - at);
        const std::size_t space = line.find(' ');
        const std::size_t pitch = line.find(' ', space + 1);
        const std::string head(line.substr(0, pitch));
        heads.push_back(line.starts_with("_ ") ? "pause " + head : head);
        at = end + 1;
    }
    return heads;
}

TEST(LineRoom, TheLinesAsNumbersAreTheTextsLines) {
    std::vector<std::string> sentences = {"Ala ma kota.",
                                          " Dzik idzie w las!",
                                          " Czy to nie proste?",
                                          "Bez typu",
                                          ".",
                                          std::string(" a\0b.", 5),
                                          "Chrz\xB9szcz brzmi w trzcinie, a \xBF"
                                          "aba skacze: dzie\xF1 dobry; 12 kg."};
    std::string longOne;
    while (longOne.size() < 100'000)
        longOne +=
            "dzi\xEA"
            "ki ci za to ";
    sentences.push_back(longOne + '?');

    std::string expectedConsole;
    const std::vector<std::string> expected = headsOf(phoTextOf(sentences, expectedConsole));
    for (const std::size_t extra : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 16}) {
        RoomLineSink sink(extra);
        StringConsole console;
        for (std::string sentence : sentences) transcribeSentence(sentence, sink, console);
        EXPECT_TRUE(sink.heads == expected) << "room of " << extra << " lines more than asked";
        EXPECT_EQ(console.text, expectedConsole);
    }
}

}  // namespace
}  // namespace mowa
