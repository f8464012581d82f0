// A sink gets the same phoneme text however much room it offers at a time: just what a position asks
// for, a little more, or much more.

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

}  // namespace
}  // namespace mowa
