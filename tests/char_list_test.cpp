#include "text/char_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/large_memory.h"

namespace mowa {
namespace {

CharList listOf(std::string_view bytes) {
    CharList list;
    for (char c : bytes) list.push(static_cast<unsigned char>(c));
    return list;
}

struct ListCase {
    std::string pushed;
    std::string expected;  // toString()
    std::int64_t count;
    const char* note;
};

TEST(CharList, StringLengthAndCountOfSmallLists) {
    const std::vector<ListCase> cases = {
        {"a", "", 1, "one character gives the empty string"},
        {"abc", "ab", 3, "the newest character is left out"},
        {"a\\bc", "a\\\\b", 5, "a backslash is written twice and counted twice"},
        {"\\xy", "\\\\x", 4, "a backslash in the first position is doubled too"},
        {"x\\", "x", 3, "a newest backslash goes with its second count"},
        {std::string("a\0b\0", 4), std::string("a\0b", 3), 4, "NULs inside are ordinary bytes"},
        {std::string("\xFF\x00\xFF", 3), std::string("\xFF\x00", 2), 3, "0xFF is an ordinary byte"},
    };
    for (const ListCase& c : cases) {
        CharList list = listOf(c.pushed);
        ASSERT_TRUE(list.toString().has_value()) << c.note;
        EXPECT_EQ(*list.toString(), c.expected) << c.note;
        EXPECT_EQ(list.length(), static_cast<std::int64_t>(c.expected.size())) << c.note;
        EXPECT_EQ(list.count(), c.count) << c.note;
    }
}

TEST(CharList, EmptyListHasNoString) {
    CharList list;
    EXPECT_FALSE(list.toString().has_value());
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(list.count(), 0);
}

TEST(CharList, ToStringTwiceGivesEqualStringsAndLeavesTheListAlone) {
    CharList list = listOf("abc\\d");
    std::optional<std::string> first = list.toString();
    std::optional<std::string> second = list.toString();
    EXPECT_EQ(first, second);
    list.push('e');
    EXPECT_EQ(*list.toString(), "abc\\\\d");
}

// A long list spans many blocks; pushes and bulk appends must give the same bytes in push order.
TEST(CharList, LongListsKeepEveryByteInOrderAcrossBlocks) {
    std::string expected;
    CharList pushed, appended;
    // Nine million bytes reach the largest blocks, which are mapped in huge pages.
    for (int i = 0; i < 9000000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        if (i % 1000 == 999) c = '\\';
        expected += c;
        pushed.push(static_cast<unsigned char>(c));
    }
    for (std::size_t at = 0; at < expected.size(); at += 77777)
        appended.append(std::string_view(expected).substr(at, 77777));
    pushed.push('!');
    appended.push('!');

    std::string doubled;
    for (char c : expected) {
        doubled.push_back(c);
        if (c == '\\') doubled.push_back(c);
    }
    EXPECT_EQ(*pushed.toString(), doubled);
    EXPECT_EQ(*appended.toString(), doubled);
    EXPECT_EQ(pushed.count(), appended.count());
    EXPECT_EQ(pushed.length(), static_cast<std::int64_t>(doubled.size()));
}

TEST(CharList, WriteStringStopsAtTheLimitEvenInsideADoubledBackslash) {
    CharList list = listOf("ab\\cd");
    for (std::int64_t limit = 0; limit <= list.length(); ++limit) {
        std::string written;
        list.writeString(limit, [&](std::string_view piece) { written += piece; });
        EXPECT_EQ(written, list.toString()->substr(0, static_cast<std::size_t>(limit))) << limit;
    }
}

TEST(CharList, MovedFromListIsEmpty) {
    CharList list = listOf("abc");
    CharList taken = std::move(list);
    EXPECT_EQ(*taken.toString(), "ab");
    EXPECT_TRUE(list.empty());  // NOLINT: reading a moved-from list is part of its contract
    list = listOf("xy");
    EXPECT_EQ(*list.toString(), "x");
}

std::string bigWithBackslashes() {
    std::string bytes((4 << 20) - 1, 'x');
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, bytes.size() / 2, bytes.size() - 1})
        bytes[at] = '\\';
    return bytes;
}

TEST(CharList, ListTakingABufferOverIsTheListOfItsBytes) {
    struct Case {
        std::string bytes;
        std::size_t room;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"Ala ma kota.", 13, "room for the end byte"},
        {"a\\b.", 8, "room for the doubled backslash too"},
        {"\\a\\\\b\\", 7, "backslashes first and last, no room for doubling them"},
        {"full", 4, "the end byte opens a block of its own"},
        {std::string(3 << 20, 'x'), (3 << 20) + 1, "memory in huge pages"},
        {bigWithBackslashes(), 4 << 20, "huge pages grown for the doubling"},
        {std::string((2 << 20) - 3, 'y') + "\\\\", (2 << 20) - 1, "grown into huge pages"},
        {"", 8, "nothing"},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(c.room);
        std::memcpy(buffer.data(), c.bytes.data(), c.bytes.size());
        buffer.setSize(c.bytes.size());
        CharList taken(std::move(buffer));
        taken.push(0xFF);
        CharList pushed = listOf(c.bytes);
        pushed.push(0xFF);
        const std::string expected = *pushed.toString();
        EXPECT_EQ(taken.toString(), expected) << c.note;
        EXPECT_EQ(taken.count(), pushed.count()) << c.note;
        const ByteBuffer string = std::move(taken).takeString();
        EXPECT_TRUE(string.view() == expected) << c.note;
        EXPECT_TRUE(taken.empty()) << c.note;  // NOLINT: left empty by contract
        // A list of many blocks gives its string too.
        EXPECT_TRUE(std::move(pushed).takeString().view() == expected) << c.note;
    }
}

}  // namespace
}  // namespace mowa
