#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/console_input.h"
#include "shell/text_readers.h"
#include "text/text_encoding.h"

namespace mowa {
namespace {

// Standard input stand-in: a pipe holding `bytes`, closed at the writing end.
class PipeInput {
public:
    explicit PipeInput(const std::string& bytes) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        fd_ = fds[0];
        input_ = std::make_unique<ConsoleInput>(fd_);
    }
    ~PipeInput() { ::close(fd_); }
    ConsoleInput& input() { return *input_; }

private:
    int fd_ = -1;
    std::unique_ptr<ConsoleInput> input_;
};

// The text as the conversion run reads it: every backslash written twice on the way in.
std::string stringOf(const CharList& list) {
    return doubleBackslashes(list.view());
}

struct ConsoleCase {
    std::string typed;  // everything after the menu choice
    std::string text;   // what the run receives
    const char* note;
};

TEST(ConsoleReaders, TheRunGetsTheTypedTextWithoutTheFirstAndLastByte) {
    const std::vector<ConsoleCase> cases = {
        {"\nAla ma kota.\n", "Ala ma kota.", "one typed line"},
        {"\nTak.\nNie.\n", "Tak.\nNie.", "only the last line end is dropped"},
        {"\n", "", "end of input right after the choice"},
        {"", "", "nothing at all read"},
        {"b\nAla.\n", "\nAla.", "the rest of the menu line is the first byte, and is dropped"},
        {"\n\xA5\n", "\xB9", "code page 852 is mapped"},
        {"\nA\xFF"
         "B.\n",
         "A\xFF"
         "B.",
         "0xFF is an ordinary byte"},
        {"\r\nTak.\r\n", "Tak.", "CR LF is one line end"},
        {"\nA\rB.\n", "A\rB.", "a lone CR stays"},
        {std::string("\nab\0cd\n", 7), "ab", "a NUL cuts the text short"},
        {"\na\\b\n", "a\\\\\\\\b", "a backslash reaches the run four times"},
        {"\\x\n", "\\\\x", "a leading backslash: one of its copies survives, doubled"},
        {"\nza\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.\n", "za\xBF\xF3\xB3\xE6.",
         "UTF-8 goes through code page 852"},
    };
    for (const ConsoleCase& c : cases) {
        PipeInput pipe(c.typed);
        CharList converted = convertConsoleText(readConsoleText(pipe.input()), true);
        EXPECT_EQ(stringOf(converted), c.text) << c.note;
    }
}

TEST(ConsoleReaders, MenuChoiceSkipsWhiteSpaceAndLeavesTheRestOfTheLine) {
    PipeInput pipe("  \n\t xy\n");
    EXPECT_EQ(pipe.input().readChoice(), 'x');
    EXPECT_EQ(pipe.input().readChoice(), 'y');
    EXPECT_EQ(pipe.input().readChoice(), ConsoleInput::endOfInput);
}

TEST(ConsoleReaders, ConvertConsoleTextWithoutMapping) {
    EXPECT_EQ(stringOf(convertConsoleText("\n\xA5", false)), "\xA5");
    EXPECT_EQ(stringOf(convertConsoleText("x", true)), "");
    EXPECT_EQ(stringOf(convertConsoleText("", true)), "");
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mowa-readers-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
};

TEST_F(TextFileTest, FileBytesReachTheRunAsTheyAreExceptLineEndsAndUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ala ma kota.", "Ala ma kota."},
        {"", ""},
        {"\xA5.", "\xA5."},                            // code page 1250 bytes are not mapped
        {"Tak.\xFFNie.", "Tak."},                      // 0xFF ends the text: nothing after it is read
        {"\xFFTak.", ""},                              // also at its start
        {"Tak.\r\xFF\nNie.", "Tak.\r"},                // a CR before it stays alone
        {"\xC5\xBC\xFF\xFE", "\xBF"},                  // the UTF-8 before it is read as UTF-8
        {"Raz.\r\nDwa.\r", "Raz.\nDwa.\r"},            // CR LF is one line end, a lone CR stays
        {"\r\r\n\r\n\nA\rB\r\n.", "\r\n\n\nA\rB\n."},  // CRs in a row, a CR LF first and last
        {"\r\n", "\n"},
        {"a\\b.", "a\\\\b."},  // a backslash reaches the run twice
        {"\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.", "Za\xBF\xF3\xB3\xE6."},  // UTF-8, its BOM dropped
        {"\xC5\xBC\xC3.", "\xC5\xBC\xC3."},  // invalid UTF-8 is taken as code page bytes
    };
    for (const auto& [bytes, expected] : cases) {
        std::string error;
        std::optional<CharList> list = readTextFile(file("t.txt", bytes).c_str(), error);
        ASSERT_TRUE(list.has_value()) << error;
        EXPECT_EQ(stringOf(*list), expected);
    }
}

TEST_F(TextFileTest, ByteFFEndsTheTextOfAPipeToo) {
    // Text from standard input: the bytes arrive in several reads, and the 0xFF comes in a later one.
    // Nothing after it is read: the writer meets a closed pipe once the reader has let it go.
    std::string text(200000, 'a');
    text += "\xFF" + std::string(100000, 'b');
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto* previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string error;
    std::optional<CharList> list = readTextFd(fds[0], error);
    ::close(fds[0]);
    writer.join();
    std::signal(SIGPIPE, previousHandler);
    ASSERT_TRUE(list.has_value()) << error;
    EXPECT_TRUE(stringOf(*list) == std::string(200000, 'a'));
}

TEST_F(TextFileTest, MissingFileAndDirectoryGiveTheReason) {
    std::string error;
    EXPECT_FALSE(readTextFile((dir_ + "/missing.txt").c_str(), error).has_value());
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(readTextFile(dir_.c_str(), error).has_value());
    EXPECT_EQ(error, "Is a directory");
}

TEST_F(TextFileTest, UnreadableFileGivesTheReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = file("locked.txt", "Tak.");
    ::chmod(path.c_str(), 0);
    std::string error;
    EXPECT_FALSE(readTextFile(path.c_str(), error).has_value());
    EXPECT_EQ(error, "Permission denied");
}

TEST(TextEncoding, Utf8IsReEncodedOnlyWhenValidAndNotPlainAscii) {
    struct Case {
        std::string bytes;
        CodePage codePage;
        std::optional<std::string> expected;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"Tak.", CodePage::cp1250, std::nullopt, "plain ASCII is taken as it is"},
        {"g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84", CodePage::cp1250, "g\xEA\x9Cl\xB9 ja\x9F\xF1",
         "Polish to 1250"},
        {"g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84", CodePage::cp852, "g\xA9\x98l\xA5 ja\xAB\xE4",
         "Polish to 852"},
        {"\xC5\xBB\xC3\x93\xC5\x81W", CodePage::cp852, "\xBD\xE0\x9DW", "capitals to 852"},
        {"\xE2\x82\xAC"
         "a",
         CodePage::cp1250,
         "\x80"
         "a",
         "the euro sign is in 1250"},
        {"\xE2\x82\xAC"
         "a",
         CodePage::cp852, "a", "but not in 852: dropped"},
        {"\xE2\x9C\x93!", CodePage::cp1250, "!", "a character with no code is dropped"},
        {"\xC0\x80", CodePage::cp1250, std::nullopt, "overlong form"},
        {"\xED\xA0\x80", CodePage::cp1250, std::nullopt, "surrogate"},
        {"\xC5", CodePage::cp1250, std::nullopt, "cut short"},
        {"\xF4\x90\x80\x80", CodePage::cp1250, std::nullopt, "above U+10FFFF"},
        {"\xB9\xE6\xEA", CodePage::cp1250, std::nullopt, "code page 1250 text is not UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(fromUtf8(c.bytes, c.codePage), c.expected) << c.note;
}

}  // namespace
}  // namespace mowa
