// Faults found by trying to break the built mowa: descriptors that come closed, memory that runs out,
// listing readers that leave, file size limits, players that race for the phoneme file, pipelines that
// would wait for the speech, signals that come while a named temporary file exists or while the sound
// file is made, device nodes and FIFOs named as outputs, and folder names that go through a link.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process_support.h"

namespace mowa::testing {
namespace {

class Faults : public ::testing::Test, protected IsolatedMowa {
protected:
    Faults() : IsolatedMowa(MOWA_PATH) {}
    std::map<std::string, std::string> environment() const {
        return {{"PATH", path()}, {"RECORD_DIR", root.path()}};
    }
    // `script` run by bash in the working folder, with "$M" naming mowa.
    Finished shell(const std::string& script, int timeoutSeconds = 60) {
        std::map<std::string, std::string> env = environment();
        env["M"] = mowa();
        return run({{"/bin/bash", "-c", script}, "", work(), env, timeoutSeconds});
    }
    // The phoneme text mowa writes for `text`, from a plain run.
    std::string phonemesOf(const std::string& text) {
        writeFile(root / "reference.txt", text);
        const Finished f =
            run({{mowa(), "-q", "--no-play", "-o", root / "reference.pho", root / "reference.txt"},
                 "",
                 work(),
                 environment()});
        EXPECT_EQ(f.status, 0);
        return readFile(root / "reference.pho");
    }
    // Whether a test can build a /dev of its own: it needs root and mount namespaces.
    bool ownDevPossible() {
        return ::geteuid() == 0 &&
               shell("unshare -m --propagation private mount -t tmpfs probe /mnt").status == 0;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(work()))
            found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }
};

std::string sentences(std::size_t bytes, const std::string& sentence = "Dzik idzie w las, a kot ma Ale. ") {
    std::string text;
    while (text.size() < bytes) text += sentence;
    return text;
}

TEST_F(Faults, ClosedStandardDescriptorsNeverReceiveThePhonemeFile) {
    const std::string text = "Dzik idzie. Ala ma kota.";  // the first sentence writes a console line
    const std::string expected = phonemesOf(text);
    writeFile(work("d.txt"), text);
    for (const char* closing : {">&-", "<&- >&- 2>&-", "2>&-"}) {
        std::filesystem::remove(work("mowa.pho"));
        const Finished f = shell(std::string("\"$M\" --no-play d.txt ") + closing);
        EXPECT_EQ(f.status, 0) << closing;
        EXPECT_EQ(readFile(work("mowa.pho")), expected) << closing;
    }
}

TEST_F(Faults, MemoryThatRunsOutIsSaidAndKeepsTheEarlierFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    // Short sentences, then one long sentence: more than 40 MB of address space are needed for it.
    std::string text = sentences(300'000);
    text += sentences(24'000'000, "chrz\xB9szcz brzmi w trzcinie, ") + ".";
    writeFile(work("big.txt"), text);
    writeFile(work("mowa.pho"), "earlier");
    const Finished f = shell("ulimit -v 40000; exec \"$M\" big.txt > /dev/null");
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "mowa: not enough memory to convert big.txt\n");
    EXPECT_EQ(readFile(work("mowa.pho")), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"big.txt", "mowa.pho"}));
}

TEST_F(Faults, ListingReaderThatLeavesOnlyEndsTheListing) {
    writeFile(root / "standins/phoplayer", "#!/bin/sh\necho \"$*\" >> \"$RECORD_DIR/players\"\n", true);
    const std::string text = sentences(200'000);  // about two megabytes of listing
    const std::string expected = phonemesOf(text);
    writeFile(work("c.txt"), text);
    const Finished f = shell("\"$M\" c.txt | head -c 10 > /dev/null; echo \"${PIPESTATUS[0]}\"");
    EXPECT_EQ(f.out, "0\n");
    EXPECT_EQ(f.err, "");
    EXPECT_TRUE(readFile(work("mowa.pho")) == expected);
    EXPECT_TRUE(waitForLines(root / "players", 1)) << "the player was started";
}

TEST_F(Faults, OutputsThatCannotBeWrittenAreSaidOnce) {
    writeFile(work("c.txt"), sentences(200'000));
    writeFile(work("mowa.pho"), "earlier");
    struct Case {
        std::string script, err;
        int status;
    };
    const std::vector<Case> cases = {
        {"\"$M\" --help > /dev/full", "mowa: cannot write to standard output: No space left on device\n", 1},
        {"\"$M\" --version > /dev/full", "mowa: cannot write to standard output: No space left on device\n",
         1},
        // A file size limit reaches the phoneme file's own error instead of ending mowa with no word.
        {"ulimit -f 100; \"$M\" --no-play c.txt > /dev/null", "mowa: cannot write mowa.pho: File too large\n",
         1},
    };
    for (const Case& c : cases) {
        const Finished f = shell(c.script);
        EXPECT_EQ(f.status, c.status) << c.script;
        EXPECT_EQ(f.err, c.err) << c.script;
    }
    EXPECT_EQ(readFile(work("mowa.pho")), "earlier");
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "mowa.pho"}));
}

TEST_F(Faults, EveryPlayerSpeaksTheTextOfItsOwnRun) {
    // A player that takes its time before it reads the text handed to it, as one waiting for its turn.
    writeFile(root / "standins/phoplayer", "#!/bin/sh\nsleep 0.5\ncat <&3 > \"$RECORD_DIR/spoken.$$\"\n",
              true);
    const std::vector<std::string> texts = {"Ala ma kota.", "Tak.", "Czy to nie proste?", "Dom!", "Las."};
    std::set<std::string> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        writeFile(work("t" + std::to_string(i) + ".txt"), texts[i]);
        expected.insert(phonemesOf(texts[i]));
    }
    // Three runs started together, then two back to back, all in one folder.
    const Finished f =
        shell("for i in 0 1 2; do \"$M\" -q t$i.txt & done; wait; \"$M\" -q t3.txt && \"$M\" -q t4.txt");
    EXPECT_EQ(f.status, 0);
    std::set<std::string> spoken;
    for (int waited = 0; waited < 100 && spoken.size() < texts.size(); ++waited) {
        spoken.clear();
        for (const auto& entry : std::filesystem::directory_iterator(root.path()))
            if (entry.path().filename().string().starts_with("spoken."))
                spoken.insert(readFile(entry.path()));
        if (spoken.size() < texts.size() || spoken.contains("")) {
            spoken.clear();
            usleep(100'000);
        }
    }
    EXPECT_EQ(spoken, expected);
}

TEST_F(Faults, PlayerDoesNotHoldAPipelineOpen) {
    // The player notes where its standard output and error go.
    writeFile(root / "standins/phoplayer",
              "#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\nerr=$(readlink /proc/$$/fd/2)\n"
              "echo \"$out\n$err\" > \"$RECORD_DIR/fds.tmp\"\n"
              "mv \"$RECORD_DIR/fds.tmp\" \"$RECORD_DIR/fds\"\n",
              true);
    writeFile(work("ala.txt"), "Ala ma kota.");
    struct Case {
        std::string script, fds;
    };
    const std::vector<Case> cases = {
        {"\"$M\" ala.txt | cat > /dev/null", "/dev/null\n/dev/null\n"},  // errors to the test's pipe
        {"\"$M\" ala.txt > out.txt 2> err.txt", "/dev/null\n" + work("err.txt") + "\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(root / "fds");
        EXPECT_EQ(shell(c.script).status, 0) << c.script;
        ASSERT_TRUE(waitForFile(root / "fds")) << c.script;
        EXPECT_EQ(readFile(root / "fds"), c.fds) << c.script;
    }
}

TEST_F(Faults, SignalDuringARunRemovesTheNamedTemporaryFile) {
    // Without /proc, mowa cannot write its phoneme file unnamed and names it until it is whole.
    if (shell("unshare -m --propagation private true").status != 0)
        GTEST_SKIP() << "no mount namespaces here";
    writeFile(work("big.txt"), sentences(60'000'000));
    writeFile(work("mowa.pho"), "earlier");
    for (const char* signal : {"INT", "TERM"}) {
        // Job control, so the run in the background is not started with interrupts ignored.
        const Finished f = shell(
            std::string(
                "set -m\nunshare -m --propagation private sh -c "
                "'mount -t tmpfs hidden /proc && exec \"$M\" big.txt > /dev/null' &\n"
                "pid=$!\n"
                "for _ in $(seq 500); do ls .mowa.pho.*.tmp > /dev/null 2>&1 && break; sleep 0.01; done\n"
                "ls .mowa.pho.*.tmp > /dev/null 2>&1 || echo 'no temporary file seen'\n"
                "kill -") +
            signal + " $pid; wait $pid; echo $?");
        EXPECT_EQ(f.out, std::to_string(128 + (std::string(signal) == "INT" ? 2 : 15)) + "\n") << signal;
        EXPECT_EQ(names(), (std::vector<std::string>{"big.txt", "mowa.pho"})) << signal;
        EXPECT_EQ(readFile(work("mowa.pho")), "earlier") << signal;
    }
}

TEST_F(Faults, DevicesFifosAndDescriptorsNamedAsOutputsAreWrittenIntoNeverReplaced) {
    if (!ownDevPossible()) GTEST_SKIP() << "needs root and mount namespaces";
    writeFile(work("a.txt"), "Ala ma kota.");
    // The sound file is the phoneme text here; the speaking player only notes that it was started.
    writeFile(root / "standins/phoplayer",
              "#!/bin/sh\ncase $1 in --wav) cat <&3 > \"$2\" ;; *) echo \"$*\" >> \"$RECORD_DIR/players\" ;; "
              "esac\n",
              true);
    // Each case runs with a /dev of its own (a fresh tmpfs in a mount namespace), never the machine's.
    const std::string ownDev =
        "set -e; mount -t tmpfs mowa-dev /dev; mknod -m 666 /dev/null c 1 3; mknod -m 660 /dev/disk b 7 200; "
        "ln -s /proc/self/fd /dev/fd; ln -s /proc/self/fd/1 /dev/stdout; mkfifo p.pho; set +e\n";
    struct Case {
        std::string script, out, err;
    };
    const std::string kinds = "stat -c %F /dev/null /dev/disk /dev/stdout p.pho";
    const std::string untouched = "character special file\nblock special file\nsymbolic link\nfifo\n";
    const std::vector<Case> cases = {
        {"\"$M\" -q --no-play -o /dev/null a.txt; echo $?", "0\n", ""},
        {"\"$M\" -q --no-play -o /dev/stdout a.txt; echo \" $?\"", alaMaKota + " 0\n", ""},
        // Standard output a file: the text goes into it, not into a file put in the place of the link.
        {"\"$M\" -q --no-play -o /dev/stdout a.txt > out.pho; echo $?; cat out.pho; echo",
         "0\n" + alaMaKota + "\n", ""},
        // Standard output is meant also where /dev has no name for it: none is made there.
        {"rm /dev/stdout; \"$M\" -q --no-play -o /dev/stdout a.txt; echo \" $?\"; ln -s /proc/self/fd/1 "
         "/dev/stdout",
         alaMaKota + " 0\n", ""},
        // The listing first, then the phoneme text, both on standard output.
        {"\"$M\" --no-play -o /dev/fd/1 a.txt; echo \" $?\"", alaMaKota + alaMaKota + " 0\n", ""},
        // A FIFO takes the text as `cat > p.pho` gives it; a reader still waiting after mowa ends is sent
        // away, so a FIFO replaced by a file cannot hold the test up.
        {"cat p.pho > got & c=$!; \"$M\" -q --no-play -o p.pho a.txt; echo $?; [ -p p.pho ] && wait $c || "
         "kill $c; cat got; echo",
         "0\n" + alaMaKota + "\n", ""},
        // No player is started on a phoneme file that cannot be read back by its name; one line says so.
        {"\"$M\" -q -o /dev/null a.txt; echo $?; cat \"$RECORD_DIR/players\" 2>/dev/null", "0\n",
         "mowa: nothing is spoken: /dev/null is a device, a FIFO or a descriptor, not a file the player can "
         "read\n"},
        // The sound file as standard output, and as a descriptor the player is not otherwise given.
        {"\"$M\" -q -w /dev/stdout a.txt; echo \" $?\"", alaMaKota + " 0\n", ""},
        {"\"$M\" -q -w /dev/fd/5 a.txt 5> x.wav; echo $?; cat x.wav; echo", "0\n" + alaMaKota + "\n", ""},
        // A block device is neither written nor replaced.
        {"\"$M\" -q --no-play -o /dev/disk a.txt; echo $?", "1\n",
         "mowa: cannot write /dev/disk: it is a block device\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(work("got"));
        std::filesystem::remove(work("out.pho"));
        std::filesystem::remove(work("x.wav"));
        std::filesystem::remove(work("p.pho"));
        std::filesystem::remove(root / "players");
        const Finished f =
            shell("unshare -m --propagation private sh -c '" + ownDev + c.script + "; " + kinds + "'", 30);
        EXPECT_EQ(f.status, 0) << c.script;
        EXPECT_EQ(f.out, c.out + untouched) << c.script;
        EXPECT_EQ(f.err, c.err) << c.script;
    }
}

TEST_F(Faults, SignalThatEndsAWavRunEndsItsPlayerAndNoSoundFileAppears) {
    // A player that makes the sound file under a name of its own, waits to be released, and puts it in
    // place; a stop signal makes it remove that file and end.
    writeFile(
        root / "standins/phoplayer",
        "#!/bin/sh\ntmp=\"$(dirname \"$2\")/.part.$$\"\n"
        "trap 'rm -f \"$tmp\"; exit 143' TERM INT HUP\n"
        ": > \"$tmp\"\necho $$ > \"$RECORD_DIR/pid.tmp\"; mv \"$RECORD_DIR/pid.tmp\" \"$RECORD_DIR/pid\"\n"
        "while [ ! -e \"$RECORD_DIR/release\" ] && [ -d \"$RECORD_DIR\" ]; do sleep 0.02; done\n"
        "cat <&3 > \"$tmp\" && mv \"$tmp\" \"$2\"\n",
        true);
    writeFile(work("a.txt"), "Ala ma kota.");
    for (const std::string signal : {"TERM", "INT", "HUP"}) {
        std::filesystem::remove(root / "pid");
        std::filesystem::remove(root / "release");
        // Job control, so the run in the background is not started with interrupts ignored.
        const Finished f = shell(
            "set -m\n\"$M\" -q -w o.wav a.txt &\npid=$!\n"
            "for _ in $(seq 2000); do [ -e \"$RECORD_DIR/pid\" ] && break; sleep 0.01; done\n"
            "kill -" +
            signal +
            " $pid; wait $pid; echo $?\n"
            "state=$(cut -d' ' -f3 /proc/$(cat \"$RECORD_DIR/pid\")/stat 2>/dev/null)\n"
            "[ -n \"$state\" ] && [ \"$state\" != Z ] && echo 'the player goes on'\n"
            "touch \"$RECORD_DIR/release\"\n");
        const int expected = 128 + (signal == "TERM" ? 15 : signal == "INT" ? 2 : 1);
        EXPECT_EQ(f.out, std::to_string(expected) + "\n") << signal;
        EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "mowa.pho"})) << signal;
    }
}

TEST_F(Faults, PlayerGetsOnlyTheDescriptorsHandedToIt) {
    // The player notes which of the descriptors 3, 4 and 7 it has; the speaking one then closes 4 (it has
    // its place) and waits to be released, as a player speaking a long text would.
    writeFile(root / "standins/phoplayer",
              "#!/bin/sh\nfor n in 3 4 7; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; done > "
              "\"$RECORD_DIR/fds.tmp\"\nmv \"$RECORD_DIR/fds.tmp\" \"$RECORD_DIR/fds\"\n"
              "case $1 in --wav) cat <&3 > \"$2\"; exit ;; esac\nexec 4>&-\n"
              "while [ ! -e \"$RECORD_DIR/release\" ] && [ -d \"$RECORD_DIR\" ]; do sleep 0.02; done\ntouch "
              "\"$RECORD_DIR/done\"\n",
              true);
    writeFile(work("a.txt"), "Ala ma kota.");
    struct Case {
        std::string script, fds;
    };
    const std::vector<Case> cases = {
        // The pipeline ends when mowa does, while the player still speaks.
        {"\"$M\" a.txt 7>&1 | cat > /dev/null", "3 4 "},
        {"\"$M\" -q -w o.wav a.txt 4>&1 7>&1 | cat > /dev/null", "3 "},
    };
    for (const Case& c : cases) {
        for (const char* file : {"fds", "release", "done"}) std::filesystem::remove(root / file);
        const Finished f = shell(c.script, 20);
        EXPECT_EQ(f.status, 0) << c.script;
        ASSERT_TRUE(waitForFile(root / "fds")) << c.script;
        EXPECT_EQ(readFile(root / "fds"), c.fds) << c.script;
        EXPECT_FALSE(exists(root / "done")) << c.script << ": the pipeline waited for the speech";
        writeFile(root / "release", "");
    }
    EXPECT_TRUE(waitForFile(root / "done"));
    EXPECT_EQ(readFile(work("o.wav")), alaMaKota);
}

TEST_F(Faults, PhonemeFileGoesWhereTheFileSystemResolvesItsFolder) {
    writeFile(root / "standins/phoplayer", "#!/bin/sh\necho \"$*\" >> \"$RECORD_DIR/players\"\n", true);
    writeFile(work("a.txt"), "Ala ma kota.");
    std::filesystem::create_directories(work("real/sub"));
    std::filesystem::create_directory_symlink("real/sub", work("link"));
    // link/.. is real, not the working folder as the name read as text would have it. Without /proc the
    // temporary file has a name, and it is made there too (not under the sanitizers, which need /proc
    // up to the end of the program).
    std::vector<std::string> runs = {"\"$M\" -q -o link/../x.pho a.txt"};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (shell("unshare -m --propagation private true").status == 0)
        runs.push_back(
            "unshare -m --propagation private sh -c 'mount -t tmpfs hidden /proc && "
            "exec \"$M\" -q -o link/../x.pho a.txt'");
#endif
    for (const std::string& script : runs) {
        std::filesystem::remove(work("real/x.pho"));
        std::filesystem::remove(root / "players");
        const Finished f = shell(script);
        EXPECT_EQ(f.status, 0) << script;
        EXPECT_EQ(f.err, "") << script;
        EXPECT_EQ(readFile(work("real/x.pho")), alaMaKota) << script;
        EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "link", "real"})) << script;
        std::vector<std::string> inReal;
        for (const auto& entry : std::filesystem::directory_iterator(work("real")))
            inReal.push_back(entry.path().filename());
        std::sort(inReal.begin(), inReal.end());
        EXPECT_EQ(inReal, (std::vector<std::string>{"sub", "x.pho"})) << script;
        ASSERT_TRUE(waitForLines(root / "players", 1)) << script;
        EXPECT_EQ(readFile(root / "players"), "database=pl1 vol=1.5 link/../x.pho\n") << script;
    }
}

}  // namespace
}  // namespace mowa::testing
