// mowa run as a user runs it: the file mode, console sessions through a pipe and a terminal, the error
// paths, and the start of the player.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "process_support.h"

namespace mowa::testing {
namespace {

// Concatenates n copies of s; the loop tests n before decrementing it, so an n of zero or less
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string r;
    while (n-- > 0) r += s;
    return r;
}

// mowa isolated, with its folder of stand-in programs first on PATH.
class Mowa : public ::testing::Test, protected IsolatedMowa {
protected:
    // A player that speaks nothing stands in unless a test puts another there.
    Mowa() : IsolatedMowa(MOWA_PATH) { writeFile(root / "standins/phoplayer", "#!/bin/sh\n", true); }
    std::map<std::string, std::string> environment() const {
        return {{"PATH", path()}, {"RECORD_DIR", root.path()}};
    }
    // Puts the mowa binary in front as the program to run, runs it in the work folder with the
    // given standard input, and returns its status, standard output and standard error.
    Finished mowaWith(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), mowa());
        return run({arguments, input, work(), environment()});
    }
    // A stand-in player that appends one line to RECORD_DIR/players for every start.
    void recordingPlayer(const std::string& folder, const std::string& name) {
        // The name goes first in the line, so a test can tell which of two players ran; a start
        // from the folder named "beside" appends "beside database=pl1 vol=1.5 mowa.pho".
        writeFile(folder + "/phoplayer", "#!/bin/sh\necho \"" + name + " $*\" >> \"$RECORD_DIR/players\"\n",
                  true);
    }
};

// The text "Raz" after the last mark adds nothing, so both the listing on standard output and
// mowa.pho equal the phonemes of "Ala ma kota." alone.
TEST_F(Mowa, FileModeListsAndWritesTheSameBytesAndPrintsNothingElse) {
    writeFile(work("ala.txt"), "Ala ma kota. Raz");
    Finished f = mowaWith({"ala.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, alaMaKota);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);
}

// The bundled example: the listing and the phoneme file are the golden bytes, line for line.
TEST_F(Mowa, BundledExampleMatchesItsGoldenPhonemes) {
    const std::string golden = readFile(MOWA_TEST_DATA "/golden/przyklad.pho");
    // Stops the test if the golden file could not be read, so empty output is never compared
    // against an empty expectation.
    ASSERT_FALSE(golden.empty());
    Finished f = mowaWith({MOWA_TEST_DATA "/../examples/przyklad.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(f.out, golden);
    EXPECT_EQ(readFile(work("mowa.pho")), golden);
}

// A text with no mark still exits 0; mowa.pho keeps its earlier content, which shows that nothing
// was written.
TEST_F(Mowa, FileWithoutMarkGivesTheMessageAndLeavesThePhonemeFileAlone) {
    writeFile(work("none.txt"), "Ala ma kota");
    writeFile(work("mowa.pho"), "earlier");
    Finished f = mowaWith({"none.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, noMark);
    EXPECT_EQ(readFile(work("mowa.pho")), "earlier");
}

// Equal output for both files means the CR before the LF is not read as a character of its own.
TEST_F(Mowa, CrLfIsOneLineEndAndByteFFEndsTheText) {
    writeFile(work("crlf.txt"), "Ala ma kota.\r\nTak.");
    writeFile(work("lf.txt"), "Ala ma kota.\nTak.");
    const Finished lf = mowaWith({"lf.txt"});
    EXPECT_EQ(mowaWith({"crlf.txt"}).out, lf.out);
    EXPECT_TRUE(lf.out.starts_with(alaMaKota + "\n")) << lf.out;
    // Nothing after a byte 0xFF is read, from a file or from standard input.
    for (const std::string& text :
         {std::string("Ala ma kota.\xFFTak."), std::string("Ala ma kota.\r\xFF\nTak.")}) {
        // In the second text 0xFF sits between CR and LF, so reading stops before that line end is
        // complete.
        writeFile(work("ff.txt"), text);
        EXPECT_EQ(mowaWith({"ff.txt"}).out, alaMaKota);
        // The argument "-" makes mowa read the same bytes from standard input.
        EXPECT_EQ(mowaWith({"-"}, text).out, alaMaKota);
    }
    // With 0xFF first nothing is read at all, so no mark is found.
    writeFile(work("ff.txt"), "\xFFTak.");
    EXPECT_EQ(mowaWith({"ff.txt"}).out, noMark);
}

// A missing file and a folder both fail before any conversion: status 1, nothing on standard
// output, a message with the argument and the system's error text, and mowa.pho unchanged.
TEST_F(Mowa, FileThatCannotBeReadIsReportedAndNothingRuns) {
    writeFile(work("mowa.pho"), "earlier");
    std::filesystem::create_directory(work("folder"));
    recordingPlayer(root / "standins", "path");
    struct Case {
        std::string argument, message;
    };
    for (const Case& c : {Case{"missing.txt", "mowa: cannot read missing.txt: No such file or directory\n"},
                          Case{"folder", "mowa: cannot read folder: Is a directory\n"}}) {
        Finished f = mowaWith({c.argument});
        EXPECT_EQ(f.status, 1) << c.argument;
        EXPECT_EQ(f.out, "") << c.argument;
        EXPECT_EQ(f.err, c.message);
        EXPECT_EQ(readFile(work("mowa.pho")), "earlier");
    }
    // A recording player was installed, so the absence of the players file shows that no player
    // started.
    EXPECT_FALSE(exists(root / "players"));
}

TEST_F(Mowa, PhonemeFileThatCannotBeWrittenIsReportedAndNoPlayerSpeaks) {
    recordingPlayer(root / "standins", "path");
    std::filesystem::create_directory(work("mowa.pho"));  // rename cannot replace a folder
    writeFile(work("ala.txt"), "Ala ma kota.");
    // The listing is printed before the write fails, so standard output still holds the phonemes.
    Finished failed = mowaWith({"ala.txt"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, alaMaKota);
    EXPECT_EQ(failed.err, "mowa: cannot write mowa.pho: Is a directory\n");

    // A good run afterwards starts exactly one player: the failed run started none.
    std::filesystem::remove(work("mowa.pho"));
    EXPECT_EQ(mowaWith({"ala.txt"}).status, 0);
    // mowa does not wait for its player, so the test polls for the line instead of reading the
    // file at once.
    ASSERT_TRUE(waitForLines(root / "players", 1));
    EXPECT_EQ(readFile(root / "players"), "path database=pl1 vol=1.5 mowa.pho\n");
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ala.txt", "mowa.pho"}));
}

// Help and version both exit 0; the help run must not convert anything, which is checked by
// mowa.pho not being created.
TEST_F(Mowa, HelpAndVersion) {
    for (const char* flag : {"-h", "--help"}) {
        Finished f = mowaWith({flag});
        EXPECT_EQ(f.status, 0);
        EXPECT_TRUE(f.out.starts_with("Usage: mowa [OPTION]... [FILE]\n")) << f.out;
        EXPECT_FALSE(exists(work("mowa.pho")));
    }
    Finished v = mowaWith({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.starts_with("mowa ")) << v.out;
}

struct SessionCase {
    std::string typed;
    std::string shown;
    const char* note;
};

TEST_F(Mowa, MenuSessionsThroughAPipe) {
    const std::vector<SessionCase> cases = {
        {"b\n", menu, "b leaves"},
        {"B", menu, "B leaves"},
        {"", menu, "the end of input at the menu leaves"},
        {"x\nb\n", repeat(menu, 2), "an unknown choice shows the menu again"},
        {"xy\nb\n", repeat(menu, 3), "once for every unknown byte"},
        {"\n   \n\t\nb\n", menu, "blank lines show nothing new"},
        {"a\nAla ma kota.\n", menu + prompts + alaMaKota + menu, "A converts the typed text"},
        {"A\nAla ma kota.", menu + prompts + noMark + menu,
         "the last byte read is dropped even when it is a mark"},
        {"ab\nTak.\n", menu + prompts + "t 50 0 216 \na 70 0 214 \nk 50 0 212 \n_ 50\n_ 50" + menu,
         "'ab': the b is dropped as the first byte of the text, the line end after it is the first"},
        {"a\n", menu + prompts + noMark + menu, "an empty text"},
    };
    // No arguments start the menu, which reads the typed bytes from the pipe.
    for (const SessionCase& c : cases) {
        Finished f = mowaWith({}, c.typed);
        EXPECT_EQ(f.status, 0) << c.note;
        EXPECT_EQ(f.out, c.shown) << c.note;
        EXPECT_EQ(f.err, "") << c.note;
    }
    // Each case runs in the same work folder, and the empty-text cases write nothing, so the file
    // left behind comes from the "ab\nTak.\n" case.
    EXPECT_EQ(readFile(work("mowa.pho")), "t 50 0 216 \na 70 0 214 \nk 50 0 212 \n_ 50\n_ 50");
}

// At the menu a failed write does not end the session: the menu is shown again after the listing,
// and only the exit status turns to 1.
TEST_F(Mowa, MenuReportsAPhonemeFileThatCannotBeWrittenAndGoesOn) {
    std::filesystem::create_directory(work("mowa.pho"));
    Finished f = mowaWith({}, "a\nTak.\n");
    EXPECT_EQ(f.status, 1);
    EXPECT_TRUE(f.out.ends_with("_ 50" + menu)) << f.out;
    EXPECT_EQ(f.err, "mowa: cannot write mowa.pho: Is a directory\n");
}

TEST_F(Mowa, PlayerStartsWithItsArgumentsInItsOwnSessionAndMowaDoesNotWait) {
    // The script takes its session id from the sixth field of /proc/$$/stat and writes what it saw
    // to a temporary file that it renames into place, so the test never reads a half-written
    // record; it then blocks until a release file appears before it touches done.
    writeFile(root / "standins/phoplayer",
              "#!/bin/bash\n"
              "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
              "{ echo \"args=$*\"; echo \"cwd=$(pwd)\"; echo \"stdin=$(readlink /proc/$$/fd/0)\";\n"
              "  echo \"own session=$([ \"$sid\" = $$ ] && echo yes)\"; } > \"$RECORD_DIR/record.tmp\"\n"
              "mv \"$RECORD_DIR/record.tmp\" \"$RECORD_DIR/record\"\n"
              "while [ ! -e \"$RECORD_DIR/release\" ]; do sleep 0.05; done\n"
              "touch \"$RECORD_DIR/done\"\n",
              true);
    writeFile(work("ala.txt"), "Ala ma kota.");
    Finished f = mowaWith({"ala.txt"});
    EXPECT_EQ(f.status, 0);
    ASSERT_TRUE(waitForFile(root / "record"));
    // The player is blocked on the release file, so done cannot exist yet; mowa having already
    // returned shows it did not wait.
    EXPECT_FALSE(exists(root / "done")) << "mowa returned while its player still runs";
    // The last character of work() is cut here so the expected text matches what pwd prints.
    EXPECT_EQ(readFile(root / "record"),
              "args=database=pl1 vol=1.5 mowa.pho\ncwd=" + work().substr(0, work().size() - 1) +
                  "\nstdin=/dev/null\nown session=yes\n");
    writeFile(root / "release", "");
    EXPECT_TRUE(waitForFile(root / "done"));
}

// A phoplayer in the bin folder beside mowa wins over the one first on PATH.
TEST_F(Mowa, PlayerBesideMowaComesBeforeThePlayerOnPath) {
    recordingPlayer(root / "standins", "path");
    recordingPlayer(root / "bin", "beside");
    writeFile(work("ala.txt"), "Ala ma kota.");
    EXPECT_EQ(mowaWith({"ala.txt"}).status, 0);
    ASSERT_TRUE(waitForLines(root / "players", 1));
    EXPECT_EQ(readFile(root / "players"), "beside database=pl1 vol=1.5 mowa.pho\n");
}

// With no phoplayer anywhere, the text is still listed and written to mowa.pho; the missing player
// is reported afterwards and the run exits with status 1.
TEST_F(Mowa, MissingPlayerIsSaidAndTheRunFails) {
    std::filesystem::remove(root / "standins/phoplayer");
    writeFile(work("ala.txt"), "Ala ma kota.");
    const std::string said = "mowa: the player phoplayer is not installed (not beside mowa, not on PATH)\n";
    const Finished f = mowaWith({"ala.txt"});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.out, alaMaKota);
    EXPECT_EQ(f.err, said);
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);
    // At the menu the session goes on, and ends with status 1.
    std::filesystem::remove(work("mowa.pho"));
    const Finished menuSession = mowaWith({}, "a\nAla ma kota.\n");
    EXPECT_EQ(menuSession.status, 1);
    EXPECT_EQ(menuSession.out, menu + prompts + alaMaKota + menu);
    EXPECT_EQ(menuSession.err, said);
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);
}

// A console session on a pseudo-terminal: what a user at a Linux terminal meets.
class TerminalSession {
public:
    // forkpty gives the child the pseudo-terminal as its controlling terminal and standard
    // streams. The child changes to cwd, may set SIGCHLD to ignored, which exec keeps, and adds
    // env to its inherited environment; exit codes 126 and 127 tell a failed chdir from a failed
    // exec.
    TerminalSession(const std::string& program, const std::string& cwd,
                    const std::map<std::string, std::string>& env, bool childSignalIgnored = false) {
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            if (childSignalIgnored) ::signal(SIGCHLD, SIG_IGN);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), nullptr);
            ::_exit(127);
        }
    }
    // A session not ended through end() is killed and reaped, so its process does not outlive the
    // test.
    ~TerminalSession() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
    }
    void type(const std::string& keys) {
        // A failed ASSERT here returns only from type; the calling test goes on.
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), (ssize_t)keys.size());
    }
    // Reads the screen until `text` has appeared `times` times in all; false after 20 s.
    bool waitFor(const std::string& text, int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Occurrences are counted again over the whole screen on every pass; the search moves
            // on by one byte, so overlapping matches count too.
            int seen = 0;
            for (std::size_t at = screen_.find(text); at != std::string::npos;
                 at = screen_.find(text, at + 1))
                ++seen;
            if (seen >= times) return true;
            readScreen();
        }
        return false;
    }
    // The terminal's suspend character as the program has set it; waits up to 20 s for `expected`.
    bool suspendCharacterBecomes(cc_t expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            termios t{};
            // Settings are read through the master side, which shows the terminal modes the
            // program set on its own side.
            if (::tcgetattr(master_, &t) == 0 && t.c_cc[VSUSP] == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Polls for the child's exit while draining output, so a program blocked writing to the
    // terminal can still finish. Returns the exit code, 128 plus the signal number for a killed
    // child, or -1 after 20 s.
    int end() {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            readScreen();  // keeps the terminal drained while waiting
            if (std::chrono::steady_clock::now() > deadline) return -1;
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid() const { return pid_; }
    const std::string& screen() const { return screen_; }

private:
    // Waits at most 50 ms for output and takes up to 4096 bytes per call, so callers loop.
    void readScreen() {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string screen_;
};

// The children of a process still present, zombies included.
int childrenOf(pid_t parent) {
    int children = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string stat = readFile(entry.path() / "stat");
        // A command name in stat may hold spaces or parentheses, so parsing starts after the last
        // ')', where the state and the parent pid follow.
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) ++children;
    }
    return children;
}

TEST_F(Mowa, TerminalSessionWithTwoConversionsEndedByCtrlZAndCtrlD) {
    recordingPlayer(root / "standins", "path");
    TerminalSession session(mowa(), work(), environment());
    ASSERT_TRUE(session.waitFor("Choice A"));
    session.type("a\n");
    ASSERT_TRUE(session.waitFor("potem ENTER"));
    // While text is typed mowa disables the suspend character, so Ctrl+Z (0x1A) reaches it as an
    // ordinary byte.
    ASSERT_TRUE(session.suspendCharacterBecomes(_POSIX_VDISABLE))
        << "Ctrl+Z is a character while text is typed";
    session.type("Ala ma kota.\n");
    // Ctrl+Z followed by a line end ends the typed text, and the menu comes back.
    session.type("\x1a\n");
    ASSERT_TRUE(session.waitFor("Choice A", 2)) << session.screen();
    // 0x1A is expected back as the suspend character once the menu is shown again.
    EXPECT_TRUE(session.suspendCharacterBecomes(0x1A)) << "the terminal is restored after the text";
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);

    session.type("A\n");
    ASSERT_TRUE(session.waitFor("potem ENTER", 2));
    session.type("Tak.\n");
    session.type("\x04");  // Ctrl+D at the start of a line
    ASSERT_TRUE(session.waitFor("Choice A", 3)) << session.screen();
    // The file now holds only the second conversion.
    EXPECT_EQ(readFile(work("mowa.pho")), "t 50 0 218 \na 70 0 216 \nk 50 0 214 \n_ 50\n_ 50");

    // Both players have ended, and none of them lingers as a zombie.
    ASSERT_TRUE(waitForLines(root / "players", 2));
    // Players finish on their own time, so the test polls for up to about 10 s until mowa has
    // reaped them all.
    for (int i = 0; i < 1000 && childrenOf(session.pid()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(childrenOf(session.pid()), 0);

    session.type("b\n");
    EXPECT_EQ(session.end(), 0);
}

// Whether the process ignores SIGCHLD, from what the system says of it.
bool ignoresChildSignal(pid_t pid) {
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("SigIgn:\t");
    if (at == std::string::npos) return false;
    // SigIgn is a hexadecimal mask in which bit n-1 stands for signal n; the 16 hexadecimal digits
    // after the tab are parsed.
    return (std::stoull(status.substr(at + 8, 16), nullptr, 16) >> (SIGCHLD - 1)) & 1;
}

TEST_F(Mowa, ChildSignalIsLeftAtItsDefaultWhateverMowaWasStartedWith) {
    // Started with SIGCHLD ignored, mowa still learns how the player that makes its sound file ended.
    writeFile(root / "standins/phoplayer", "#!/bin/sh\necho 'phoplayer: no voice' >&2\nexit 1\n", true);
    writeFile(work("ala.txt"), "Ala ma kota.");
    // perl sets SIGCHLD to ignored and then execs mowa, which starts with that setting; the
    // player's failure must still give status 1 and its message must pass through.
    const Finished failed = run({{"/usr/bin/perl", "-e", "$SIG{CHLD} = 'IGNORE'; exec @ARGV or exit 126",
                                  mowa(), "-q", "-w", "o.wav", "ala.txt"},
                                 "",
                                 work(),
                                 environment()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "phoplayer: no voice\n");

    // A menu session started so: SIGCHLD is back at its default from the start, and stays there after a
    // player has been started; no finished player lingers as a zombie.
    recordingPlayer(root / "standins", "path");
    // The last argument makes the child ignore SIGCHLD before exec, so mowa starts as it did under
    // perl.
    TerminalSession session(mowa(), work(), environment(), true);
    ASSERT_TRUE(session.waitFor("Choice A"));
    EXPECT_FALSE(ignoresChildSignal(session.pid()));
    session.type("a\nAla ma kota.\n\x04");
    ASSERT_TRUE(session.waitFor("Choice A", 2)) << session.screen();
    ASSERT_TRUE(waitForLines(root / "players", 1));
    EXPECT_FALSE(ignoresChildSignal(session.pid()));
    for (int i = 0; i < 1000 && childrenOf(session.pid()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(childrenOf(session.pid()), 0);
    session.type("b\n");
    EXPECT_EQ(session.end(), 0);
}

TEST_F(Mowa, CtrlCWhileTypingRestoresTheTerminal) {
    TerminalSession session(mowa(), work(), environment());
    ASSERT_TRUE(session.waitFor("Choice A"));
    session.type("a\n");
    ASSERT_TRUE(session.suspendCharacterBecomes(_POSIX_VDISABLE));
    // Typing 0x03 raises SIGINT in mowa, so end() returns 128 plus SIGINT. The terminal settings
    // outlive the process, so the check after it sees what mowa left behind.
    session.type("Ala\x03");
    EXPECT_EQ(session.end(), 128 + SIGINT);
    EXPECT_TRUE(session.suspendCharacterBecomes(0x1A));
}

}  // namespace
}  // namespace mowa::testing
