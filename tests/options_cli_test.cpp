// The options of the built mowa, used as a script or a person at a shell uses them: standard input as
// the text, a quiet run, the phoneme file elsewhere, no player, the sound to a file, stopping the
// speech, and every usage error.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process_support.h"

namespace mowa::testing {
namespace {

class MowaOptions : public ::testing::Test, protected IsolatedMowa {
protected:
    // The constructor writes a phoplayer script under root that appends all its arguments as one
    // line to the players file in the folder named by RECORD_DIR, so each test can read back which
    // player starts happened and with what arguments.
    MowaOptions() : IsolatedMowa(MOWA_PATH) {
        // A stand-in player that notes its arguments, one line per start.
        writeFile(root / "standins/phoplayer", "#!/bin/sh\necho \"$*\" >> \"$RECORD_DIR/players\"\n", true);
    }
    // RECORD_DIR tells the player script where to append its line, and PATH is the search path the
    // run gets, which is where mowa looks for phoplayer when it is not beside mowa.
    std::map<std::string, std::string> environment() const {
        return {{"PATH", path()}, {"RECORD_DIR", root.path()}};
    }
    // The arguments are taken by value so that mowa's own path can be put in front as the first
    // argument; run gets the command, the standard input text (empty by default), the working
    // folder and the environment.
    Finished mowaWith(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), mowa());
        return run({arguments, input, work(), environment()});
    }
    // The names in a folder, sorted.
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        // Directory iteration order is unspecified, so the names are sorted before tests compare
        // them with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The players started so far, waiting up to a few seconds for `expected` of them.
    std::string players(int expected) {
        // The player may append its line after mowa has returned, so tests ask for a count of
        // lines; players(0) skips the wait and just reads what is there, which is how tests check
        // that a failed run added no line.
        if (expected > 0) {
            EXPECT_TRUE(waitForLines(root / "players", expected));
        }
        return readFile(root / "players");
    }
};

TEST_F(MowaOptions, StandardInputIsReadLikeAFile) {
    writeFile(work("ala.txt"), "Ala ma kota.\r\n");
    // This run's console output is the reference that each run from standard input must match.
    const Finished fromFile = mowaWith({"ala.txt"});
    struct Case {
        std::string input;
        const char* note;
    };
    // The BOM is split into two literals because a hex escape takes every hex digit after it, and
    // 'A' would otherwise become part of "\xBF".
    for (const Case& c : {Case{"Ala ma kota.\r\n", "CR LF, as the file"}, Case{"\xEF\xBB\xBF"
                                                                               "Ala ma kota.",
                                                                               "UTF-8 with a BOM"}}) {
        // Each case removes mowa.pho first, so a file left by an earlier run cannot pass the check
        // below.
        std::filesystem::remove(work("mowa.pho"));
        const Finished f = mowaWith({"-"}, c.input);
        EXPECT_EQ(f.status, 0) << c.note;
        EXPECT_EQ(f.err, "") << c.note;
        EXPECT_EQ(f.out, fromFile.out) << c.note;
        EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota) << c.note;
    }
    // Through a pipe from another program, and with nothing in it: no menu either way.
    const Finished piped =
        run({{"/bin/sh", "-c", "printf 'Ala ma kota.' | \"$0\" -", mowa()}, "", work(), environment()});
    // The shell gets mowa's path as $0, so mowa reads printf's output, which has no final newline,
    // from a real pipe.
    EXPECT_EQ(piped.out, alaMaKota);
    // With no input given, standard input is empty; the run still exits 0 and prints the same
    // noMark text as a text with nothing to speak.
    const Finished empty = mowaWith({"-"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, noMark);
}

TEST_F(MowaOptions, QuietRunListsNothingAndWritesTheSameFile) {
    writeFile(work("dzik.txt"), "Dzik idzie. Ala ma kota.");
    const Finished loud = mowaWith({"dzik.txt"});
    // The assertion stops the test if the normal run printed no listing, since an empty quiet
    // output would then prove nothing.
    ASSERT_TRUE(loud.out.starts_with("Tu\n")) << "the text has the rule that writes a console line";
    const std::string file = readFile(work("mowa.pho"));
    // The normal run's file is the reference, and removing it makes the quiet runs write their
    // own.
    std::filesystem::remove(work("mowa.pho"));

    for (const char* flag : {"-q", "--quiet"}) {
        const Finished quiet = mowaWith({flag, "dzik.txt"});
        EXPECT_EQ(quiet.status, 0) << flag;
        EXPECT_EQ(quiet.out, "") << flag;
        EXPECT_EQ(quiet.err, "") << flag;
        EXPECT_EQ(readFile(work("mowa.pho")), file) << flag;
    }
    // A text that cannot be spoken still says why.
    writeFile(work("none.txt"), "Ala ma kota");
    // Even under -q, a text with nothing to speak still prints noMark on standard output.
    EXPECT_EQ(mowaWith({"-q", "none.txt"}).out, noMark);
}

TEST_F(MowaOptions, PhonemeFileElsewhereIsWrittenWholeAndGoesToThePlayer) {
    writeFile(work("ala.txt"), "Ala ma kota.");
    std::filesystem::create_directory(root / "elsewhere");
    const std::string target = root / "elsewhere/ala.pho";
    // The target sits under root, outside the working folder, so both folders can be checked for
    // anything else left behind.
    const Finished f = mowaWith({"-o", target, "ala.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, alaMaKota);
    EXPECT_EQ(readFile(target), alaMaKota);
    // The player gets the -o path exactly as given, after the database and volume arguments.
    EXPECT_EQ(players(1), "database=pl1 vol=1.5 " + target + "\n");
    EXPECT_EQ(namesIn(root / "elsewhere"), std::vector<std::string>{"ala.pho"}) << "no temporary file left";
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{"ala.txt"}) << "no mowa.pho";

    // A name that looks like an option reaches the player as a path.
    EXPECT_EQ(mowaWith({"--pho=-x.pho", "ala.txt"}).status, 0);
    EXPECT_EQ(readFile(work("-x.pho")), alaMaKota);
    // mowa hands the player ./-x.pho, so the leading dash is not read as a player option;
    // players(0) in the message shows everything recorded so far.
    EXPECT_TRUE(players(2).ends_with("database=pl1 vol=1.5 ./-x.pho\n")) << players(0);

    // A folder that does not exist: said once, nothing started.
    const Finished missing = mowaWith({"--pho", "nowhere/x.pho", "ala.txt"});
    // A run that fails exits 1, unlike the usage errors, which exit 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mowa: cannot write nowhere/x.pho: No such file or directory\n");
    const std::string started = players(0);
    // Only the two lines of the earlier runs are recorded, so the failed run started no player.
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 2);
}

TEST_F(MowaOptions, NoPlayWritesTheFileAndStartsNoPlayer) {
    writeFile(work("ala.txt"), "Ala ma kota.");
    const Finished f = mowaWith({"--no-play", "ala.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);
    // A later run that plays is the first player to start.
    EXPECT_EQ(mowaWith({"ala.txt"}).status, 0);
    // Exactly one line means the --no-play run started nothing.
    EXPECT_EQ(players(1), "database=pl1 vol=1.5 mowa.pho\n");
}

TEST_F(MowaOptions, RatePitchAndVolumeGoToThePlayerOnlyWhenGiven) {
    writeFile(work("ala.txt"), "Ala ma kota.");
    struct Case {
        std::vector<std::string> options;
        std::string player;
    };
    const std::vector<Case> cases = {
        {{}, "database=pl1 vol=1.5 mowa.pho"},
        {{"--rate", "2"}, "database=pl1 vol=1.5 rate=2 mowa.pho"},
        {{"--pitch=0.8", "--volume=1"}, "database=pl1 vol=1 pitch=0.8 mowa.pho"},
        {{"--volume", "2", "--pitch", "1.2", "--rate", "0.5"},
         "database=pl1 vol=2 rate=0.5 pitch=1.2 mowa.pho"},
    };
    // The i-th run adds the (i+1)-th player line; players waits for that count, and the newest
    // line is the last one.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> arguments = cases[i].options;
        arguments.push_back("ala.txt");
        EXPECT_EQ(mowaWith(arguments).status, 0);
        const std::string started = players(static_cast<int>(i + 1));
        // The first case's line is the whole file, so it has no newline in front of it. The
        // expected lines show that volume replaces the default 1.5 and that rate always comes
        // before pitch, whatever their order on the command line.
        EXPECT_TRUE(started.ends_with("\n" + cases[i].player + "\n") || started == cases[i].player + "\n")
            << started;
    }
    // The phoneme file is the same whatever the voice.
    EXPECT_EQ(readFile(work("mowa.pho")), alaMaKota);

    // A rate out of range is a usage error, exit 2, with the range in the message.
    const Finished wrong = mowaWith({"--rate", "9", "ala.txt"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err,
              "mowa: option '--rate' takes a number from 0.25 to 4, not '9'\nTry 'mowa --help'.\n");
}

TEST_F(MowaOptions, OptionsApplyToTheConversionsOfAMenuSession) {
    // Without a FILE, standard input drives the menu; -q and -o still apply to the conversion made
    // from it, so there is no listing and the file is menu.pho.
    const Finished f = mowaWith({"-q", "-o", "menu.pho"}, "a\nAla ma kota.\n");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, menu + prompts + menu) << "no listing";
    EXPECT_EQ(readFile(work("menu.pho")), alaMaKota);
    EXPECT_EQ(players(1), "database=pl1 vol=1.5 menu.pho\n");
    EXPECT_FALSE(exists(work("mowa.pho")));
}

TEST_F(MowaOptions, SoundFileIsMadeByThePlayerAndWaitedFor) {
    writeFile(work("ala.txt"), "Ala ma kota.");
    // A player that makes the sound file from the phoneme text it was handed, then ends.
    writeFile(root / "standins/phoplayer",
              "#!/bin/sh\necho \"$*\" >> \"$RECORD_DIR/players\"\nsleep 0.3\ncat <&3 > \"$2\"\n", true);
    // The script sleeps 0.3 s, then copies the phoneme text it reads on descriptor 3 into its
    // second argument, the wav name; the check below therefore fails if mowa returns before the
    // player has ended.
    const Finished f = mowaWith({"-w", "ala.wav", "ala.txt"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(readFile(work("ala.wav")), alaMaKota) << "mowa returned before the sound file was whole";
    // --wav and its name come first, before the usual player arguments.
    EXPECT_EQ(players(1), "--wav ala.wav database=pl1 vol=1.5 mowa.pho\n");

    // A player that fails has said why: mowa adds nothing and fails too.
    writeFile(root / "standins/phoplayer", "#!/bin/sh\necho 'phoplayer: no voice' >&2\nexit 1\n", true);
    // The player's failure makes mowa exit 1, and standard error holds only the player's own
    // message.
    const Finished failed = mowaWith({"--wav", "x.wav", "ala.txt"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "phoplayer: no voice\n");

    // No player at all.
    std::filesystem::remove(root / "standins/phoplayer");
    // With no player script left, the missing player is reported even under -q.
    const Finished none = mowaWith({"-q", "-w", "x.wav", "ala.txt"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "mowa: the player phoplayer is not installed (not beside mowa, not on PATH)\n");
}

TEST_F(MowaOptions, StopAsksThePlayerToStopThePhonemeFilesSpeech) {
    writeFile(root / "standins/phoplayer", "#!/bin/sh\necho \"$*\" >> \"$RECORD_DIR/players\"\nexit 0\n",
              true);
    // --stop takes no FILE; it starts the player with --stop and the phoneme file name, and prints
    // nothing.
    const Finished f = mowaWith({"--stop"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(players(1), "--stop mowa.pho\n");
    // -o changes which phoneme file the stop names.
    EXPECT_EQ(mowaWith({"-o", "other.pho", "--stop"}).status, 0);
    EXPECT_EQ(players(2), "--stop mowa.pho\n--stop other.pho\n");
}

TEST_F(MowaOptions, UsageErrorsSayWhatIsWrongAndChangeNothing) {
    writeFile(work("a.txt"), "Ala ma kota.");
    writeFile(work("b.txt"), "Tak.");
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    // An argument after the FILE counts as a second FILE even when it looks like an option, so
    // "--wav" there is not parsed as an option.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x", "a.txt"}, "unknown option '-x'"},
        {{"-o"}, "option '-o' needs a file name"},
        {{"a.txt", "--wav"}, "only one FILE can be converted at a time (got 'a.txt' and '--wav')"},
        {{"--wav"}, "option '--wav' needs a file name"},
        {{"a.txt", "b.txt"}, "only one FILE can be converted at a time (got 'a.txt' and 'b.txt')"},
        {{"-w", "x.wav", "--no-play", "a.txt"}, "options '--wav' and '--no-play' cannot be used together"},
    };
    // Every case exits 2, prints nothing on standard output and gives the same two-line message
    // shape on standard error.
    for (const Case& c : cases) {
        const Finished f = mowaWith(c.arguments);
        EXPECT_EQ(f.status, 2) << c.problem;
        EXPECT_EQ(f.out, "") << c.problem;
        EXPECT_EQ(f.err, "mowa: " + c.problem + "\nTry 'mowa --help'.\n");
    }
    // No case created a file, and the players file never appeared, so no player was started.
    EXPECT_EQ(namesIn(work()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(exists(root / "players"));
}

}  // namespace
}  // namespace mowa::testing
