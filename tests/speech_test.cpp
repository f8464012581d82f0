// The whole chain as a user meets it: text in, phonemes out, the player speaking them with pl1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "process_support.h"

namespace mowa::testing {
namespace {

const std::string voice = "/usr/share/mbrola/pl1/pl1";

bool synthesiserInstalled() {
    return exists("/usr/bin/mbrola") && exists(voice);
}

// The PATH of a test in `dir`: its stand-ins in dir/bin first, then the system's programs (the real
// mbrola among them) but no installed mowa or phoplayer. The built mowa starts the player built beside it.
std::string pathIn(const TempDir& dir) {
    return dir / "bin:" + systemProgramsWithoutMowa(dir / "system");
}

// A Polish text (code page 1250) whose words together need every phoneme symbol the rules have.
std::string everySymbolText() {
    return "Ryba \xB3owi w g\xB9szczu. Pi\xEA\x6B"
           "na \x9Cwieca, \x9F\x72\xF3\x64\xB3o i \xBF\x61\x62\x61! "
           "Czy dzi\x9C liczba r\xEAki zgadza si\xEA z t\xB9? Ta\xF1\x63zy\xB3 pan na k\xB9\x63ie, "
           "a ha\xB3"
           "as trwa\xB3 w szkole. Bank, d\xB9\x62, m\xB9\xBF, \xE6ma i \x66oka.";
}

std::set<std::string> symbolsIn(const std::string& pho) {
    std::set<std::string> symbols;
    std::istringstream lines(pho);
    for (std::string line; std::getline(lines, line);) symbols.insert(line.substr(0, line.find(' ')));
    return symbols;
}

int totalMilliseconds(const std::string& pho) {
    int total = 0;
    std::istringstream lines(pho);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string symbol;
        int duration = 0;
        fields >> symbol >> duration;
        total += duration;
    }
    return total;
}

struct WavFormat {
    std::uint16_t format = 0, channels = 0, bitsPerSample = 0;
    std::uint32_t sampleRate = 0, dataBytes = 0;
};

WavFormat readWav(const std::string& bytes) {
    WavFormat wav;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>((std::uint8_t)bytes[at] | (std::uint8_t)bytes[at + 1] << 8);
    };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= bytes.size()) {
            wav.format = u16(at + 8);
            wav.channels = u16(at + 10);
            wav.sampleRate = u32(at + 12);
            wav.bitsPerSample = u16(at + 22);
        } else if (id == "data") {
            wav.dataBytes = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(bytes.size() - at - 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

TEST(Speech, BundledExampleIsSpokenWithTheLengthOfItsPhonemes) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    // The audio player: a stand-in first on PATH that keeps the raw samples it is given and its
    // arguments, and says when the sound has ended.
    std::filesystem::create_directories(dir / "bin");
    writeFile(dir / "bin/aplay",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir / "aplay.args" + "'\ncat > '" + dir / "heard.raw" +
                  "'\n: > '" + dir / "heard.done" + "'\n",
              true);
    Finished f = run(
        {{MOWA_PATH, MOWA_TEST_DATA "/../examples/przyklad.txt"}, "", dir.path(), {{"PATH", pathIn(dir)}}});
    ASSERT_EQ(f.status, 0) << f.err;
    // mowa does not wait for its player: wait for the end of the sound.
    ASSERT_TRUE(waitForFile(dir / "heard.done", 60)) << "the player played nothing";

    // 16-bit little-endian mono samples at the voice's 16 kHz, streamed: no sound file is made.
    EXPECT_EQ(readFile(dir / "aplay.args"), "-q\n-t\nraw\n-f\nS16_LE\n-c\n1\n-r\n16000\n");
    EXPECT_FALSE(exists(dir / "mowa.wav"));
    const std::string pho = readFile(dir / "mowa.pho");
    const double seconds = readFile(dir / "heard.raw").size() / 32000.0;
    const double expected = totalMilliseconds(pho) / 1000.0;
    EXPECT_NEAR(seconds, expected, expected * 0.05)
        << "sound of " << seconds << " s for " << expected << " s of phonemes";
}

TEST(Speech, EveryPhonemeSymbolIsKnownToThePolishVoice) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    writeFile(dir / "all.txt", everySymbolText());
    // This test runs the player itself and reads what it says.
    ASSERT_EQ(run({{MOWA_PATH, "--no-play", "all.txt"}, "", dir.path(), {{"PATH", pathIn(dir)}}}).status, 0);
    const std::string pho = readFile(dir / "mowa.pho");

    const std::set<std::string> all = {"a", "e",  "o",  "i",   "u",  "I",   "e~", "o~", "j",  "w",
                                       "m", "n",  "n'", "N",   "l",  "r",   "p",  "b",  "t",  "d",
                                       "k", "g",  "f",  "v",   "s",  "z",   "S",  "Z",  "s'", "z'",
                                       "x", "ts", "tS", "ts'", "dZ", "dz'", "_"};
    EXPECT_EQ(symbolsIn(pho), all);

    // Written to a sound file, so nothing is played and mbrola's every word can be read.
    Finished player = run({{PHOPLAYER_PATH, "--wav", "all.wav", "database=pl1", "vol=1.5", "mowa.pho"},
                           "",
                           dir.path(),
                           {{"PATH", pathIn(dir)}}});
    EXPECT_EQ(player.status, 0) << player.err;
    for (const char* complaint : {"Unknown", "unknown", "Fatal", "Warning"})
        EXPECT_EQ(player.err.find(complaint), std::string::npos) << player.err;
    const WavFormat wav = readWav(readFile(dir / "all.wav"));
    EXPECT_EQ(wav.sampleRate, 16000u);
    EXPECT_NEAR(wav.dataBytes / 32000.0, totalMilliseconds(pho) / 1000.0,
                totalMilliseconds(pho) / 1000.0 * 0.05);
}

// The processes whose working folder is `folder`: a player started there, and its mbrola and audio player.
std::vector<std::string> processesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code ignored;
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ignored);
        if (!ignored && cwd == folder) found.push_back(readFile(entry.path() / "cmdline"));
    }
    return found;
}

// Runs of mowa one right after the other in one folder, each started when the one before has returned:
// every player speaks its own run's text, whole, and in the order of the runs.
TEST(Speech, RunsOneAfterTheOtherAreSpokenInTheirOrderEachWithItsOwnText) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    // The audio player keeps what it hears in a file named by the time it started.
    writeFile(
        dir / "bin/aplay",
        "#!/bin/sh\nn=$(date +%s%N)\ncat > \"$HEARD/$n.part\"\nmv \"$HEARD/$n.part\" \"$HEARD/$n.raw\"\n",
        true);
    std::filesystem::create_directories(dir / "heard");
    const std::vector<std::string> texts = {"Ala.", "Ala ma kota.", "Ala ma kota, a kot ma psa i rybki."};
    std::vector<int> milliseconds;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        writeFile(dir / ("t" + std::to_string(i) + ".txt"), texts[i]);
        ASSERT_EQ(run({{MOWA_PATH, "-q", "--no-play", "-o", "ref.pho", "t" + std::to_string(i) + ".txt"},
                       "",
                       dir.path(),
                       {{"PATH", pathIn(dir)}}})
                      .status,
                  0);
        milliseconds.push_back(totalMilliseconds(readFile(dir / "ref.pho")));
    }
    const Finished f =
        run({{"/bin/sh", "-c", "for i in 0 1 2; do \"$0\" -q t$i.txt || exit 1; done", MOWA_PATH},
             "",
             dir.path(),
             {{"PATH", pathIn(dir)}, {"HEARD", dir / "heard"}}});
    ASSERT_EQ(f.status, 0) << f.err;
    std::vector<std::string> heard;
    for (int waited = 0; waited < 600 && heard.size() < texts.size(); ++waited) {
        heard.clear();
        for (const auto& entry : std::filesystem::directory_iterator(dir / "heard"))
            if (entry.path().extension() == ".raw") heard.push_back(entry.path());
        usleep(100'000);
    }
    ASSERT_EQ(heard.size(), texts.size());
    std::sort(heard.begin(), heard.end());  // in the order the audio players started
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double seconds = readFile(heard[i]).size() / 32000.0;
        EXPECT_NEAR(seconds, milliseconds[i] / 1000.0, milliseconds[i] / 1000.0 * 0.05) << texts[i];
    }
}

TEST(Speech, WavOptionWritesTheSpeechWholeBeforeMowaReturns) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    writeFile(dir / "ala.txt", "Ala ma kota. Czy to nie proste?");
    const std::map<std::string, std::string> env = {{"PATH", pathIn(dir)}};
    const Finished f = run({{MOWA_PATH, "-q", "-w", "ala.wav", "ala.txt"}, "", dir.path(), env});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    const WavFormat wav = readWav(readFile(dir / "ala.wav"));
    EXPECT_EQ(wav.format, 1u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_EQ(wav.bitsPerSample, 16u);
    EXPECT_EQ(wav.sampleRate, 16000u);
    const double expected = totalMilliseconds(readFile(dir / "mowa.pho")) / 1000.0;
    EXPECT_NEAR(wav.dataBytes / 32000.0, expected, expected * 0.05);
    EXPECT_FALSE(exists(dir / "mowa.wav"));

    // A sound file that cannot be made: one line, status 1, no file.
    const Finished failed = run({{MOWA_PATH, "-q", "-w", "missing/x.wav", "ala.txt"}, "", dir.path(), env});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.starts_with("phoplayer: cannot create a sound file beside ")) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_FALSE(exists(dir / "missing"));
}

TEST(Speech, RateAndVolumeChangeTheSpeechThePhonemesStayTheSame) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    writeFile(dir / "ala.txt", "Ala ma kota. Czy to nie proste?");
    const std::map<std::string, std::string> env = {{"PATH", pathIn(dir)}};
    struct Spoken {
        double seconds = 0;
        double loudness = 0;
        std::string pho;
    };
    const auto speak = [&](std::vector<std::string> options) {
        std::vector<std::string> argv = {MOWA_PATH, "-q", "-w", "out.wav"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("ala.txt");
        const Finished f = run({argv, "", dir.path(), env});
        EXPECT_EQ(f.status, 0) << f.err;
        const std::string bytes = readFile(dir / "out.wav");
        const WavFormat wav = readWav(bytes);
        Spoken spoken{wav.dataBytes / 32000.0, 0, readFile(dir / "mowa.pho")};
        // The mean size of the samples, the header's 44 bytes left out.
        for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
            spoken.loudness +=
                std::abs(int(std::int16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8)));
        spoken.loudness /= double(bytes.size() - 44) / 2;
        return spoken;
    };
    const Spoken usual = speak({}), fast = speak({"--rate", "2"}), slow = speak({"--rate=0.5"}),
                 soft = speak({"--volume", "0.75"}), high = speak({"--pitch", "1.5"});
    ASSERT_GT(usual.seconds, 1.0);
    EXPECT_NEAR(fast.seconds / usual.seconds, 0.5, 0.03);
    EXPECT_NEAR(slow.seconds / usual.seconds, 2.0, 0.06);
    EXPECT_NEAR(soft.loudness / usual.loudness, 0.5, 0.02);
    EXPECT_NEAR(high.seconds / usual.seconds, 1.0, 0.03);
    for (const Spoken* other : {&fast, &slow, &soft, &high}) EXPECT_EQ(other->pho, usual.pho);
}

TEST(Speech, StopEndsTheSpeakingPlayerAndTheOnesWaiting) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    // An audio player that never takes its sound: the player and its mbrola stay at work until stopped.
    writeFile(dir / "bin/aplay", "#!/bin/sh\n: > \"$PWD/playing\"\nexec sleep 600\n", true);
    // Long enough that mbrola fills the pipes and waits.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Ala ma kota. Czy to nie proste? ";
    writeFile(dir / "ala.txt", text);
    const std::map<std::string, std::string> env = {{"PATH", pathIn(dir)}};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(run({{MOWA_PATH, "-q", "ala.txt"}, "", dir.path(), env}).status, 0);
    ASSERT_TRUE(waitForFile(dir / "playing"));
    EXPECT_GE(processesIn(dir.path()).size(), 4u) << "two players, mbrola, the audio player";

    const Finished stop = run({{MOWA_PATH, "--stop"}, "", dir.path(), env});
    EXPECT_EQ(stop.status, 0) << stop.err;
    EXPECT_EQ(stop.out, "");
    EXPECT_EQ(processesIn(dir.path()), std::vector<std::string>{}) << "no process of theirs remains";
    // Nothing left to stop is no failure.
    EXPECT_EQ(run({{MOWA_PATH, "--stop"}, "", dir.path(), env}).status, 0);
}

// The same text as UTF-8 and as code page 1250 (a file), or code page 852 (typed), is the same speech.
TEST(Speech, Utf8TextGivesTheSamePhonemesAsTheOldCodePages) {
    TempDir dir;
    const std::map<std::string, std::string> env = {{"PATH", pathIn(dir)}};
    const std::string cp1250 = everySymbolText();
    auto phoFor = [&](std::vector<std::string> arguments, const std::string& typed) {
        std::filesystem::remove(dir / "mowa.pho");
        arguments.insert(arguments.begin(), {MOWA_PATH, "--no-play"});
        Finished f = run({arguments, typed, dir.path(), env});
        EXPECT_EQ(f.status, 0) << f.err;
        return readFile(dir / "mowa.pho");
    };
    Finished toUtf8 = run({{"/usr/bin/iconv", "-f", "CP1250", "-t", "UTF-8"}, cp1250, dir.path(), env});
    Finished toCp852 = run({{"/usr/bin/iconv", "-f", "CP1250", "-t", "CP852"}, cp1250, dir.path(), env});
    ASSERT_EQ(toUtf8.status, 0);
    ASSERT_EQ(toCp852.status, 0);
    writeFile(dir / "cp1250.txt", cp1250);
    writeFile(dir / "utf8.txt", toUtf8.out);
    writeFile(dir / "bom.txt", "\xEF\xBB\xBF" + toUtf8.out);

    const std::string expected = phoFor({"cp1250.txt"}, "");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(phoFor({"utf8.txt"}, ""), expected);
    EXPECT_EQ(phoFor({"bom.txt"}, ""), expected);
    EXPECT_EQ(phoFor({}, "a\n" + toCp852.out + "\n"), expected);
    EXPECT_EQ(phoFor({}, "a\n" + toUtf8.out + "\n"), expected);
}

}  // namespace
}  // namespace mowa::testing
