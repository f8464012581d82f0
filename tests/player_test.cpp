// Tests of phoplayer: argument parsing and voice lookup in process, and the built player run as mowa
// runs it, with stand-in audio players (and, where the real synthesiser is not the point, a stand-in
// mbrola) put first on PATH.
#include "player/player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "player/args.h"
#include "player/process.h"
#include "player/voice.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace mowa::player;

namespace {

const fs::path realMbrola = "/usr/bin/mbrola";
const fs::path realPl1 = "/usr/share/mbrola/pl1/pl1";

// "Ala ma kota." as mowa writes it: phoneme and pause lines, the last "_ 50" without a line end.
constexpr std::string_view alaMaKota =
    "a 70 0 218 \nl 60 0 216 \na 70 0 214 \n_ 50\nm 60 0 212 \na 70 0 210 \n_ 50\n"
    "k 70 0 208 \no 70 0 206 \nt 70 0 204 \na 110 0 200 \n_ 50\n_ 50";

class TempDir {
public:
    TempDir() {
        std::string name = (fs::temp_directory_path() / "phoplayer-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(name);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeFile(const fs::path& path, std::string_view content, bool executable = false) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    if (executable)
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the life of the object (unset when `value` is null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Arguments

std::vector<std::string_view> views(const std::vector<std::string>& args) {
    return std::vector<std::string_view>(args.begin(), args.end());
}

struct AcceptedCase {
    std::vector<std::string> args;
    std::string database, volume, phoFile;
};

TEST(PlayerArgs, AcceptsTheThreeFormsInAnyOrder) {
    const AcceptedCase cases[] = {
        {{"database=pl1", "vol=1.5", "mowa.pho"}, "pl1", "1.5", "mowa.pho"},
        {{"mowa.pho", "vol=2", "database=pl1"}, "pl1", "2", "mowa.pho"},
        {{"vol=0.25", "/tmp/a b/x.pho", "database=pl_1-X"}, "pl_1-X", "0.25", "/tmp/a b/x.pho"},
        {{"database=pl1", "vol=1e-1", "dir/a=b.pho"}, "pl1", "1e-1", "dir/a=b.pho"},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string_view> args = views(c.args);
        ParseResult result = parsePlayerArgs(args);
        ASSERT_EQ(result.outcome, ParseOutcome::run) << result.problem;
        EXPECT_EQ(result.args.database, c.database);
        EXPECT_EQ(result.args.volume, c.volume);
        EXPECT_EQ(result.args.phoFile, c.phoFile);
    }
}

struct RefusedCase {
    std::vector<std::string> args;
    std::string problemPart;  // a piece the problem text must hold
};

TEST(PlayerArgs, RefusesMissingRepeatedAndBadArguments) {
    const RefusedCase cases[] = {
        {{}, "no voice"},
        {{"vol=1.5", "mowa.pho"}, "no voice"},
        {{"database=pl1", "mowa.pho"}, "no volume"},
        {{"database=pl1", "vol=1.5"}, "no phoneme file"},
        {{"database=pl1", "database=pl1", "vol=1.5", "mowa.pho"}, "database= given more than once"},
        {{"database=pl1", "vol=1.5", "vol=1.5", "mowa.pho"}, "vol= given more than once"},
        {{"database=pl1", "vol=1.5", "a.pho", "b.pho"}, "more than one phoneme file"},
        {{"database=pl1", "vol=", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=abc", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=0", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=-1", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=1.5x", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol= 1", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=inf", "mowa.pho"}, "bad volume"},
        {{"database=pl1", "vol=nan", "mowa.pho"}, "bad volume"},
        {{"database=", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=../pl1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1/pl1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=..", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl 1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1\n", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1", "vol=1.5", "-v", "mowa.pho"}, "unknown option '-v'"},
        {{"database=pl1", "vol=1.5", "-"}, "unknown option '-'"},
        {{"database=pl1", "vol=1.5", ""}, "empty phoneme file name"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string_view> args = views(c.args);
        ParseResult result = parsePlayerArgs(args);
        EXPECT_EQ(result.outcome, ParseOutcome::usageError);
        EXPECT_NE(result.problem.find(c.problemPart), std::string::npos) << result.problem;
    }
}

TEST(PlayerArgs, HelpWinsOverEverythingElse) {
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"database=pl1", "vol=1.5", "mowa.pho", "--help"},
        {"vol=bad", "--help", "-x"},
    };
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        std::vector<std::string_view> args = views(c);
        EXPECT_EQ(parsePlayerArgs(args).outcome, ParseOutcome::help);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Voice lookup and the files beside the phoneme file

TEST(VoiceLookup, SearchesTheOwnFolderFirstThenTheStandardOnes) {
    const std::vector<fs::path> standard = {
        "/usr/share/mbrola/pl1/pl1",       "/usr/share/mbrola/pl1",       "/usr/share/mbrola/voices/pl1",
        "/usr/local/share/mbrola/pl1/pl1", "/usr/local/share/mbrola/pl1",
    };
    EXPECT_EQ(voiceCandidates("pl1", nullptr), standard);
    EXPECT_EQ(voiceCandidates("pl1", ""), standard);

    std::vector<fs::path> withOwn = {"/v/pl1/pl1", "/v/pl1"};
    withOwn.insert(withOwn.end(), standard.begin(), standard.end());
    EXPECT_EQ(voiceCandidates("pl1", "/v"), withOwn);
}

TEST(VoiceLookup, TakesTheFirstRegularFileInTheOwnFolder) {
    struct Case {
        const char* note;
        std::vector<std::string> files;  // created under the voice folder, holding "voice"
        std::vector<std::string> dirs;   // created as empty folders
        std::optional<std::string> expected;
    };
    // The names are ones no standard folder holds, so only the voice folder can answer.
    const Case cases[] = {
        {"nested layout", {"zzv/zzv"}, {}, "zzv/zzv"},
        {"flat layout", {"zzv"}, {}, "zzv"},
        {"nested wins over a stray file beside it", {"zzv/zzv", "zzv/other"}, {}, "zzv/zzv"},
        {"a folder of the voice's name without the voice", {}, {"zzv"}, std::nullopt},
        {"a folder where the voice file should be", {}, {"zzv/zzv"}, std::nullopt},
        {"no voice at all", {"other"}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TempDir voices;
        for (const std::string& file : c.files) writeFile(voices.path() / file, "voice");
        for (const std::string& dir : c.dirs) fs::create_directories(voices.path() / dir);
        std::optional<fs::path> found = findVoice("zzv", voices.path().c_str());
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, voices.path() / *c.expected);
        } else {
            EXPECT_FALSE(found.has_value()) << *found;
        }
    }
}

TEST(VoiceLookup, FollowsASymlinkToTheVoice) {
    TempDir dir;
    writeFile(dir.path() / "store" / "zzv-1", "voice");
    fs::create_directories(dir.path() / "voices");
    fs::create_symlink(dir.path() / "store" / "zzv-1", dir.path() / "voices" / "zzv-1");
    std::optional<fs::path> found = findVoice("zzv-1", (dir.path() / "voices").c_str());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir.path() / "voices" / "zzv-1");
}

TEST(VoiceLookup, NeverLeavesTheVoiceFolders) {
    TempDir dir;
    writeFile(dir.path() / "secret" / "secret", "not a voice");
    writeFile(dir.path() / "secret2", "not a voice");
    fs::create_directories(dir.path() / "voices");
    const std::string voiceDir = (dir.path() / "voices").string();
    for (const char* name : {"../secret", "../secret2", "..", ".", "", "voices/../../secret2"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(findVoice(name, voiceDir.c_str()).has_value());
    }
}

TEST(VoiceLookup, SkipsAnUnreadableVoice) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir voices;
    writeFile(voices.path() / "zzv", "voice");
    fs::permissions(voices.path() / "zzv", fs::perms::none);
    EXPECT_FALSE(findVoice("zzv", voices.path().c_str()).has_value());
}

TEST(VoiceLookup, OwnFolderComesBeforeTheInstalledVoice) {
    if (!fs::is_regular_file(realPl1)) GTEST_SKIP() << "the pl1 voice is not installed";
    EXPECT_EQ(findVoice("pl1", nullptr), realPl1);
    TempDir voices;
    writeFile(voices.path() / "pl1", "voice");
    EXPECT_EQ(findVoice("pl1", voices.path().c_str()), voices.path() / "pl1");
}

TEST(BesideFiles, SoundAndLockShareTheStemOfThePhonemeFile) {
    struct Case {
        fs::path pho, wav, lock;
    };
    const Case cases[] = {
        {"mowa.pho", "mowa.wav", "mowa.lock"},
        {"/home/u/talk/mowa.pho", "/home/u/talk/mowa.wav", "/home/u/talk/mowa.lock"},
        {"v1.2/speech", "v1.2/speech.wav", "v1.2/speech.lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wavPathFor(c.pho), c.wav);
        EXPECT_EQ(lockPathFor(c.pho), c.lock);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The built player

struct RunResult {
    ChildExit exit;
    std::string out;
    std::string err;
};

// Starts the built player with `args`, in the current folder and environment, its output going to
// files in `scratch` named after `tag`.
pid_t startPlayer(const std::vector<std::string>& args, const fs::path& scratch, const std::string& tag) {
    std::vector<std::string> argv{PHOPLAYER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = ::open((scratch / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open((scratch / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    SpawnResult started = spawnProgram(argv, ChildStdio{devNull, out, err});
    ::close(devNull);
    ::close(out);
    ::close(err);
    EXPECT_EQ(started.error, 0);
    return started.pid;
}

RunResult finishPlayer(pid_t pid, const fs::path& scratch, const std::string& tag) {
    RunResult result;
    result.exit = waitForChild(pid);
    result.out = readFile(scratch / (tag + ".out"));
    result.err = readFile(scratch / (tag + ".err"));
    return result;
}

RunResult runPlayer(const std::vector<std::string>& args, const fs::path& scratch) {
    return finishPlayer(startPlayer(args, scratch, "player"), scratch, "player");
}

// What a finished WAV file holds.
struct Wav {
    std::uint16_t format = 0, channels = 0, bitsPerSample = 0;
    std::uint32_t sampleRate = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Walks the RIFF chunks for "fmt " and "data"; nothing when the file is not a whole WAV.
std::optional<Wav> parseWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = little(bytes, at + 4, 4);
        std::size_t body = at + 8;
        if (body + size > bytes.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = little(bytes, body, 2);
            wav.channels = little(bytes, body + 2, 2);
            wav.sampleRate = little(bytes, body + 4, 4);
            wav.bitsPerSample = little(bytes, body + 14, 2);
            haveFormat = true;
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(little(bytes, body + i, 2)));
            }
            haveData = true;
        }
        at = body + size + (size % 2);
    }
    if (!haveFormat || !haveData) return std::nullopt;
    return wav;
}

// The sum of the durations (the second field) of all lines of a phoneme text, in milliseconds.
int totalDurationMs(std::string_view pho) {
    int total = 0;
    for (const std::string& line : lines(std::string(pho))) {
        std::istringstream fields(line);
        std::string symbol;
        int duration = 0;
        if (fields >> symbol >> duration) total += duration;
    }
    return total;
}

double meanLoudness(const Wav& wav) {
    double sum = 0;
    for (std::int16_t sample : wav.samples) sum += sample < 0 ? -double(sample) : double(sample);
    return wav.samples.empty() ? 0 : sum / double(wav.samples.size());
}

// A scratch folder with a bin folder for stand-in programs put first on PATH, and a voice folder
// holding the fake voice "fake1" (which only a stand-in mbrola accepts).
class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin());
        writeFile(voices() / "fake1" / "fake1", "not really a voice");
    }

    fs::path dir() const { return scratch_.path(); }
    fs::path bin() const { return dir() / "bin"; }
    fs::path voices() const { return dir() / "voices"; }
    fs::path pho() const { return dir() / "mowa.pho"; }
    fs::path wav() const { return dir() / "mowa.wav"; }

    // The stand-ins first, then the PATH the tests were started with (where the real mbrola lives).
    std::string pathWithStandIns() const {
        const char* old = std::getenv("PATH");
        return bin().string() + ":" + (old != nullptr ? old : "/usr/bin:/bin");
    }

    void addStandIn(const std::string& name, const std::string& body) {
        writeFile(bin() / name, "#!/bin/sh\n" + body, true);
    }

    // An audio player that plays nothing: it keeps a copy of what it was given and its arguments.
    void addSilentAplay() {
        addStandIn("aplay", "printf '%s\\n' \"$@\" > '" + (dir() / "aplay.args").string() +
                                "'\nfor last; do :; done\ncp \"$last\" '" + (dir() / "played.wav").string() +
                                "'\n");
    }

    // A synthesiser that records its arguments and input and writes a marker sound.
    void addStandInMbrola() {
        addStandIn("mbrola", "printf '%s\\n' \"$@\" > '" + (dir() / "mbrola.args").string() + "'\ncat > '" +
                                 (dir() / "mbrola.input").string() +
                                 "'\nfor last; do :; done\nprintf 'stand-in sound' > \"$last\"\n");
    }

    // The files left in the scratch folder, apart from the tests' own.
    std::vector<std::string> leftBeside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("mowa") || name.starts_with(".mowa")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void requireRealSynthesiser() {
        if (!fs::is_regular_file(realMbrola) || !fs::is_regular_file(realPl1)) {
            GTEST_SKIP() << "mbrola or its pl1 voice is not installed";
        }
    }

private:
    TempDir scratch_;
};

TEST_F(PlayerRun, SynthesisesSixteenKilohertzMonoSpeechOfThePhonemeFilesLength) {
    requireRealSynthesiser();
    addSilentAplay();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    writeFile(pho(), alaMaKota);

    RunResult run = runPlayer({"database=pl1", "vol=1.5", pho().string()}, dir());
    ASSERT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
    EXPECT_EQ(run.err, "");

    std::string bytes = readFile(wav());
    std::optional<Wav> sound = parseWav(bytes);
    ASSERT_TRUE(sound.has_value()) << "not a whole WAV file: " << bytes.size() << " bytes";
    EXPECT_EQ(sound->format, 1) << "PCM";
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->sampleRate, 16000u);
    EXPECT_EQ(sound->bitsPerSample, 16);
    const double expectedMs = totalDurationMs(alaMaKota);
    const double lengthMs = double(sound->samples.size()) * 1000.0 / 16000.0;
    EXPECT_NEAR(lengthMs, expectedMs, expectedMs * 0.05);
    EXPECT_GT(meanLoudness(*sound), 100.0) << "the sound is silent";

    // The audio player got the finished file, by its absolute name.
    EXPECT_EQ(lines(readFile(dir() / "aplay.args")), (std::vector<std::string>{"-q", wav().string()}));
    EXPECT_EQ(readFile(dir() / "played.wav"), bytes);
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho", "mowa.wav"}));
}

TEST_F(PlayerRun, VolumeRatioScalesTheSound) {
    requireRealSynthesiser();
    addSilentAplay();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    writeFile(pho(), alaMaKota);

    std::vector<double> loudness;
    for (const char* volume : {"vol=1", "vol=0.5"}) {
        RunResult run = runPlayer({"database=pl1", volume, pho().string()}, dir());
        ASSERT_TRUE(run.exit.ok()) << volume << ": " << run.err;
        std::optional<Wav> sound = parseWav(readFile(wav()));
        ASSERT_TRUE(sound.has_value()) << volume;
        loudness.push_back(meanLoudness(*sound));
    }
    ASSERT_GT(loudness[0], 0.0);
    EXPECT_NEAR(loudness[1] / loudness[0], 0.5, 0.02);
}

TEST_F(PlayerRun, HandsThePhonemeTextAndVolumeToMbrolaThroughItsInput) {
    addStandInMbrola();
    addSilentAplay();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    RunResult run = runPlayer({"vol=1.5", pho().string(), "database=fake1"}, dir());
    ASSERT_TRUE(run.exit.ok()) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir() / "mbrola.input"), alaMaKota);

    // mbrola -v 1.5 VOICE - OUTPUT, the output a fresh name beside the sound ending in .wav.
    std::vector<std::string> args = lines(readFile(dir() / "mbrola.args"));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "-v");
    EXPECT_EQ(args[1], "1.5");
    EXPECT_EQ(args[2], (voices() / "fake1" / "fake1").string());
    EXPECT_EQ(args[3], "-");
    EXPECT_EQ(fs::path(args[4]).parent_path(), dir());
    EXPECT_EQ(fs::path(args[4]).extension(), ".wav");
    EXPECT_NE(fs::path(args[4]), wav());

    EXPECT_EQ(readFile(wav()), "stand-in sound");
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho", "mowa.wav"}));
}

TEST_F(PlayerRun, WithoutAWorkingAudioPlayerTheSoundStaysAndItsPlaceIsTold) {
    addStandInMbrola();
    for (const char* player : {"aplay", "paplay", "pw-play", "play"}) {
        addStandIn(player,
                   "echo " + std::string(player) + " >> '" + (dir() / "tried").string() + "'\nexit 1\n");
    }
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    // As mowa starts it: a relative name, in the phoneme file's folder.
    ScopedCwd cwd(dir());
    RunResult run = runPlayer({"database=fake1", "vol=1.5", "mowa.pho"}, dir());
    EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit);
    EXPECT_EQ(lines(readFile(dir() / "tried")),
              (std::vector<std::string>{"aplay", "paplay", "pw-play", "play"}));
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(" " + wav().string() + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(wav()), "stand-in sound");
}

TEST_F(PlayerRun, MissingVoiceNamesItsPackage) {
    addSilentAplay();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    RunResult run = runPlayer({"database=zz9", "vol=1.5", pho().string()}, dir());
    EXPECT_FALSE(run.exit.ok());
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("mbrola-zz9"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("non-free"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(wav()));
}

TEST_F(PlayerRun, MissingMbrolaNamesItsPackage) {
    addSilentAplay();
    ScopedEnv path("PATH", bin().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir());
    EXPECT_FALSE(run.exit.ok());
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("package mbrola "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("contrib"), std::string::npos) << run.err;
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho"}));
}

TEST_F(PlayerRun, FailingMbrolaIsReportedWithItsOwnWordsAndLeavesTheOldSound) {
    addStandIn("mbrola", "cat > /dev/null\necho 'FATAL ERROR : no diphone q-q' >&2\nexit 3\n");
    addSilentAplay();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    writeFile(wav(), "the sound of an earlier run");

    RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir());
    EXPECT_FALSE(run.exit.ok());
    EXPECT_NE(run.err.find("FATAL ERROR : no diphone q-q\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("exit status 3"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir() / "aplay.args")) << "nothing should be played";
    EXPECT_EQ(readFile(wav()), "the sound of an earlier run");
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho", "mowa.wav"}));
}

TEST_F(PlayerRun, MbrolaQuittingWithoutReadingItsInputIsAFailure) {
    // A large phoneme text fills the pipe, so the player's write meets a reader that is gone.
    addStandIn("mbrola", "exit 1\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    std::string big;
    while (big.size() < 1 << 20) big += "a 70 0 218 \n";
    writeFile(pho(), big + "_ 50");

    RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir());
    EXPECT_TRUE(run.exit.exited) << "the player itself must not die: " << describeExit(run.exit);
    EXPECT_FALSE(run.exit.ok());
    EXPECT_NE(run.err.find("exit status 1"), std::string::npos) << run.err;
}

TEST_F(PlayerRun, MissingPhonemeFileIsReported) {
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    const fs::path missing = dir() / "nothere.pho";
    RunResult run = runPlayer({"database=pl1", "vol=1.5", missing.string()}, dir());
    EXPECT_FALSE(run.exit.ok());
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(missing.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No such file"), std::string::npos) << run.err;
}

TEST_F(PlayerRun, UsageErrorsExitTwoAndHelpExitsZero) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usageOnStdout;
    };
    const Case cases[] = {
        {{}, 2, false},
        {{"database=pl1", "vol=loud", "mowa.pho"}, 2, false},
        {{"database=../pl1", "vol=1.5", "mowa.pho"}, 2, false},
        {{"--help"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        RunResult run = runPlayer(c.args, dir());
        EXPECT_TRUE(run.exit.exited);
        EXPECT_EQ(run.exit.code, c.status);
        if (c.usageOnStdout) {
            EXPECT_TRUE(run.out.starts_with(usageLine)) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find(usageLine), std::string::npos) << run.err;
        }
    }
}

TEST_F(PlayerRun, WorksWhenStartedWithChildSignalsIgnored) {
    addStandInMbrola();
    // The audio player waits for the test's go, so the player cannot end before the test is ready to
    // collect it.
    const std::string go = (dir() / "go").string();
    addStandIn("aplay", "while [ ! -e '" + go + "' ]; do sleep 0.01; done\n: > '" +
                            (dir() / "played").string() + "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    // Started as a launcher that ignores SIGCHLD starts it: the ignored disposition survives exec.
    // Ours goes back to the default before the player can end, so its exit can still be collected.
    std::vector<std::string> argv{PHOPLAYER_PATH, "database=fake1", "vol=1.5", pho().string()};
    std::vector<char*> rawArgv;
    for (std::string& arg : argv) rawArgv.push_back(arg.data());
    rawArgv.push_back(nullptr);
    int err = ::open((dir() / "player.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = -1;
    std::signal(SIGCHLD, SIG_IGN);
    int error = posix_spawn(&pid, rawArgv[0], &actions, nullptr, rawArgv.data(), environ);
    std::signal(SIGCHLD, SIG_DFL);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err);
    ASSERT_EQ(error, 0);
    writeFile(go, "");

    RunResult run = finishPlayer(pid, dir(), "player");
    EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(wav()), "stand-in sound");
    EXPECT_TRUE(fs::exists(dir() / "played"));
}

TEST_F(PlayerRun, TwoPlayersOfTheSameFileTakeTurns) {
    addStandInMbrola();
    // While it "plays", this stand-in holds a marker: a second one starting meanwhile finds it. It also
    // notes whether the sound it plays was replaced under it.
    const std::string log = (dir() / "turns").string();
    const std::string marker = (dir() / "playing").string();
    addStandIn("aplay",
               "for last; do :; done\n"
               "[ -e '" +
                   marker + "' ] && echo overlap >> '" + log +
                   "'\n"
                   ": > '" +
                   marker +
                   "'\n"
                   "before=$(stat -c %i \"$last\")\n"
                   "echo start >> '" +
                   log +
                   "'\n"
                   "sleep 0.3\n"
                   "[ \"$(stat -c %i \"$last\")\" = \"$before\" ] || echo replaced >> '" +
                   log +
                   "'\n"
                   "echo end >> '" +
                   log +
                   "'\n"
                   "rm -f '" +
                   marker + "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    const std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
    pid_t first = startPlayer(args, dir(), "first");
    pid_t second = startPlayer(args, dir(), "second");
    RunResult firstRun = finishPlayer(first, dir(), "first");
    RunResult secondRun = finishPlayer(second, dir(), "second");
    EXPECT_TRUE(firstRun.exit.ok()) << firstRun.err;
    EXPECT_TRUE(secondRun.exit.ok()) << secondRun.err;
    EXPECT_EQ(lines(readFile(log)), (std::vector<std::string>{"start", "end", "start", "end"}));
}

}  // namespace
