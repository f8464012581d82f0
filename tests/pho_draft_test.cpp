// The phoneme file written while a run goes on: the file and the listing are the phoneme text without
// its last line end, a draft never finished leaves nothing behind, and a file that cannot take the text
// (or cannot be made at all) loses none of the listing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "run/pho_output.h"

namespace mowa {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The phoneme file of a text handed over in these pieces: all of it but the last line end.
std::string fileOf(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    if (!text.empty()) text.pop_back();
    return text;
}

// Hands `bytes` to the draft the way the transcription writes: into the room it gives.
void writeInPlace(PhoDraft& draft, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::span<char> room = draft.room(std::min<std::size_t>(bytes.size(), 88));
        const std::size_t take = std::min(room.size(), bytes.size());
        std::memcpy(room.data(), bytes.data(), take);
        draft.took(take);
        bytes.remove_prefix(take);
    }
}

// Runs each test in a fresh working folder, as mowa writes mowa.pho in the working folder.
class PhoDraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/mowa-draft-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // The names in the working folder.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path folder_, previous_;
};

TEST_F(PhoDraftTest, FileAndListingAreThePhonemeTextWithoutItsLastLineEnd) {
    const std::string big(300 * 1024, 'a');  // larger than the draft's buffer
    struct Case {
        std::vector<std::string> pieces;
        const char* note;
    };
    const std::vector<Case> cases = {
        {{"_ 50\n"}, "one pause"},
        {{"a 70 0 220 \n", "_ 50\n", "e 70 0 215 \n_ 50\n"}, "lines in several pieces"},
        {{"a\\b", "\\", "c\\"}, "backslashes go in as they are, the last one too"},
        {{"x", big, "\\", big, "y\n"}, "pieces larger than the buffer among small ones"},
        {{std::string(5, '\\')}, "only backslashes"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("mowa.pho");
        DiskPhoOutput output;
        std::unique_ptr<PhoDraft> draft = output.startDraft();
        ASSERT_NE(draft, nullptr);
        // Pieces written in place and pieces made elsewhere, by turns.
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (i % 2 == 0)
                writeInPlace(*draft, c.pieces[i]);
            else
                draft->append(c.pieces[i]);
        }
        StringConsole console;
        console.write("before ");
        draft->print(console);
        EXPECT_EQ(draft->finish(), std::nullopt) << c.note;
        const std::string expected = fileOf(c.pieces);
        EXPECT_TRUE(console.text == "before " + expected) << c.note;
        EXPECT_TRUE(readAll("mowa.pho") == expected) << c.note;
        EXPECT_EQ(names(), std::vector<std::string>{"mowa.pho"}) << c.note;
    }
}

TEST_F(PhoDraftTest, DraftNeverFinishedLeavesNothingBehind) {
    { std::ofstream("mowa.pho") << "earlier"; }
    {
        DiskPhoOutput output;
        std::unique_ptr<PhoDraft> draft = output.startDraft();
        ASSERT_NE(draft, nullptr);
        draft->append(std::string(1 << 20, 'a'));
        StringConsole console;
        draft->print(console);
        // While it is written the file has no name, so even a run killed now leaves nothing behind.
        EXPECT_EQ(names(), std::vector<std::string>{"mowa.pho"});
    }
    EXPECT_EQ(readAll("mowa.pho"), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"mowa.pho"});
}

TEST_F(PhoDraftTest, FileThatCannotTakeTheTextKeepsTheWholeListing) {
    { std::ofstream("mowa.pho") << "earlier"; }
    // Files of this process may grow to 100 KB only: the draft's writes fail part way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 100 * 1000;
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    std::vector<std::string> pieces;
    for (int i = 0; i < 20000; ++i) pieces.push_back("a 70 0 " + std::to_string(200 + i % 50) + " \n");
    pieces.push_back("_ 50\n");
    std::optional<std::string> failure;
    StringConsole console;
    {
        DiskPhoOutput output;
        std::unique_ptr<PhoDraft> draft = output.startDraft();
        if (draft) {
            for (const std::string& piece : pieces) draft->append(piece);
            draft->print(console);
            failure = draft->finish();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(console.text == fileOf(pieces)) << "the listing lost text";
    EXPECT_EQ(failure, "mowa.pho: File too large");
    EXPECT_EQ(readAll("mowa.pho"), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"mowa.pho"});
}

TEST_F(PhoDraftTest, ADraftWithNoFileKeepsTheListingAndSaysWhy) {
    const std::string lines = "a 70 0 220 \n_ 50\n";
    struct Case {
        std::string phoFile;
        const char* reason;
    };
    std::filesystem::create_directory("taken.pho");
    const std::vector<Case> cases = {
        {"missing/mowa.pho", "missing/mowa.pho: No such file or directory"},
        {"taken.pho", "taken.pho: Is a directory"},
    };
    for (const Case& c : cases) {
        PhoFileSettings settings;
        settings.phoFile = c.phoFile;
        DiskPhoOutput output(settings);
        std::unique_ptr<PhoDraft> draft = output.startDraft();
        ASSERT_NE(draft, nullptr);
        writeInPlace(*draft, lines);
        StringConsole console;
        draft->print(console);
        EXPECT_EQ(console.text, "a 70 0 220 \n_ 50") << c.reason;
        EXPECT_EQ(draft->finish(), c.reason);
        EXPECT_EQ(names(), std::vector<std::string>{"taken.pho"}) << c.reason;
    }
}

TEST_F(PhoDraftTest, ConsoleWritesFromAFileAfterWhatItHolds) {
    const std::string bytes = std::string(200000, 'x') + "end";
    { std::ofstream("source") << bytes; }
    const int source = ::open("source", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    // A plain file takes the bytes inside the system; a file opened for appending cannot, and gets them
    // through the process.
    for (const int flags : {O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND}) {
        const int target = ::open("target", flags | O_CLOEXEC, 0644);
        ASSERT_GE(target, 0);
        {
            FdConsole console(target);
            console.write("head ");
            EXPECT_EQ(console.writeFromFile(source, 3, static_cast<std::int64_t>(bytes.size()) - 3), 0);
            console.write(" tail");
            console.flush();
            EXPECT_EQ(console.error(), 0);
        }
        ::close(target);
        EXPECT_TRUE(readAll("target") == "head " + bytes.substr(3) + " tail") << flags;
    }
    // Asking for more than the file holds is a failed read.
    StringConsole console;
    EXPECT_EQ(console.writeFromFile(source, 0, static_cast<std::int64_t>(bytes.size()) + 1), EIO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
        FdConsole devNull(null);
        EXPECT_EQ(devNull.writeFromFile(source, 0, static_cast<std::int64_t>(bytes.size()) + 1), EIO);
    }
    ::close(null);
    ::close(source);
}

}  // namespace
}  // namespace mowa
