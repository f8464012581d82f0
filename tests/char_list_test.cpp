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

// A plain restatement of the doubling.
std::string doubled(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out.push_back(c);
        if (c == '\\') out.push_back(c);
    }
    return out;
}

struct ListCase {
    std::string pushed;
    std::string doubled;  // as the text enters the run
    const char* note;
};

TEST(CharList, KeepsEveryByteAndTheRunGetsItsBackslashesTwice) {
    const std::vector<ListCase> cases = {
        {"", "", "nothing"},
        {"a", "a", "one character"},
        {"abc", "abc", "no backslash"},
        {"a\\bc", "a\\\\bc", "a backslash is written twice"},
        {"\\xy", "\\\\xy", "a backslash in the first position is doubled too"},
        {"x\\", "x\\\\", "and in the last"},
        {"\\\\\\", "\\\\\\\\\\\\", "only backslashes"},
        {std::string("a\0b\0", 4), std::string("a\0b\0", 4), "NULs are ordinary bytes"},
        {std::string("\xFF\x00\xFF", 3), std::string("\xFF\x00\xFF", 3), "0xFF is an ordinary byte"},
    };
    for (const ListCase& c : cases) {
        CharList list = listOf(c.pushed);
        EXPECT_EQ(list.toString(), c.pushed) << c.note;
        EXPECT_EQ(list.length(), static_cast<std::int64_t>(c.pushed.size())) << c.note;
        EXPECT_EQ(list.empty(), c.pushed.empty()) << c.note;
        EXPECT_EQ(doubleBackslashes(list.view()), c.doubled) << c.note;
        EXPECT_EQ(doubleBackslashes(std::move(list).take()).view(), c.doubled) << c.note;
    }
}

TEST(CharList, ToStringTwiceGivesEqualStringsAndLeavesTheListAlone) {
    CharList list = listOf("abc\\d");
    const std::string first = list.toString();
    const std::string second = list.toString();
    EXPECT_EQ(first, second);
    list.push('e');
    EXPECT_EQ(list.toString(), "abc\\de");
}

// A long list grows many times; pushes and bulk appends give the same bytes in push order.
TEST(CharList, LongListsKeepEveryByteInOrderAsTheyGrow) {
    std::string expected;
    CharList pushed, appended;
    // Nine million bytes reach the largest rooms, which are mapped in huge pages.
    for (int i = 0; i < 9000000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        if (i % 1000 == 999) c = '\\';
        expected += c;
        pushed.push(static_cast<unsigned char>(c));
    }
    for (std::size_t at = 0; at < expected.size(); at += 77777)
        appended.append(std::string_view(expected).substr(at, 77777));
    EXPECT_TRUE(pushed.view() == expected);
    EXPECT_TRUE(appended.view() == expected);
    EXPECT_TRUE(doubleBackslashes(std::move(pushed).take()).view() == doubled(expected));
}

TEST(CharList, MovedFromListIsEmpty) {
    CharList list = listOf("abc");
    CharList taken = std::move(list);
    EXPECT_EQ(taken.toString(), "abc");
    EXPECT_TRUE(list.empty());  // NOLINT: reading a moved-from list is part of its contract
    list = listOf("xy");
    EXPECT_EQ(list.toString(), "xy");
}

std::string bigWithBackslashes() {
    std::string bytes((4 << 20) - 1, 'x');
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, bytes.size() / 2, bytes.size() - 1})
        bytes[at] = '\\';
    return bytes;
}

// A file's text is read into a buffer that the list takes over; its backslashes are then doubled in that
// same memory, which grows where it lacks room.
TEST(CharList, ListTakingABufferOverIsTheListOfItsBytes) {
    struct Case {
        std::string bytes;
        std::size_t room;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"Ala ma kota.", 13, "room left over"},
        {"a\\b.", 8, "room for the doubled backslash too"},
        {"\\a\\\\b\\", 7, "backslashes first and last, no room for doubling them"},
        {"full", 4, "no room left"},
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
        EXPECT_TRUE(taken.view() == c.bytes) << c.note;
        const ByteBuffer text = doubleBackslashes(std::move(taken).take());
        EXPECT_TRUE(text.view() == doubled(c.bytes)) << c.note;
        EXPECT_TRUE(taken.empty()) << c.note;  // NOLINT: left empty by contract
        // A list that grows as it is pushed gives the same.
        CharList pushed = listOf(c.bytes);
        pushed.push('!');
        EXPECT_TRUE(doubleBackslashes(std::move(pushed).take()).view() == doubled(c.bytes + "!")) << c.note;
    }
}

}  // namespace
}  // namespace mowa
