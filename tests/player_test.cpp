// Tests of phoplayer: argument parsing, voice lookup, WAV files and phoneme durations in process, and
// the built player run as mowa runs it, with stand-in audio players (and, where the real synthesiser is
// not the point, a stand-in mbrola) put first on PATH, and once through a real PulseAudio server.
#include "player/player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "player/args.h"
#include "player/process.h"
#include "player/turns.h"
#include "player/voice.h"
#include "player/wav.h"

// The process's own environment, copied whole into each player started by posix_spawn, so that the
// changes a ScopedEnv makes reach the player.
extern char** environ;

namespace fs = std::filesystem;
using namespace mowa::player;

namespace {

// The installed synthesiser and its Polish voice. Tests that need real speech first check that
// both are regular files, and skip when either is missing.
const fs::path realMbrola = "/usr/bin/mbrola";
const fs::path realPl1 = "/usr/share/mbrola/pl1/pl1";

// ThreadSanitizer holds a signal's handler back until the program next calls a function it watches, so
// a player built with it may not answer a stop signal while it waits in the system.
#if defined(__SANITIZE_THREAD__)
constexpr bool signalsHeldBack = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool signalsHeldBack = true;
#else
constexpr bool signalsHeldBack = false;
#endif
#else
constexpr bool signalsHeldBack = false;
#endif

// "Ala ma kota." as mowa writes it: phoneme and pause lines, the last "_ 50" without a line end.
constexpr std::string_view alaMaKota =
    "a 70 0 218 \nl 60 0 216 \na 70 0 214 \n_ 50\nm 60 0 212 \na 70 0 210 \n_ 50\n"
    "k 70 0 208 \no 70 0 206 \nt 70 0 204 \na 110 0 200 \n_ 50\n_ 50";

// A fresh, uniquely named scratch folder under the system's temporary folder. It is removed with
// everything in it when the object goes out of scope. It can be neither copied nor assigned, so
// exactly one object removes the folder.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX of the template in place, so the name must sit in a
        // writable buffer; a std::string's data() provides one.
        std::string name = (fs::temp_directory_path() / "phoplayer-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // fs::canonical resolves any symbolic link in the temporary folder's path. Paths built
        // from path() are then the same as the resolved paths that the player writes in its
        // messages and that the file system reports.
        path_ = fs::canonical(name);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Errors are collected into an ignored error_code rather than thrown, because an exception
    // leaving a destructor would end the whole test run.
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

// A file that cannot be opened reads as an empty string, since the failed stream yields an empty
// iterator range. Tests therefore compare a missing file and an empty one alike.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the life of the object (unset when `value` is null).
class ScopedEnv {
public:
    // Any earlier value is kept in old_ before it is overwritten. The destructor can then restore
    // the exact previous state: set back when there was a value, unset when there was none.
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

// Changes the working folder of the whole process, not just of the calling thread, and changes it
// back when destroyed. Players started meanwhile inherit it, which is how the tests run the player
// on relative names, as mowa does.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

// Splits on '\n' with getline. The last line counts even without a line end, a final line end adds
// no empty entry, and empty text gives no lines. A '\r' before a line end stays part of its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Arguments

std::vector<std::string_view> views(const std::vector<std::string>& args) {
    // The views point into the strings of `args`, so the vector passed in must outlive every use
    // of the result.
    return std::vector<std::string_view>(args.begin(), args.end());
}

// One accepted command line and the fields the parser must fill. rate and pitch default to empty,
// which stands for "not given on the command line".
struct AcceptedCase {
    std::vector<std::string> args;
    Mode mode;
    std::string database, volume, phoFile, wavFile;
    std::string rate = "", pitch = "";
};

// Each case reorders, adds or drops options. The parser must give the same fields whatever the
// order. In the --stop cases without a file, phoFile falls back to "mowa.pho".
TEST(PlayerArgs, AcceptsEachModeWithItsArgumentsInAnyOrder) {
    const AcceptedCase cases[] = {
        {{"database=pl1", "vol=1.5", "mowa.pho"}, Mode::speak, "pl1", "1.5", "mowa.pho", ""},
        {{"mowa.pho", "vol=2", "database=pl1"}, Mode::speak, "pl1", "2", "mowa.pho", ""},
        {{"vol=0.25", "/tmp/a b/x.pho", "database=pl_1-X"},
         Mode::speak,
         "pl_1-X",
         "0.25",
         "/tmp/a b/x.pho",
         ""},
        {{"database=pl1", "vol=1e-1", "dir/a=b.pho"}, Mode::speak, "pl1", "1e-1", "dir/a=b.pho", ""},
        {{"database=pl1", "vol=0.01", "a.pho"}, Mode::speak, "pl1", "0.01", "a.pho", ""},
        {{"database=pl1", "vol=3", "a.pho"}, Mode::speak, "pl1", "3", "a.pho", ""},
        {{"--wav", "out.wav", "database=pl1", "vol=1.5", "mowa.pho"},
         Mode::writeWav,
         "pl1",
         "1.5",
         "mowa.pho",
         "out.wav"},
        {{"database=pl1", "mowa.pho", "-w", "d/o.wav", "vol=1"},
         Mode::writeWav,
         "pl1",
         "1",
         "mowa.pho",
         "d/o.wav"},
        {{"database=pl1", "rate=2", "vol=1.5", "pitch=0.8", "a.pho"},
         Mode::speak,
         "pl1",
         "1.5",
         "a.pho",
         "",
         "2",
         "0.8"},
        {{"pitch=4", "-w", "o.wav", "rate=0.25", "database=pl1", "vol=1", "a.pho"},
         Mode::writeWav,
         "pl1",
         "1",
         "a.pho",
         "o.wav",
         "0.25",
         "4"},
        {{"--stop"}, Mode::stop, "", "", "mowa.pho", ""},
        {{"--stop", "talk/x.pho"}, Mode::stop, "", "", "talk/x.pho", ""},
        {{"x.pho", "--stop"}, Mode::stop, "", "", "x.pho", ""},
    };
    // SCOPED_TRACE prints the arguments of a failing case, so one loop over many cases still shows
    // which one broke.
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string_view> args = views(c.args);
        ParseResult result = parsePlayerArgs(args);
        // ASSERT rather than EXPECT: when parsing did not succeed, the fields below hold nothing
        // meaningful, so the round stops after showing the parser's problem text.
        ASSERT_EQ(result.outcome, ParseOutcome::run) << result.problem;
        EXPECT_EQ(result.args.mode, c.mode);
        EXPECT_EQ(result.args.database, c.database);
        EXPECT_EQ(result.args.volume, c.volume);
        EXPECT_EQ(result.args.phoFile, c.phoFile);
        EXPECT_EQ(result.args.wavFile, c.wavFile);
        EXPECT_EQ(result.args.rate, c.rate);
        EXPECT_EQ(result.args.pitch, c.pitch);
    }
}

// A command line the parser must refuse. Only a piece of the message is checked, so the wording
// around it may change.
struct RefusedCase {
    std::vector<std::string> args;
    std::string problemPart;  // a piece the problem text must hold
};

// Covers missing, repeated and malformed arguments, the volume range 0.01 to 3 and the rate and
// pitch range 0.25 to 4. Voice names that could climb out of a folder or carry spaces or line ends
// are refused, as are options that --stop does not take.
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
        // mbrola refuses the first, saturates every sample on the second; the message gives the range.
        {{"database=pl1", "vol=1e-300", "mowa.pho"}, "bad volume '1e-300' (a number from 0.01 to 3)"},
        {{"database=pl1", "vol=1e308", "mowa.pho"}, "bad volume '1e308' (a number from 0.01 to 3)"},
        {{"database=pl1", "vol=0.0099", "mowa.pho"}, "from 0.01 to 3"},
        {{"database=pl1", "vol=3.01", "mowa.pho"}, "from 0.01 to 3"},
        {{"database=", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=../pl1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1/pl1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=..", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl 1", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1\n", "vol=1.5", "mowa.pho"}, "bad voice name"},
        {{"database=pl1", "vol=1.5", "-v", "mowa.pho"}, "unknown option '-v'"},
        {{"database=pl1", "vol=1.5", "-"}, "unknown option '-'"},
        {{"database=pl1", "vol=1.5", ""}, "empty phoneme file name"},
        {{"database=pl1", "vol=1.5", "mowa.pho", "--wav"}, "--wav needs the name of the WAV file"},
        {{"-w", "", "database=pl1", "vol=1.5", "mowa.pho"}, "-w needs the name of the WAV file"},
        {{"-w", "a.wav", "--wav", "b.wav", "database=pl1", "vol=1.5", "mowa.pho"},
         "--wav given more than once"},
        {{"database=pl1", "vol=1", "rate=2", "rate=2", "a.pho"}, "rate= given more than once"},
        {{"database=pl1", "vol=1", "pitch=1", "pitch=1", "a.pho"}, "pitch= given more than once"},
        {{"database=pl1", "vol=1", "rate=", "a.pho"}, "bad rate '' (a number from 0.25 to 4)"},
        {{"database=pl1", "vol=1", "rate=0", "a.pho"}, "bad rate '0' (a number from 0.25 to 4)"},
        {{"database=pl1", "vol=1", "rate=4.5", "a.pho"}, "bad rate"},
        {{"database=pl1", "vol=1", "rate=fast", "a.pho"}, "bad rate"},
        {{"database=pl1", "vol=1", "pitch=0.2", "a.pho"}, "bad pitch '0.2' (a number from 0.25 to 4)"},
        {{"database=pl1", "vol=1", "pitch=-1", "a.pho"}, "bad pitch"},
        {{"database=pl1", "vol=1", "pitch=nan", "a.pho"}, "bad pitch"},
        {{"--stop", "database=pl1"}, "--stop takes no voice, volume, rate or pitch"},
        {{"--stop", "rate=2"}, "--stop takes no voice, volume, rate or pitch"},
        {{"--stop", "a.pho", "b.pho"}, "more than one phoneme file"},
        {{"--stop", "--stop"}, "--stop given more than once"},
        {{"--stop", "-x"}, "unknown option '-x'"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string_view> args = views(c.args);
        ParseResult result = parsePlayerArgs(args);
        EXPECT_EQ(result.outcome, ParseOutcome::usageError);
        EXPECT_NE(result.problem.find(c.problemPart), std::string::npos) << result.problem;
    }
}

// --help anywhere wins, even when other arguments are bad or unknown, so the outcome is help
// rather than a usage error.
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
    // The fixed search order without a voice folder of one's own: nested, flat and voices/ under
    // /usr/share/mbrola, then nested and flat under /usr/local/share/mbrola.
    const std::vector<fs::path> standard = {
        "/usr/share/mbrola/pl1/pl1",       "/usr/share/mbrola/pl1",       "/usr/share/mbrola/voices/pl1",
        "/usr/local/share/mbrola/pl1/pl1", "/usr/local/share/mbrola/pl1",
    };
    // A null and an empty folder name both mean "no folder of one's own": the list is only the
    // standard one.
    EXPECT_EQ(voiceCandidates("pl1", nullptr), standard);
    EXPECT_EQ(voiceCandidates("pl1", ""), standard);

    // A folder of one's own adds its nested and flat candidates ahead of all the standard ones, in
    // that order.
    std::vector<fs::path> withOwn = {"/v/pl1/pl1", "/v/pl1"};
    withOwn.insert(withOwn.end(), standard.begin(), standard.end());
    EXPECT_EQ(voiceCandidates("pl1", "/v"), withOwn);
}

// Checks that only a regular file answers. A folder at a candidate path, or a file of another
// name, leaves the voice unfound.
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
        // The voice folder is passed as a C string, as it would come from the environment.
        std::optional<fs::path> found = findVoice("zzv", voices.path().c_str());
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, voices.path() / *c.expected);
        } else {
            // The message after << is built only when the expectation fails, and then `found`
            // holds a value, so dereferencing it here is sound.
            EXPECT_FALSE(found.has_value()) << *found;
        }
    }
}

// The candidate is a symbolic link to a file elsewhere. The link's own path is returned, not the
// file it points at.
TEST(VoiceLookup, FollowsASymlinkToTheVoice) {
    TempDir dir;
    writeFile(dir.path() / "store" / "zzv-1", "voice");
    fs::create_directories(dir.path() / "voices");
    fs::create_symlink(dir.path() / "store" / "zzv-1", dir.path() / "voices" / "zzv-1");
    std::optional<fs::path> found = findVoice("zzv-1", (dir.path() / "voices").c_str());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir.path() / "voices" / "zzv-1");
}

// Names that climb out of the folder, name the folder itself, or are empty must never yield a
// candidate, whatever lies above the voice folder.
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

// A voice that exists but cannot be read counts as missing. The root user reads files whatever
// their permissions, so the case cannot arise there and is skipped.
TEST(VoiceLookup, SkipsAnUnreadableVoice) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir voices;
    writeFile(voices.path() / "zzv", "voice");
    fs::permissions(voices.path() / "zzv", fs::perms::none);
    EXPECT_FALSE(findVoice("zzv", voices.path().c_str()).has_value());
}

// When pl1 is installed it is found without a folder of one's own. A file of the same name in such
// a folder is preferred over it.
TEST(VoiceLookup, OwnFolderComesBeforeTheInstalledVoice) {
    if (!fs::is_regular_file(realPl1)) GTEST_SKIP() << "the pl1 voice is not installed";
    EXPECT_EQ(findVoice("pl1", nullptr), realPl1);
    TempDir voices;
    writeFile(voices.path() / "pl1", "voice");
    EXPECT_EQ(findVoice("pl1", voices.path().c_str()), voices.path() / "pl1");
}

// Reads `width` bytes at `at` as a little-endian number, from the most significant byte down. For
// example, the bytes 10 00 00 00 with width 4 give 16. The caller must make sure that at + width
// bytes exist.
std::uint32_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The first bytes of a voice database: magic, version, diphone count, pitch mark count (the long form
// after 16 zero bits, or the old 16-bit one), sound data size, sampling rate, period, coding.
std::string voiceHeader(int rate, bool oldForm = false) {
    // The writing counterpart of the reading function above: it puts out `width` bytes, least
    // significant first, and it shadows that function's name inside voiceHeader.
    auto little = [](std::uint32_t value, int width) {
        std::string bytes;
        for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        return bytes;
    };
    // The magic text is followed by a 2-byte diphone count, giving 13 bytes so far.
    std::string header = "MBROLA2.069" + little(1444, 2);
    // The long form adds 2 + 4 = 6 bytes and the old form only 2. The sampling rate therefore
    // starts at byte 23 in the long form and at byte 19 in the old form.
    header += oldForm ? little(24460, 2) : little(0, 2) + little(24460, 4);
    header += little(4725120, 4) + little(static_cast<std::uint32_t>(rate), 2) + little(92, 1) + little(1, 1);
    return header;
}

TEST(VoiceRate, IsReadFromTheHeaderOfTheVoice) {
    struct Case {
        const char* note;
        std::string header;
        std::optional<int> rate;
    };
    const Case cases[] = {
        {"a current database", voiceHeader(16000), 16000},
        {"another rate", voiceHeader(22050), 22050},
        {"the old 16-bit pitch mark count", voiceHeader(11025, true), 11025},
        {"cut short before the rate", voiceHeader(16000).substr(0, 23), std::nullopt},
        {"not a voice", "RIFF....WAVEfmt ...................", std::nullopt},
        {"empty", "", std::nullopt},
        {"a rate no voice has", voiceHeader(7), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(sampleRateInHeader(c.header), c.rate);
    }
}

TEST(VoiceRate, OfTheInstalledPolishVoiceIsSixteenKilohertz) {
    if (!fs::is_regular_file(realPl1)) GTEST_SKIP() << "the pl1 voice is not installed";
    // The error is preset to -1, so the test sees that the call sets it: to 0 on success and to
    // ENOENT for a missing file.
    int error = -1;
    EXPECT_EQ(voiceSampleRate(realPl1, error), 16000);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(voiceSampleRate("/nonexistent/pl1", error), std::nullopt);
    EXPECT_EQ(error, ENOENT);
}

// ---------------------------------------------------------------------------------------------------------
// WAV files and the length of a phoneme text

TEST(WavFile, HeaderTellsFormatAndSizes) {
    using namespace std::string_literals;
    // The complete expected header for 16000 Hz and 1000 data bytes, compared byte by byte. The
    // `s` literal keeps the embedded zero bytes in the string.
    const std::string expected =
        "RIFF\x0C\x04\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\x3E\0\0\0\x7D\0\0\x02\0\x10\0data\xE8\x03\0\0"s;
    auto header = wavHeader(16000, 1000);
    EXPECT_EQ(std::string(header.begin(), header.end()), expected);

    // The largest sound a WAV file holds: its RIFF size is the largest 32-bit number with whole samples.
    EXPECT_EQ(wavDataLimit % 2, 0u);
    EXPECT_LE(wavDataLimit + 36, 0xFFFFFFFFull);
    EXPECT_GT(wavDataLimit + 36 + 2, 0xFFFFFFFFull);
    auto largest = wavHeader(16000, static_cast<std::uint32_t>(wavDataLimit));
    // The RIFF size at offset 4 is the data size plus 36, the header bytes after the size field.
    // At the limit it is the largest even value that fits in 32 bits.
    EXPECT_EQ(little(std::string(largest.begin(), largest.end()), 4, 4), wavDataLimit + 36);
}

TEST(WavFile, LengthOfSpeechInBytesAndWords) {
    // 1000 ms at 16000 Hz is 16000 samples of 2 bytes each, 32000 bytes. 0.5 ms is 8 samples, 16
    // bytes. A duration too long to count is held at 2^63 rather than wrapping.
    EXPECT_EQ(sampleBytesFor(1000, 16000), 32000u);
    EXPECT_EQ(sampleBytesFor(0.5, 16000), 16u);
    EXPECT_EQ(sampleBytesFor(1e300, 16000), std::uint64_t{1} << 63);
    // 3723000 ms is 3723 s, that is 3600 + 120 + 3. Minutes and seconds are padded to two digits.
    EXPECT_EQ(describeLength(3723000), "1 h 02 min 03 s");
    // The limit holds 2147483629 samples, which at 16000 Hz is about 134217.7 s: 37 h, 16 min and
    // 57.7 s, shown rounded as 58 s.
    EXPECT_EQ(describeLength(double(wavDataLimit / 2) * 1000.0 / 16000), "37 h 16 min 58 s");
}

// Runs copyIntoWav on `samples` fed through a pipe into a fresh file; returns the result and the file.
std::pair<CopyResult, std::string> copyThroughPipe(const std::string& samples, std::uint64_t limit) {
    TempDir dir;
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // A feeder still writing when the copy stops meets a closed pipe: EPIPE, not the end of the tests.
    auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([&] {
        std::string_view rest = samples;
        while (!rest.empty()) {
            ssize_t n = ::write(ends[1], rest.data(), rest.size());
            // A failed or empty write ends the feeding. This is how the feeder stops when the copy
            // has already closed the read end.
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::close(ends[1]);
    });
    const fs::path path = dir.path() / "out.wav";
    // The file is created or truncated. Its contents are read back only after the copy and the
    // closing of every descriptor.
    int out = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CopyResult result = copyIntoWav(ends[0], out, 16000, limit);
    ::close(ends[0]);
    feeder.join();
    std::signal(SIGPIPE, oldPipeHandler);
    ::close(out);
    return {result, readFile(path)};
}

TEST(WavFile, CopiesEverySampleAndThenTheSizes) {
    std::string samples;
    // A repeating pattern modulo 251 rather than one repeated byte, so that a lost, doubled or
    // shifted block changes what is compared. Three megabytes is many pipe buffers.
    for (int i = 0; samples.size() < 3'000'000; ++i) samples += static_cast<char>(i * 7 % 251);
    auto [result, bytes] = copyThroughPipe(samples, wavDataLimit);
    EXPECT_EQ(result.end, CopyEnd::whole);
    EXPECT_EQ(result.dataBytes, samples.size());
    ASSERT_EQ(bytes.size(), wavHeaderBytes + samples.size());
    auto header = wavHeader(16000, static_cast<std::uint32_t>(samples.size()));
    EXPECT_EQ(bytes.substr(0, wavHeaderBytes), std::string(header.begin(), header.end()));
    // Compared with EXPECT_TRUE rather than EXPECT_EQ, so that a failure does not print megabytes
    // of sample bytes.
    EXPECT_TRUE(bytes.substr(wavHeaderBytes) == samples);
}

TEST(WavFile, SoundPastTheLimitIsNotPassedOffAsWhole) {
    // The limit lowered to a few blocks stands for the 4 GiB a WAV file can hold.
    const std::string samples(5 << 20, 'x');
    // Five MiB of sound against a limit of three MiB. The copy must report tooLong, and it may not
    // have taken more than the limit.
    auto [result, bytes] = copyThroughPipe(samples, 3 << 20);
    EXPECT_EQ(result.end, CopyEnd::tooLong);
    EXPECT_LE(result.dataBytes, std::uint64_t{3} << 20);
}

// Each text is written to a file. The descriptor is moved to byte 5 before the count, so the count
// must read the whole text from its start and leave the position where it was.
TEST(PhonemeText, DurationsAddUpOverLinesOfEveryShape) {
    struct Case {
        const char* note;
        std::string text;
        double milliseconds;
    };
    const Case cases[] = {
        {"mowa's own lines", std::string(alaMaKota), 850},
        {"pitch points and tabs", "a\t70 0 218 50 210 100 200\nb 30\n", 100},
        {"decimal durations and CR LF", "a 12.5 0 100\r\nb 7.5\r\n", 20},
        {"comments and flushes", "; a 1000\n# 500\na 10\n;\n", 10},
        {"blank lines and leading spaces", "\n   a 10\n\n b 5", 15},
        {"a symbol without a duration", "a\nb 10", 10},
        {"a duration that is not a number", "a x10\nb 10", 10},
        {"a line longer than any block", "a 10" + std::string(3 << 20, ' ') + "5\nb 1", 11},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TempDir dir;
        writeFile(dir.path() / "t.pho", c.text);
        int fd = ::open((dir.path() / "t.pho").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::lseek(fd, 5, SEEK_SET);
        int error = -1;
        std::optional<PhonemeLength> total = phonemeMilliseconds(fd, error);
        ASSERT_TRUE(total.has_value()) << std::strerror(error);
        EXPECT_DOUBLE_EQ(total->milliseconds, c.milliseconds);
        EXPECT_EQ(total->badLine, 0u);
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5) << "the text is read without moving its position";
        ::close(fd);
    }
}

// The stem is the name without its extension, with .wav or .lock put after it. A dot in a folder
// name, as in v1.2, is not taken as an extension.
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

// How a test starts the built player, beyond its arguments.
struct Start {
    // Tests build this by brace initialisation in field order, as Start{fd, {}} or Start{-1, {},
    // limit}, so reordering the fields changes what those tests pass. A value of -1 means the
    // descriptor is not handed on.
    int handedText = -1;                   // given as descriptor 3 with MOWA_PHO_FD=3
    std::vector<std::string> env;          // NAME=VALUE added to the test's environment
    rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the player
    int readyPipe = -1;                    // given as descriptor 4 with MOWA_READY_FD=4
    int inherited = -1;                    // given as descriptor 7, named to nobody (as a shell's 7>&1)
    int standardOutput = -1;               // the player's standard output instead of TAG.out
    std::vector<std::string> runAs = {};   // a program that runs the player (setpriv ... as another user)
};

// Starts the built player with `args`, in the current folder and environment, its output going to
// files in `scratch` named after `tag`.
pid_t startPlayer(const std::vector<std::string>& args, const fs::path& scratch, const std::string& tag,
                  const Start& how = {}) {
    // With runAs, the wrapping program becomes argv[0] and the player's path its first argument.
    // posix_spawn is then started on the wrapper.
    std::vector<std::string> argv = how.runAs;
    argv.push_back(PHOPLAYER_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgv;
    // The char pointers point into `argv`'s strings, which stay alive until the spawn is over.
    // posix_spawn wants non-const char*.
    for (std::string& arg : argv) rawArgv.push_back(arg.data());
    rawArgv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // The test's current environment is copied at start time, so ScopedEnv changes made before
    // this call reach the player. Extra entries are appended after it.
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), how.env.begin(), how.env.end());
    if (how.handedText >= 0) envStrings.emplace_back(std::string(phoFdVariable) + "=3");
    if (how.readyPipe >= 0) envStrings.emplace_back(std::string(readyFdVariable) + "=4");
    std::vector<char*> rawEnv;
    for (std::string& e : envStrings) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);

    // Standard input is /dev/null, so a player that read its input would see end of file at once
    // instead of waiting on the test's terminal.
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Every descriptor is opened close-on-exec. Only the ones duplicated below reach the player:
    // dup2 gives the new descriptor no close-on-exec flag.
    int out = ::open((scratch / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open((scratch / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, how.standardOutput >= 0 ? how.standardOutput : out,
                                     STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    if (how.handedText >= 0) posix_spawn_file_actions_adddup2(&actions, how.handedText, 3);
    if (how.readyPipe >= 0) posix_spawn_file_actions_adddup2(&actions, how.readyPipe, 4);
    if (how.inherited >= 0) posix_spawn_file_actions_adddup2(&actions, how.inherited, 7);
    // RLIMIT_FSIZE is set in the test process around the spawn, because the child inherits the
    // limit. It is put back right after, so the test's own writes are not limited.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = how.fileSizeLimit;
    ::setrlimit(RLIMIT_FSIZE, &limit);  // inherited by the player; the test writes nothing meanwhile
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp, so rawArgv[0] must be a path: PHOPLAYER_PATH or the runAs
    // program's full path.
    int error = posix_spawn(&pid, rawArgv[0], &actions, nullptr, rawArgv.data(), rawEnv.data());
    ::setrlimit(RLIMIT_FSIZE, &old);
    posix_spawn_file_actions_destroy(&actions);
    ::close(devNull);
    ::close(out);
    ::close(err);
    // A failed spawn is recorded, and the -1 pid is still returned; finishPlayer's wait then
    // reports its failure.
    EXPECT_EQ(error, 0);
    return pid;
}

// Waits for the player's end, then reads its output files. They are complete only after the exit.
RunResult finishPlayer(pid_t pid, const fs::path& scratch, const std::string& tag) {
    RunResult result;
    result.exit = waitForChild(pid);
    result.out = readFile(scratch / (tag + ".out"));
    result.err = readFile(scratch / (tag + ".err"));
    return result;
}

RunResult runPlayer(const std::vector<std::string>& args, const fs::path& scratch, const Start& how = {}) {
    return finishPlayer(startPlayer(args, scratch, "player", how), scratch, "player");
}

// Waits up to `seconds` for `done` to hold.
bool waitUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The players holding a place in the queue of the lock file at `lock`.
std::vector<QueuedPlayer> queueOf(const fs::path& lock) {
    int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<QueuedPlayer> players = queuedPlayers(fd);
    ::close(fd);  // the test holds no lock of its own, so closing costs nothing
    return players;
}

// Whether no process of the group runs any more (one killed a moment ago may still wait, dead, to be
// reaped by whoever adopted it).
bool processGroupGone(pid_t group) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::istringstream stat(readFile(entry.path() / "stat"));
        std::string pid, command, state;
        pid_t parent = 0, processGroup = 0;
        // pid (command) state ppid pgrp; the commands of these tests have no spaces in their names
        if (!(stat >> pid >> command >> state >> parent >> processGroup)) continue;
        // Zombies count as gone: they run nothing and hold no device, but the test cannot reap
        // those it did not start.
        if (processGroup == group && state != "Z") return false;
    }
    return true;
}

// What a finished WAV file holds.
struct Wav {
    std::uint16_t format = 0, channels = 0, bitsPerSample = 0;
    std::uint32_t sampleRate = 0;
    std::string data;
};

// Walks the RIFF chunks for "fmt " and "data"; nothing when the file is not a whole WAV, or its sizes
// do not match its length.
std::optional<Wav> parseWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
        little(bytes, 4, 4) != bytes.size() - 8) {
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false, haveData = false;
    // Chunks are read while a whole 8-byte chunk header fits. Trailing bytes shorter than a header
    // are left unread.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = little(bytes, at + 4, 4);
        std::size_t body = at + 8;
        // A chunk claiming more bytes than remain makes the file not whole.
        if (body + size > bytes.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            wav.format = little(bytes, body, 2);
            wav.channels = little(bytes, body + 2, 2);
            wav.sampleRate = little(bytes, body + 4, 4);
            wav.bitsPerSample = little(bytes, body + 14, 2);
            haveFormat = true;
        } else if (id == "data") {
            wav.data = bytes.substr(body, size);
            haveData = true;
        }
        // Chunks are padded to even length. A 3-byte chunk at `at` is followed by the next one at
        // at + 8 + 4.
        at = body + size + (size % 2);
    }
    // Both a format chunk of at least 16 bytes and a data chunk are needed. A header alone with no
    // sound is not a WAV file here.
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

std::vector<std::int16_t> samplesOf(const std::string& raw) {
    // An odd trailing byte is dropped: raw.size() / 2 whole samples are copied.
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// The mean of the absolute sample values, as a rough measure of loudness. No samples give 0 rather
// than a division by zero.
double meanLoudness(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (std::int16_t sample : samples) sum += std::abs(double(sample));
    return samples.empty() ? 0 : sum / double(samples.size());
}

// What the real mbrola makes of `pho` with pl1 at `volume`: raw samples, as it writes them to its output.
std::string mbrolaOwnSound(const fs::path& dir, std::string_view pho, const char* volume) {
    writeFile(dir / "own.pho", pho);
    const std::string raw = (dir / "own.raw").string();
    std::vector<std::string> argv{realMbrola.string(),        "-v", volume, realPl1.string(),
                                  (dir / "own.pho").string(), raw};
    SpawnResult started = spawnProgram(argv, {});
    EXPECT_EQ(started.error, 0);
    EXPECT_TRUE(waitForChild(started.pid).ok());
    return readFile(raw);
}

// The order in which the player tries the audio players. The expected arguments, "tried" lists and
// error messages in the tests below follow this order.
constexpr const char* audioPlayerNames[] = {"aplay", "paplay", "pw-play", "play"};

// A scratch folder with a bin folder for stand-in programs put first on PATH, and a voice folder
// holding the fake voice "fake1" (a voice header at 22050 Hz, which only a stand-in mbrola accepts).
class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin());
        writeFile(voices() / "fake1" / "fake1", voiceHeader(22050) + "not really a voice");
    }
    // Stopping the players of both folders ends any player a failed test left running, before the
    // scratch folder is removed.
    void TearDown() override {
        // No player of these tests outlives them.
        for (const fs::path& folder : {dir(), dir() / "other"}) runStop((folder / "mowa.pho").string());
    }

    fs::path dir() const { return scratch_.path(); }
    fs::path bin() const { return dir() / "bin"; }
    fs::path voices() const { return dir() / "voices"; }
    fs::path pho() const { return dir() / "mowa.pho"; }
    fs::path wav() const { return dir() / "mowa.wav"; }
    fs::path lock() const { return dir() / "mowa.lock"; }

    // The stand-ins first, then the PATH the tests were started with (where the real mbrola lives).
    std::string pathWithStandIns() const {
        const char* old = std::getenv("PATH");
        return bin().string() + ":" + (old != nullptr ? old : "/usr/bin:/bin");
    }

    void addStandIn(const std::string& name, const std::string& body) {
        writeFile(bin() / name, "#!/bin/sh\n" + body, true);
    }

    // An audio player that plays nothing: it keeps its arguments and what it was given.
    void addRecordingPlayer(const std::string& name = "aplay") {
        addStandIn(name, "printf '%s\\n' \"$@\" > '" + (dir() / (name + ".args")).string() + "'\ncat > '" +
                             (dir() / (name + ".received")).string() + "'\n");
    }

    // An audio player that cannot open an output: it says so and fails, as aplay does without a card.
    void addFailingPlayer(const std::string& name) {
        addStandIn(name, "echo " + name + " >> '" + (dir() / "tried").string() + "'\nexit 1\n");
    }

    // A synthesiser that records its arguments and input and writes a marker sound.
    void addStandInMbrola() {
        addStandIn("mbrola", "printf '%s\\n' \"$@\" > '" + (dir() / "mbrola.args").string() + "'\ncat > '" +
                                 (dir() / "mbrola.input").string() + "'\nprintf 'stand-in sound'\n");
    }

    // A synthesiser whose sound is its input, so what a player says shows which text it spoke.
    void addEchoingMbrola() { addStandIn("mbrola", "exec cat\n"); }

    // The files left in the scratch folder, apart from the tests' own.
    std::vector<std::string> leftBeside(const fs::path& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? dir() : folder)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("mowa") || name.starts_with(".mowa") || name.starts_with("out") ||
                name.starts_with(".out")) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Marks the test as skipped when mbrola or the pl1 voice is missing.
    void requireRealSynthesiser() {
        if (!fs::is_regular_file(realMbrola) || !fs::is_regular_file(realPl1)) {
            GTEST_SKIP() << "mbrola or its pl1 voice is not installed";
        }
    }

    // Runs "--stop" on the given phoneme file in the scratch folder and waits for it.
    RunResult runStop(const std::string& phoFile) { return runPlayer({"--stop", phoFile}, dir()); }

    // Starts a player and waits until it holds its place in the queue of its file.
    pid_t startQueued(const std::vector<std::string>& args, const std::string& tag, const fs::path& lockFile,
                      const Start& how = {}) {
        pid_t pid = startPlayer(args, dir(), tag, how);
        EXPECT_TRUE(waitUntil([&] {
            for (const QueuedPlayer& player : queueOf(lockFile))
                if (player.pid == pid) return true;
            return false;
        })) << tag
            << " never joined the queue";
        return pid;
    }

private:
    TempDir scratch_;
};

TEST_F(PlayerRun, StreamsMbrolasOwnSoundToTheAudioPlayerAndWritesNoFile) {
    requireRealSynthesiser();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    writeFile(pho(), alaMaKota);

    RunResult run = runPlayer({"database=pl1", "vol=1.5", pho().string()}, dir());
    ASSERT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
    EXPECT_EQ(run.err, "");

    // Raw 16-bit little-endian mono samples at the voice's rate, said on the command line.
    EXPECT_EQ(lines(readFile(dir() / "aplay.args")),
              (std::vector<std::string>{"-q", "-t", "raw", "-f", "S16_LE", "-c", "1", "-r", "16000"}));
    const std::string received = readFile(dir() / "aplay.received");
    EXPECT_TRUE(received == mbrolaOwnSound(dir(), alaMaKota, "1.5")) << "the audio player got other bytes";
    const double expectedMs = totalDurationMs(alaMaKota);
    // received.size() / 2 samples at 16000 Hz, converted to milliseconds, must be within 5 % of
    // the text's 850 ms.
    EXPECT_NEAR(double(received.size() / 2) * 1000.0 / 16000.0, expectedMs, expectedMs * 0.05);
    EXPECT_GT(meanLoudness(samplesOf(received)), 100.0) << "the sound is silent";
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho"})) << "no sound file is made";
}

TEST_F(PlayerRun, VolumeRatioScalesTheSound) {
    requireRealSynthesiser();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    writeFile(pho(), alaMaKota);

    std::vector<double> loudness;
    // The same text at two volumes. The mean loudness of the second must be half the first, within
    // 0.02.
    for (const char* volume : {"vol=1", "vol=0.5"}) {
        RunResult run = runPlayer({"database=pl1", volume, pho().string()}, dir());
        ASSERT_TRUE(run.exit.ok()) << volume << ": " << run.err;
        loudness.push_back(meanLoudness(samplesOf(readFile(dir() / "aplay.received"))));
    }
    ASSERT_GT(loudness[0], 0.0);
    EXPECT_NEAR(loudness[1] / loudness[0], 0.5, 0.02);
}

TEST_F(PlayerRun, RateAndPitchBecomeMbrolasTimeAndPitchRatios) {
    addStandInMbrola();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    const std::string voice = (voices() / "fake1" / "fake1").string();
    struct Case {
        std::vector<std::string> ratios;
        std::vector<std::string> mbrola;
    };
    // -t is the inverse of the rate, and pitch is passed as -f. The voice's full path and "-" for
    // input and output come after them. An explicit rate=1 still gives "-t 1".
    const std::vector<Case> cases = {
        {{}, {"-v", "1.5", voice, "-", "-"}},
        {{"rate=2"}, {"-v", "1.5", "-t", "0.5", voice, "-", "-"}},
        {{"rate=0.3"}, {"-v", "1.5", "-t", "3.33333", voice, "-", "-"}},
        {{"pitch=1.25", "rate=1"}, {"-v", "1.5", "-t", "1", "-f", "1.25", voice, "-", "-"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"vol=1.5", "database=fake1", pho().string()};
        // The ratio arguments go in front, so they are also checked in positions other than last.
        args.insert(args.begin(), c.ratios.begin(), c.ratios.end());
        RunResult run = runPlayer(args, dir());
        ASSERT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(lines(readFile(dir() / "mbrola.args")), c.mbrola);
    }
}

TEST_F(PlayerRun, RateShortensAndPitchRaisesTheRealSpeech) {
    requireRealSynthesiser();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    // A sentence with a voiced vowel in every syllable, so the strongest repeat interval of the
    // whole sound is the voice's pitch period.
    const std::string sentence =
        "a 70 0 220 \nl 50 0 216 \na 70 0 214 \nm 110 0 210 \na 70 0 208 \nk 50 0 204 \no 70 0 202 \nt 50 0 "
        "200 \n"
        "a 70 0 204 \n_ 50";
    writeFile(pho(), sentence);
    const fs::path out = dir() / "out.wav";
    const auto sound = [&](std::vector<std::string> ratios) {
        std::vector<std::string> args = {"--wav", out.string(), "database=pl1", "vol=1.5", pho().string()};
        args.insert(args.begin(), ratios.begin(), ratios.end());
        RunResult run = runPlayer(args, dir());
        EXPECT_TRUE(run.exit.ok()) << run.err;
        std::optional<Wav> wav = parseWav(readFile(out));
        return wav ? samplesOf(wav->data) : std::vector<std::int16_t>{};
    };
    // Rate 2 must give about half the samples, and rate 0.5 about twice as many.
    const std::vector<std::int16_t> normal = sound({}), fast = sound({"rate=2"}), slow = sound({"rate=0.5"});
    ASSERT_FALSE(normal.empty());
    EXPECT_NEAR(double(fast.size()) / normal.size(), 0.5, 0.03);
    EXPECT_NEAR(double(slow.size()) / normal.size(), 2.0, 0.06);

    // The strongest period of the voiced sound: a pitch of 2 halves it.
    const auto period = [](const std::vector<std::int16_t>& s) {
        std::size_t best = 0;
        double strongest = 0;
        // Lags from 20 to 266 samples cover pitches from 800 Hz down to 60 Hz at 16000 Hz. A voice
        // at 200 Hz shows its strongest sum at a lag of 80.
        for (std::size_t lag = 16000 / 800; lag <= 16000 / 60; ++lag) {
            double sum = 0;
            for (std::size_t i = 0; i + lag < s.size(); ++i) sum += double(s[i]) * s[i + lag];
            // The comma operator assigns both values within one if statement.
            if (sum > strongest) strongest = sum, best = lag;
        }
        return double(best);
    };
    const double high = period(sound({"pitch=2"})), usual = period(normal);
    ASSERT_GT(usual, 0);
    // Doubling the pitch halves the period. A usual period of 80 samples must fall to about 40,
    // within 8 %.
    EXPECT_NEAR(high / usual, 0.5, 0.08) << usual << " samples against " << high;
}

TEST_F(PlayerRun, HandsThePhonemeTextAndVolumeToMbrolaAndTheVoicesRateToThePlayer) {
    addStandInMbrola();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    // The database comes last here, to show again that the order of the arguments does not matter
    // to the run.
    RunResult run = runPlayer({"vol=1.5", pho().string(), "database=fake1"}, dir());
    ASSERT_TRUE(run.exit.ok()) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir() / "mbrola.input"), alaMaKota);
    // mbrola -v 1.5 VOICE - -: the text on its input, the raw sound on its output.
    EXPECT_EQ(lines(readFile(dir() / "mbrola.args")),
              (std::vector<std::string>{"-v", "1.5", (voices() / "fake1" / "fake1").string(), "-", "-"}));
    EXPECT_EQ(lines(readFile(dir() / "aplay.args")),
              (std::vector<std::string>{"-q", "-t", "raw", "-f", "S16_LE", "-c", "1", "-r", "22050"}));
    EXPECT_EQ(readFile(dir() / "aplay.received"), "stand-in sound");
}

TEST_F(PlayerRun, AudioPlayersAreTriedInTurnEachHearingTheTextFromItsStart) {
    requireRealSynthesiser();
    // Each player is reached when those before it fail without taking a sample (as one does that finds no
    // sound card or server); one that dies partway through is another matter (see below).
    const std::vector<std::string> expectedArgs[] = {
        {"-q", "-t", "raw", "-f", "S16_LE", "-c", "1", "-r", "16000"},
        {"--raw", "--format=s16le", "--channels=1", "--rate=16000"},
        {"--format", "s16", "--channels", "1", "--rate", "16000", "-"},
        {"-q", "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-c", "1", "-r", "16000", "-"},
    };
    std::string longer;
    // Twenty copies of the sentence give more than 100 000 bytes of sound, so a player that was
    // not handed the stream from its first byte would show a difference.
    for (int i = 0; i < 20; ++i) longer += std::string(alaMaKota) + "\n";
    const std::string own = mbrolaOwnSound(dir(), longer, "1.5");
    ASSERT_GT(own.size(), 100'000u);
    for (int reached = 0; reached < 4; ++reached) {
        SCOPED_TRACE(audioPlayerNames[reached]);
        fs::remove_all(bin());
        fs::create_directories(bin());
        fs::remove(dir() / "tried");
        for (int before = 0; before < reached; ++before) {
            const std::string name = audioPlayerNames[before];
            addFailingPlayer(name);
        }
        addRecordingPlayer(audioPlayerNames[reached]);
        ScopedEnv path("PATH", pathWithStandIns().c_str());
        writeFile(pho(), longer);

        RunResult run = runPlayer({"database=pl1", "vol=1.5", pho().string()}, dir());
        ASSERT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(run.err, "");
        // Only the failing players before the one reached leave their names in "tried". The list
        // is empty when aplay is the one reached.
        EXPECT_EQ(lines(readFile(dir() / "tried")),
                  std::vector<std::string>(audioPlayerNames, audioPlayerNames + reached));
        EXPECT_EQ(lines(readFile(dir() / (std::string(audioPlayerNames[reached]) + ".args"))),
                  expectedArgs[reached]);
        const std::string received = readFile(dir() / (std::string(audioPlayerNames[reached]) + ".received"));
        EXPECT_EQ(received.size(), own.size());
        EXPECT_TRUE(received == own) << "the sound did not reach the player whole, from its start";
    }
}

TEST_F(PlayerRun, WithoutAWorkingAudioPlayerTheSoundGoesBesideAndItsPlaceIsTold) {
    addStandInMbrola();
    for (const char* player : audioPlayerNames) addFailingPlayer(player);
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    writeFile(wav(), "the sound of an earlier run");

    // As mowa starts it: a relative name, in the phoneme file's folder.
    ScopedCwd cwd(dir());
    // The phoneme file is named relatively, but the message must give the WAV file's absolute
    // path, as checked below.
    RunResult run = runPlayer({"database=fake1", "vol=1.5", "mowa.pho"}, dir());
    EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit);
    EXPECT_EQ(lines(readFile(dir() / "tried")),
              (std::vector<std::string>{"aplay", "paplay", "pw-play", "play"}));
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("no audio player (aplay, paplay, pw-play, play)"), std::string::npos) << run.err;
    // The message ends with the WAV file's full path and a line end, so mowa can take the path
    // from the end of the line.
    EXPECT_NE(run.err.find(" " + wav().string() + "\n"), std::string::npos) << run.err;
    std::optional<Wav> sound = parseWav(readFile(wav()));
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->sampleRate, 22050u);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(sound->data, "stand-in sound");
    // The earlier mowa.wav was replaced by the new sound. The lock remains, and no temporary file
    // is left behind.
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho", "mowa.wav"}));
}

TEST_F(PlayerRun, WavOptionWritesTheSpeechAndPlaysNothing) {
    requireRealSynthesiser();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    writeFile(pho(), alaMaKota);
    fs::create_directories(dir() / "other");
    // A WAV file of the same name already exists. The run must replace it with a whole WAV file.
    const fs::path out = dir() / "other" / "out.wav";
    writeFile(out, "an older file of that name");

    for (const char* flag : {"--wav", "-w"}) {
        SCOPED_TRACE(flag);
        RunResult run = runPlayer({flag, out.string(), "database=pl1", "vol=1.5", pho().string()}, dir());
        ASSERT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(run.err, "");
        std::optional<Wav> sound = parseWav(readFile(out));
        ASSERT_TRUE(sound.has_value()) << "not a whole WAV file";
        EXPECT_EQ(sound->format, 1) << "PCM";
        EXPECT_EQ(sound->channels, 1);
        EXPECT_EQ(sound->sampleRate, 16000u);
        EXPECT_EQ(sound->bitsPerSample, 16);
        EXPECT_TRUE(sound->data == mbrolaOwnSound(dir(), alaMaKota, "1.5"));
        EXPECT_FALSE(fs::exists(dir() / "aplay.args")) << "nothing is played";
        EXPECT_EQ(leftBeside(dir() / "other"), (std::vector<std::string>{"out.wav"}));
        // With --wav, no lock file is made beside the phoneme file, so no place in the queue is
        // taken.
        EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.pho"})) << "no turn is taken";
    }
}

TEST_F(PlayerRun, WavOptionDoesNotWaitForTheSpeakingPlayers) {
    addEchoingMbrola();
    addStandIn("aplay", "exec sleep 30\n");  // a player that speaks for long
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    const pid_t speaking = startQueued({"database=fake1", "vol=1.5", pho().string()}, "speaking", lock());

    const auto started = std::chrono::steady_clock::now();
    RunResult run = runPlayer(
        {"--wav", (dir() / "out.wav").string(), "database=fake1", "vol=1.5", pho().string()}, dir());
    EXPECT_TRUE(run.exit.ok()) << run.err;
    // Ten seconds is well below the 30-second sleep, so finishing this fast shows the --wav run
    // did not wait for the turn.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    std::optional<Wav> sound = parseWav(readFile(dir() / "out.wav"));
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->data, alaMaKota);
    // The stop ends the speaking player, which therefore does not exit successfully.
    EXPECT_EQ(runStop(pho().string()).exit.code, 0);
    EXPECT_FALSE(finishPlayer(speaking, dir(), "speaking").exit.ok());
}

TEST_F(PlayerRun, MissingVoiceNamesItsPackage) {
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    // Both the speaking and the --wav form must fail with a single line naming the voice's
    // package, before any lock is made.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"database=zz9", "vol=1.5", pho().string()},
          std::vector<std::string>{"--wav", (dir() / "out.wav").string(), "database=zz9", "vol=1.5",
                                   pho().string()}}) {
        RunResult run = runPlayer(args, dir());
        EXPECT_FALSE(run.exit.ok());
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("mbrola-zz9"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("non-free"), std::string::npos) << run.err;
        EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.pho"}));
    }
}

TEST_F(PlayerRun, MissingMbrolaNamesItsPackage) {
    addRecordingPlayer();
    ScopedEnv path("PATH", bin().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"database=fake1", "vol=1.5", pho().string()},
          std::vector<std::string>{"--wav", (dir() / "out.wav").string(), "database=fake1", "vol=1.5",
                                   pho().string()}}) {
        RunResult run = runPlayer(args, dir());
        EXPECT_FALSE(run.exit.ok());
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("package mbrola "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("contrib"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir() / "aplay.args"));
    }
    // A lock file remains, because the speaking form had already taken its place before it found
    // mbrola missing. The --wav form makes none.
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho"}));
}

TEST_F(PlayerRun, FailingMbrolaIsReportedWithItsOwnWordsAndLeavesNoSound) {
    struct Case {
        const char* note;
        std::string mbrola;
        bool playersWork;
        bool wavOption;
    };
    // mbrola writing nothing, mbrola writing half a sound into the sound file beside, and mbrola
    // writing half a sound with --wav: in each, the earlier files must stay as they were.
    const Case cases[] = {
        {"fails before any sound", "cat > /dev/null\necho 'FATAL ERROR : no diphone q-q' >&2\nexit 3\n", true,
         false},
        {"fails after some sound, into the sound file",
         "cat > /dev/null\nprintf 'half a sound'\n"
         "echo 'FATAL ERROR : no diphone q-q' >&2\nexit 3\n",
         false, false},
        {"fails after some sound, with --wav",
         "cat > /dev/null\nprintf 'half a sound'\n"
         "echo 'FATAL ERROR : no diphone q-q' >&2\nexit 3\n",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        fs::remove_all(bin());
        fs::create_directories(bin());
        fs::remove(dir() / "aplay.args");
        addStandIn("mbrola", c.mbrola);
        if (c.playersWork) {
            addRecordingPlayer();
        } else {
            for (const char* player : audioPlayerNames) addFailingPlayer(player);
        }
        ScopedEnv path("PATH", pathWithStandIns().c_str());
        ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
        writeFile(pho(), alaMaKota);
        writeFile(wav(), "the sound of an earlier run");
        writeFile(dir() / "out.wav", "an earlier written file");

        std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
        if (c.wavOption) args.insert(args.begin(), {"--wav", (dir() / "out.wav").string()});
        RunResult run = runPlayer(args, dir());
        // The player ends by its own exit with a non-zero status, not by a signal.
        EXPECT_TRUE(run.exit.exited);
        EXPECT_FALSE(run.exit.ok());
        // mbrola's own message, passed on as it was written, together with the player's line
        // giving the phoneme file and mbrola's status.
        EXPECT_NE(run.err.find("FATAL ERROR : no diphone q-q\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("mbrola could not synthesise " + pho().string() + " (exit status 3)"),
                  std::string::npos)
            << run.err;
        if (c.playersWork && !c.wavOption) {
            EXPECT_FALSE(fs::exists(dir() / "aplay.args")) << "nothing is played";
        }
        // Half a sound must never replace a whole one: both the earlier mowa.wav and the earlier
        // out.wav remain as they were.
        EXPECT_EQ(readFile(wav()), "the sound of an earlier run");
        EXPECT_EQ(readFile(dir() / "out.wav"), "an earlier written file");
        std::vector<std::string> left = leftBeside();
        // Whether a lock file exists depends on the mode, so it is taken out before the
        // comparison.
        left.erase(std::remove(left.begin(), left.end(), "mowa.lock"), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"mowa.pho", "mowa.wav", "out.wav"}));
    }
}

TEST_F(PlayerRun, MbrolaQuittingWithoutReadingItsInputIsAFailure) {
    // This mbrola exits at once without reading its input.
    addStandIn("mbrola", "exit 1\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    std::string big;
    while (big.size() < 1 << 20) big += "a 70 0 218 \n";
    writeFile(pho(), big + "_ 50");

    RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir());
    // The player must survive writing to the closed pipe, since a death by SIGPIPE would not be a
    // normal exit, and must report mbrola's status instead.
    EXPECT_TRUE(run.exit.exited) << "the player itself must not die: " << describeExit(run.exit);
    EXPECT_FALSE(run.exit.ok());
    EXPECT_NE(run.err.find("exit status 1"), std::string::npos) << run.err;
}

TEST_F(PlayerRun, MissingPhonemeFileIsReported) {
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    const fs::path missing = dir() / "nothere.pho";
    // The phoneme file does not exist. The error must name it and give the system's "No such file"
    // message.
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
    // Usage errors exit with 2 and print one line holding the usage line on standard error. --help
    // exits with 0 and prints the full text on standard output.
    const Case cases[] = {
        {{}, 2, false},
        {{"database=pl1", "vol=loud", "mowa.pho"}, 2, false},
        {{"database=pl1", "vol=1e-300", "mowa.pho"}, 2, false},
        {{"database=pl1", "vol=1e308", "mowa.pho"}, 2, false},
        {{"database=../pl1", "vol=1.5", "mowa.pho"}, 2, false},
        {{"--stop", "a.pho", "b.pho"}, 2, false},
        {{"--help"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        RunResult run = runPlayer(c.args, dir());
        EXPECT_TRUE(run.exit.exited);
        EXPECT_EQ(run.exit.code, c.status);
        if (c.usageOnStdout) {
            EXPECT_TRUE(run.out.starts_with(usageLine)) << run.out;
            for (const char* option :
                 {"--wav", "-w", "--stop", "MOWA_PHO_FD", "MBROLA_VOICE_DIR", "0.01 to 3"})
                EXPECT_NE(run.out.find(option), std::string::npos) << option;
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
    addStandIn("aplay", "while [ ! -e '" + go + "' ]; do sleep 0.01; done\ncat > '" +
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
    // An ignored SIGCHLD passes through exec, so the player starts with it ignored. Under that
    // setting, a process's ended children are reaped at once, and a wait for them finds nothing.
    std::signal(SIGCHLD, SIG_IGN);
    int error = posix_spawn(&pid, rawArgv[0], &actions, nullptr, rawArgv.data(), environ);
    // The test restores the default right after the spawn, so its own wait for the player can
    // still collect the exit status.
    std::signal(SIGCHLD, SIG_DFL);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err);
    ASSERT_EQ(error, 0);
    writeFile(go, "");

    RunResult run = finishPlayer(pid, dir(), "player");
    EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir() / "played"), "stand-in sound");
}

TEST_F(PlayerRun, PlayersOfOneFileSpeakOneAtATimeInTheOrderTheyWereStarted) {
    addEchoingMbrola();
    // While it "plays", this stand-in holds a marker: one starting meanwhile finds it.
    const std::string log = (dir() / "turns").string();
    const std::string marker = (dir() / "playing").string();
    addStandIn("aplay", "[ -e '" + marker + "' ] && echo overlap >> '" + log + "'\n: > '" + marker +
                            "'\nsound=$(cat)\nsleep 0.1\necho \"$sound\" >> '" + log + "'\nrm -f '" + marker +
                            "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());

    // Each player is started on a text of its own and holds its place before the next one starts.
    std::vector<pid_t> players;
    std::vector<std::string> texts;
    for (int i = 0; i < 6; ++i) {
        texts.push_back("text " + std::to_string(i));
        // As mowa puts a new phoneme file in place: by renaming.
        writeFile(dir() / "new.pho", texts.back());
        fs::rename(dir() / "new.pho", pho());
        players.push_back(
            startQueued({"database=fake1", "vol=1.5", pho().string()}, "p" + std::to_string(i), lock()));
    }
    for (int i = 0; i < 6; ++i) {
        RunResult run = finishPlayer(players[i], dir(), "p" + std::to_string(i));
        EXPECT_TRUE(run.exit.ok()) << run.err;
    }
    // The log must hold the six texts in the order the players were started, and no "overlap"
    // line. Once all have finished, no place remains in the queue.
    EXPECT_EQ(lines(readFile(log)), texts);
    EXPECT_TRUE(queueOf(lock()).empty());
}

TEST_F(PlayerRun, ClosesTheReadyPipeOnceItHasItsPlaceAndBeforeItsTurn) {
    addEchoingMbrola();
    // The first player keeps its turn until the test lets it go.
    const std::string release = (dir() / "release").string();
    // The first player's audio player reads its sound and then waits for the "release" file, so
    // the first player keeps the turn until the test writes that file.
    addStandIn("aplay", "cat > /dev/null\nwhile [ ! -e '" + release + "' ]; do sleep 0.02; done\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), "text");
    const std::vector<std::string> args = {"database=fake1", "vol=1.5", pho().string()};
    const pid_t first = startQueued(args, "first", lock());

    int ends[2];
    // Both ends are close-on-exec, so only the copy duplicated as descriptor 4 reaches the second
    // player.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Start how;
    how.readyPipe = ends[1];
    const pid_t second = startPlayer(args, dir(), "second", how);
    ::close(ends[1]);
    // The read end sees the pipe's end once the second player has closed it: it is queued and waits.
    char byte = 0;
    // A read of 0 bytes is end of file: the second player has closed descriptor 4. The queue check
    // after it shows that this happened only once its place was held.
    EXPECT_EQ(::read(ends[0], &byte, 1), 0);
    ::close(ends[0]);
    bool queued = false;
    for (const QueuedPlayer& player : queueOf(lock())) queued = queued || player.pid == second;
    EXPECT_TRUE(queued) << "the pipe was closed before the player had its place";
    // Signal 0 only checks that the process exists. The second player is still alive, waiting for
    // its turn.
    EXPECT_EQ(::kill(second, 0), 0) << "the player waits for its turn";

    writeFile(release, "");
    EXPECT_TRUE(finishPlayer(first, dir(), "first").exit.ok());
    EXPECT_TRUE(finishPlayer(second, dir(), "second").exit.ok());
}

TEST_F(PlayerRun, EachPlayerSpeaksTheTextItWasStartedForWhateverLaterRunsWrite) {
    addEchoingMbrola();
    addStandIn("aplay", "cat >> '" + (dir() / "spoken").string() + "'\necho >> '" +
                            (dir() / "spoken").string() + "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());

    // A first player holds the turn while the others wait with the file renamed over under them.
    addStandIn("aplay", "while [ ! -e '" + (dir() / "go").string() + "' ]; do sleep 0.01; done\ncat >> '" +
                            (dir() / "spoken").string() + "'\necho >> '" + (dir() / "spoken").string() +
                            "'\n");
    writeFile(pho(), "first");
    const pid_t first = startQueued({"database=fake1", "vol=1.5", pho().string()}, "first", lock());

    writeFile(dir() / "handed.pho", "handed over");
    int handed = ::open((dir() / "handed.pho").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handed, 0);
    // The name says something else: the descriptor is what counts.
    writeFile(dir() / "next.pho", "by name");
    fs::rename(dir() / "next.pho", pho());
    // The handed descriptor is open on handed.pho, while the name passed on the command line
    // points at a file holding "by name".
    const pid_t byDescriptor =
        startQueued({"database=fake1", "vol=1.5", pho().string()}, "handed", lock(), Start{handed, {}});
    ::close(handed);
    const pid_t byName = startQueued({"database=fake1", "vol=1.5", pho().string()}, "byname", lock());
    // Later runs replace the file (as mowa does, by renaming) and even remove it.
    writeFile(dir() / "later.pho", "a later run");
    fs::rename(dir() / "later.pho", pho());
    // handed.pho is removed and mowa.pho replaced before the queued players speak. Each must still
    // speak the text it was started for: the first its own, the second through its descriptor, the
    // third by name.
    fs::remove(dir() / "handed.pho");
    writeFile(dir() / "go", "");

    for (auto [pid, tag] :
         {std::pair{first, "first"}, std::pair{byDescriptor, "handed"}, std::pair{byName, "byname"}}) {
        RunResult run = finishPlayer(pid, dir(), tag);
        EXPECT_TRUE(run.exit.ok()) << tag << ": " << run.err;
    }
    EXPECT_EQ(lines(readFile(dir() / "spoken")),
              (std::vector<std::string>{"first", "handed over", "by name"}));
}

TEST_F(PlayerRun, HandedDescriptorIsUsedOnlyWhenItHoldsARegularFileAndIsKeptFromTheChildren) {
    // Each notes what its descriptors above the standard three are open on, and its environment.
    auto noteDescriptors = [&](const std::string& child) {
        return "for f in /proc/$$/fd/*; do [ \"${f##*/}\" -gt 2 ] && readlink \"$f\"; done > '" +
               (dir() / (child + ".fds")).string() + "'\nenv > '" + (dir() / (child + ".env")).string() +
               "'\n";
    };
    addStandIn("mbrola", noteDescriptors("mbrola") + "exec cat\n");
    addStandIn("aplay", noteDescriptors("aplay") + "cat > '" + (dir() / "spoken").string() + "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), "by name");
    writeFile(dir() / "handed.pho", "handed over");

    struct Case {
        const char* note;
        std::string handedFile;  // empty: a pipe is handed
        std::string spoken;
    };
    const Case cases[] = {
        {"a regular file", (dir() / "handed.pho").string(), "handed over"},
        {"a pipe is not the phoneme text", "", "by name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        int ends[2] = {-1, -1};
        int handed = -1;
        std::string handedPipe = "none";
        if (c.handedFile.empty()) {
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            handed = ends[0];
            struct stat status {};
            ::fstat(handed, &status);
            // A pipe shows up under /proc as "pipe:[inode]", the form in which a child would see
            // the handed descriptor.
            handedPipe = "pipe:[" + std::to_string(status.st_ino) + "]";
        } else {
            handed = ::open(c.handedFile.c_str(), O_RDONLY | O_CLOEXEC);
        }
        RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir(), Start{handed, {}});
        // The write end is closed only after the run. Descriptor 3 is then a pipe that no one
        // wrote to, which the player must not take as the phoneme text.
        if (ends[1] >= 0) ::close(ends[1]);
        ::close(handed);
        EXPECT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(readFile(dir() / "spoken"), c.spoken);
        for (const char* child : {"mbrola", "aplay"}) {
            SCOPED_TRACE(child);
            // Neither the text, nor the lock, nor the handed descriptor reaches the children beyond their
            // standard streams.
            const std::vector<std::string> fds = lines(readFile(dir() / (std::string(child) + ".fds")));
            EXPECT_TRUE(std::none_of(fds.begin(), fds.end(), [&](const std::string& target) {
                return target.find(".pho") != std::string::npos ||
                       target.find(".lock") != std::string::npos || target == handedPipe;
            })) << ::testing::PrintToString(fds);
            // Nor is the variable naming the handed descriptor passed into the children's
            // environment.
            EXPECT_EQ(readFile(dir() / (std::string(child) + ".env")).find(phoFdVariable), std::string::npos);
        }
    }
}

// A stand-in that goes on until it is killed, writing a line to `pids` with its process id first (it
// leads its own process group, so its id names the group).
std::string endless(const fs::path& pids, const std::string& loop) {
    // `exec` keeps the shell's process id, so the id written first is the looping process's own.
    // Killing the group that id leads ends the loop and what it runs.
    return "echo $$ >> '" + pids.string() + "'\nexec sh -c 'while :; do " + loop + "; done'\n";
}

TEST_F(PlayerRun, StopEndsEveryPlayerOfTheFileWithItsChildrenAndLeavesOtherFolders) {
    if (signalsHeldBack) GTEST_SKIP() << "stop signals wait for ThreadSanitizer";
    const fs::path pids = dir() / "pids";
    const fs::path received = dir() / "received";
    // mbrola makes sound without end, slowly; the audio player takes it slowly.
    addStandIn("mbrola", endless(pids, "head -c 8000 /dev/zero; sleep 0.02"));
    // The audio player keeps what it takes in a file named after its player.
    addStandIn("aplay", "export p=$PPID\n" +
                            endless(pids, "head -c 4000 >> " + received.string() + ".$p; sleep 0.02"));
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    fs::create_directories(dir() / "other");
    writeFile(dir() / "other" / "mowa.pho", alaMaKota);

    const std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
    const pid_t speaking = startQueued(args, "speaking", lock());
    const pid_t waiting1 = startQueued(args, "waiting1", lock());
    const pid_t waiting2 = startQueued(args, "waiting2", lock());
    const pid_t elsewhere =
        startQueued({"database=fake1", "vol=1.5", (dir() / "other" / "mowa.pho").string()}, "elsewhere",
                    dir() / "other" / "mowa.lock");
    // The sound file of the speaking player's audio player. It grows for as long as sound is still
    // played.
    const fs::path heard = received.string() + "." + std::to_string(speaking);
    // Four ids are expected: mbrola and aplay of the speaking player, and mbrola and aplay of the
    // player in the other folder. Waiting players start nothing.
    ASSERT_TRUE(waitUntil([&] { return lines(readFile(pids)).size() == 4 && fs::exists(heard); }));

    RunResult stop = runStop(pho().string());
    EXPECT_EQ(stop.exit.code, 0) << stop.err;
    EXPECT_EQ(stop.err, "");
    // Once --stop has returned nothing of theirs runs or sounds any more.
    const auto soundAtStop = fs::file_size(heard);
    for (auto [pid, tag] : {std::pair{speaking, "speaking"}, std::pair{waiting1, "waiting1"},
                            std::pair{waiting2, "waiting2"}}) {
        int status = 0;
        // WNOHANG: each player must already have ended by the time --stop has returned, killed by
        // SIGTERM.
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), pid) << tag << " still runs";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << tag;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::string> started = lines(readFile(pids));
    ASSERT_EQ(started.size(), 4u) << "the waiting players started nothing";
    EXPECT_EQ(fs::file_size(heard), soundAtStop) << "sound went on after the stop";
    int stoppedChildren = 0;
    // Of the four groups, only the stopped player's two are gone. The other folder's mbrola and
    // aplay still run, which makes 2.
    for (const std::string& pid : started) stoppedChildren += processGroupGone(std::stoi(pid));
    EXPECT_EQ(stoppedChildren, 2) << "the stopped player's mbrola and audio player are gone, the other's not";
    EXPECT_TRUE(queueOf(lock()).empty());

    // The player of the other folder still speaks until it is stopped in turn.
    EXPECT_EQ(::waitpid(elsewhere, nullptr, WNOHANG), 0);
    EXPECT_EQ(runStop((dir() / "other" / "mowa.pho").string()).exit.code, 0);
    EXPECT_FALSE(finishPlayer(elsewhere, dir(), "elsewhere").exit.ok());
    // Once the other folder's player is stopped too, all four groups are gone.
    for (const std::string& pid : started) EXPECT_TRUE(processGroupGone(std::stoi(pid))) << pid;

    // Nothing left to stop is no failure, nor is a folder where no player ever ran.
    EXPECT_EQ(runStop(pho().string()).exit.code, 0);
    RunResult nothing = runStop((dir() / "none" / "mowa.pho").string());
    EXPECT_EQ(nothing.exit.code, 0);
    EXPECT_EQ(nothing.err, "");
    ScopedCwd cwd(dir());
    // Without a file name, --stop takes mowa.pho in the working folder, here the scratch folder.
    EXPECT_EQ(runPlayer({"--stop"}, dir()).exit.code, 0) << "mowa.pho of the working folder by default";
}

TEST_F(PlayerRun, StopSignalsEndAPlayerWithItsChildrenAndItsHalfMadeSoundFile) {
    if (signalsHeldBack) GTEST_SKIP() << "stop signals wait for ThreadSanitizer";
    const fs::path pids = dir() / "pids";
    addStandIn("mbrola", endless(pids, "head -c 8000 /dev/zero; sleep 0.02"));
    addStandIn("aplay", endless(pids, "head -c 4000 > /dev/null; sleep 0.02"));
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);
    writeFile(wav(), "a whole sound of an earlier run");

    struct Case {
        int signal;
        const char* mode;  // "speak": to the audio player; "beside": into mowa.wav; "wav": --wav out.wav
    };
    const Case cases[] = {{SIGTERM, "speak"}, {SIGINT, "speak"}, {SIGHUP, "speak"}, {SIGTERM, "beside"},
                          {SIGTERM, "wav"},   {SIGINT, "wav"},   {SIGHUP, "wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " while " + c.mode);
        fs::remove(pids);
        // In "speak" mode a working aplay is installed. In the other modes every audio player
        // fails, so the sound is written to a file.
        const bool playersWork = std::string(c.mode) == "speak";
        if (playersWork) {
            addStandIn("aplay", endless(pids, "head -c 4000 > /dev/null; sleep 0.02"));
        } else {
            for (const char* player : audioPlayerNames) addFailingPlayer(player);
        }
        std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
        if (std::string(c.mode) == "wav") args.insert(args.begin(), {"--wav", (dir() / "out.wav").string()});
        const pid_t player = startPlayer(args, dir(), "player");
        // Two children while speaking (mbrola and aplay); one while writing a file, since failing
        // players write no id.
        const std::size_t children = playersWork ? 2 : 1;
        ASSERT_TRUE(waitUntil([&] { return lines(readFile(pids)).size() == children; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some sound is made by now

        ASSERT_EQ(::kill(player, c.signal), 0);
        RunResult run = finishPlayer(player, dir(), "player");
        // The player must end by the very signal it was sent, not by an exit of its own.
        EXPECT_TRUE(!run.exit.exited && run.exit.signal == c.signal) << describeExit(run.exit);
        for (const std::string& pid : lines(readFile(pids)))
            EXPECT_TRUE(processGroupGone(std::stoi(pid))) << pid;
        EXPECT_EQ(readFile(wav()), "a whole sound of an earlier run");
        // No out.wav and no dot-file are listed: a half-made sound file is removed and never put
        // in place of the earlier one.
        EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.lock", "mowa.pho", "mowa.wav"}))
            << "no temporary file is left";
    }
}

TEST_F(PlayerRun, SoundFileThatDoesNotTakeEverySampleIsNeverPutInPlace) {
    // mbrola's sound: 200 KB, more than the file may hold.
    addStandIn("mbrola", "cat > /dev/null\nexec head -c 200000 /dev/zero\n");
    for (const char* player : audioPlayerNames) addFailingPlayer(player);
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), alaMaKota);

    // A small file system of its own, where it can be had (root may mount one).
    fs::create_directories(dir() / "small");
    // A 64 KiB tmpfs gives a real "No space left on device". Mounting it needs the root user,
    // otherwise that case is left out.
    const bool mounted = ::mount("tmpfs", (dir() / "small").c_str(), "tmpfs", 0, "size=64k") == 0;

    struct Case {
        const char* note;
        fs::path target;
        bool wavOption;
        rlim_t fileSizeLimit;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"file size limit, beside the phoneme file", wav(), false, 100'000, "File too large"},
        {"file size limit, --wav", dir() / "out.wav", true, 100'000, "File too large"},
    };
    if (mounted)
        cases.push_back({"full disk, --wav", dir() / "small" / "out.wav", true, RLIM_INFINITY,
                         "No space left on device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        writeFile(c.target, "an earlier whole sound");
        std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
        if (c.wavOption) args.insert(args.begin(), {"--wav", c.target.string()});
        // The file size limit for the player alone, set through the third field of Start.
        RunResult run = runPlayer(args, dir(), Start{-1, {}, c.fileSizeLimit});
        EXPECT_TRUE(run.exit.exited) << describeExit(run.exit);
        EXPECT_EQ(run.exit.code, 1);
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        // One line naming the target and the system's reason. The earlier whole sound must stay in
        // place.
        EXPECT_NE(run.err.find("cannot write " + c.target.string() + ": " + c.reason), std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(c.target), "an earlier whole sound");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(c.target.parent_path()))
            if (entry.path().filename().string().starts_with(".")) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{}) << "no temporary file is left";
    }
    if (mounted) ::umount((dir() / "small").c_str());
    // The test reports a skip only after the cases it could run, so the file size limit cases
    // still count without root.
    if (!mounted) GTEST_SKIP() << "the full-disk case needs a tmpfs of its own (root)";
}

TEST_F(PlayerRun, SpeechLongerThanAWavFileHoldsIsRefusedBeforeSynthesis) {
    addStandInMbrola();
    for (const char* player : audioPlayerNames) addFailingPlayer(player);
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    // 40 hours of pauses; at 22050 Hz a WAV file holds 27 h 03 min 12 s.
    writeFile(pho(), "_ 72000000\n_ 72000000\n");

    RunResult run = runPlayer(
        {"--wav", (dir() / "out.wav").string(), "database=fake1", "vol=1.5", pho().string()}, dir());
    EXPECT_EQ(run.exit.code, 1);
    EXPECT_EQ(run.err, "phoplayer: the speech of " + pho().string() +
                           " lasts 40 h 00 min 00 s, longer than the 27 h 03 min 12 s a WAV file can hold at "
                           "22050 Hz; no sound file written\n");
    EXPECT_FALSE(fs::exists(dir() / "mbrola.args")) << "mbrola was started";
    EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.pho"}));

    // 20 hours of phonemes fit, but not spoken at a quarter of the speed.
    writeFile(pho(), "_ 72000000\n");
    run = runPlayer(
        {"--wav", (dir() / "out.wav").string(), "database=fake1", "vol=1.5", "rate=0.25", pho().string()},
        dir());
    EXPECT_EQ(run.exit.code, 1);
    EXPECT_EQ(run.err, "phoplayer: the speech of " + pho().string() +
                           " lasts 80 h 00 min 00 s, longer than the 27 h 03 min 12 s a WAV file can hold at "
                           "22050 Hz; no sound file written\n");
    EXPECT_FALSE(fs::exists(dir() / "mbrola.args")) << "mbrola was started";
}

// A lock on the whole file, from the start, taken by some other program: no player's place, and the
// search for places must still end.
TEST(QueuedPlayers, AWholeFileLockOfAnotherProgramIsNoPlace) {
    TempDir dir;
    const fs::path lock = dir.path() / "mowa.lock";
    writeFile(lock, "");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // A forked child takes the lock, so the lock belongs to another process. Locks a process holds
    // are not reported to that process itself when it asks.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test, even one that crashes
        const int fd = ::open(lock.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        // An l_len of 0 locks from l_start to the end of the file, including any bytes written
        // later.
        whole.l_whence = SEEK_SET;  // from byte 0 to the end of the file, however long it grows
        if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0) ::_exit(1);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The read blocks until the child writes its byte after locking. It returns 1 only on success,
    // and 0 when the child exited first.
    const bool locked = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::vector<QueuedPlayer> players;
    // The queue is read only while the child holds its lock, and the child is killed before the
    // assertions, so a failing assertion leaves no holder behind.
    if (locked) players = queueOf(lock);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(locked);
    EXPECT_TRUE(players.empty());
}

TEST(StopPlayers, KillsAPlayerThatDoesNotEndWhenAskedTogetherWithItsChildren) {
    TempDir dir;
    const fs::path lockFile = dir.path() / "mowa.lock";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // A player that ignores SIGTERM, holds its place in the queue and has a child in a group of its own.
    const pid_t player = ::fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        // The forked player ignores SIGTERM, so stopPlayers must fall back to SIGKILL.
        std::signal(SIGTERM, SIG_IGN);
        Turn turn;
        if (turn.join(lockFile).error != 0) std::_Exit(1);
        // The third argument places the sleep in a process group of its own. The stop must end
        // that group too.
        SpawnResult child = spawnProgram({"sleep", "30"}, {}, true);
        if (::write(report[1], &child.pid, sizeof child.pid) != sizeof child.pid) std::_Exit(1);
        for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t child = -1;
    ASSERT_EQ(::read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(report[0]);
    ASSERT_EQ(queueOf(lockFile).size(), 1u);

    std::ostringstream err;
    // A stop that had to use SIGKILL still counts as success, with nothing written to the error
    // stream.
    EXPECT_EQ(stopPlayers(lockFile, err, 200), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    ChildExit ended = waitForChild(player);
    EXPECT_EQ(ended.signal, SIGKILL) << describeExit(ended);
    EXPECT_TRUE(waitUntil([&] { return processGroupGone(child); }, 5)) << "its child plays on";
    EXPECT_TRUE(queueOf(lockFile).empty());
}

// ---------------------------------------------------------------------------------------------------------
// Faults found by trying to break the player

// Reads the non-blocking descriptor `fd` to its end; nothing when `seconds` pass first.
std::optional<std::string> readToEnd(int fd, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string bytes;
    std::vector<char> block(1 << 16);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return std::nullopt;
        pollfd watched{fd, POLLIN, 0};
        // poll returning 0 (time out) or −1 (for instance EINTR) loops back, where the deadline
        // check ends the wait.
        if (::poll(&watched, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n > 0) {
            bytes.append(block.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            return bytes;
        } else if (errno != EAGAIN && errno != EINTR) {
            return std::nullopt;
        }
    }
}

TEST_F(PlayerRun, WavIntoAFifoASocketOrADeviceGoesIntoItAndTheNameStays) {
    requireRealSynthesiser();
    ScopedEnv path("PATH", "/usr/bin:/bin");
    writeFile(pho(), alaMaKota);
    const std::string own = mbrolaOwnSound(dir(), alaMaKota, "1.5");
    auto wavTo = [&](const std::string& out) {
        return std::vector<std::string>{"--wav", out, "database=pl1", "vol=1.5", pho().string()};
    };
    auto expectTheSound = [&](const std::optional<std::string>& bytes, const std::string& where) {
        ASSERT_TRUE(bytes.has_value()) << where << ": nothing came";
        std::optional<Wav> sound = parseWav(*bytes);
        ASSERT_TRUE(sound.has_value()) << where << ": not a whole WAV file (" << bytes->size() << " bytes)";
        EXPECT_TRUE(sound->data == own) << where;
    };

    {
        SCOPED_TRACE("a FIFO with its reader");
        const fs::path fifo = dir() / "out.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        // A FIFO opened read-only and non-blocking opens at once without a writer. The player can
        // then open it for writing without waiting.
        Fd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        const pid_t player = startPlayer(wavTo(fifo.string()), dir(), "fifo");
        const std::optional<std::string> heard = readToEnd(reader.get());
        RunResult run = finishPlayer(player, dir(), "fifo");
        EXPECT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(run.err, "");
        expectTheSound(heard, "the FIFO's reader");
        // The sound went through the FIFO. The FIFO itself was not replaced by a regular file of
        // the same name.
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced";
    }
    {
        SCOPED_TRACE("a socket on standard output, named as the player's descriptor");
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        Fd ours(ends[0]), theirs(ends[1]);
        ASSERT_EQ(::fcntl(ours.get(), F_SETFL, O_NONBLOCK), 0);
        Start how;
        how.standardOutput = theirs.get();
        // In the player, /proc/self/fd/1 is its own standard output, the socket's other end.
        const pid_t player = startPlayer(wavTo("/proc/self/fd/1"), dir(), "socket", how);
        // The test's copy of the player's end is closed, so end of file comes when the player
        // closes its own.
        theirs.reset();
        const std::optional<std::string> heard = readToEnd(ours.get());
        RunResult run = finishPlayer(player, dir(), "socket");
        EXPECT_TRUE(run.exit.ok()) << run.err;
        EXPECT_EQ(run.err, "");
        expectTheSound(heard, "the socket's other end");
    }
    if (!signalsHeldBack) {
        SCOPED_TRACE("a FIFO nobody reads, and a stop signal");
        const fs::path fifo = dir() / "unread.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const pid_t player = startPlayer(wavTo(fifo.string()), dir(), "unread");
        // With no reader, the player waits in the open of the FIFO. SIGTERM must still end it by
        // that signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it waits for a reader meanwhile
        ASSERT_EQ(::kill(player, SIGTERM), 0);
        RunResult run = finishPlayer(player, dir(), "unread");
        EXPECT_TRUE(!run.exit.exited && run.exit.signal == SIGTERM) << describeExit(run.exit) << run.err;
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced";
    }

    // Devices and /dev/stdout, on a /dev of the test's own in a mount namespace of its own.
    if (::geteuid() != 0) GTEST_SKIP() << "devices are made as root";
    const std::vector<std::string> probe{"unshare", "-m", "--propagation", "private", "true"};
    if (SpawnResult tried = spawnProgram(probe, {}); tried.error != 0 || !waitForChild(tried.pid).ok())
        GTEST_SKIP() << "no mount namespaces here";
    const std::string d = dir().string();
    const std::string run = "'" PHOPLAYER_PATH "' --wav ";
    const std::string voice = " database=pl1 vol=1.5 '" + pho().string() + "'";
    // Inside a private mount namespace, a tmpfs covers /dev and holds a new null device and links
    // for /dev/fd and /dev/stdout. Four --wav runs write to /dev/null, to /dev/stdout redirected
    // to a file or to a pipe, and to /dev/fd/5, each noting its exit status.
    const std::string script =
        "PATH=/usr/bin:/bin\n"
        "mount -t tmpfs devices /dev || exit 1\n"
        "mknod -m 666 /dev/null c 1 3 && ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/1 /dev/stdout || "
        "exit 1\n"
        "cd '" +
        d + "'\n" + run + "/dev/null" + voice + " 2> null.err; echo null $? >> status\n" + run +
        "/dev/stdout" + voice + " > stdout.wav 2> stdout.err; echo stdout $? >> status\n" + run +
        "/dev/stdout" + voice + " 2> piped.err | cat > piped.wav; echo piped ${PIPESTATUS[0]} >> status\n" +
        run + "/dev/fd/5" + voice + " 5> fd5.wav 2> fd5.err; echo fd5 $? >> status\n" +
        "stat -c '%n %F %t:%T' /dev/null /dev/stdout /dev/fd > kinds\n";
    const std::vector<std::string> inNamespace{"unshare",   "-m", "--propagation", "private",
                                               "/bin/bash", "-c", script};
    SpawnResult started = spawnProgram(inNamespace, {});
    ASSERT_EQ(started.error, 0);
    EXPECT_TRUE(waitForChild(started.pid).ok());
    // All four runs must succeed, and /dev/null must still be the character device, not replaced
    // by a file.
    EXPECT_EQ(readFile(dir() / "status"), "null 0\nstdout 0\npiped 0\nfd5 0\n");
    EXPECT_EQ(readFile(dir() / "kinds"),
              "/dev/null character special file 1:3\n/dev/stdout symbolic link 0:0\n"
              "/dev/fd symbolic link 0:0\n");
    for (const char* name : {"null", "stdout", "piped", "fd5"}) {
        EXPECT_EQ(readFile(dir() / (std::string(name) + ".err")), "") << name;
        if (std::string(name) != "null") expectTheSound(readFile(dir() / (std::string(name) + ".wav")), name);
    }
}

TEST_F(PlayerRun, QueueAndStopSurviveARemovedOrReplacedLockFile) {
    if (signalsHeldBack) GTEST_SKIP() << "stop signals wait for ThreadSanitizer";
    addEchoingMbrola();
    // While it "plays", this stand-in holds a marker (one starting meanwhile finds it), says that it has
    // started and waits for the test's go (or for the end of the test's folder).
    const fs::path log = dir() / "turns", marker = dir() / "playing", go = dir() / "go";
    addStandIn("aplay", "[ -e '" + marker.string() + "' ] && echo overlap >> '" + log.string() + "'\n: > '" +
                            marker.string() + "'\nsound=$(cat)\n: > '" + dir().string() +
                            "/started.'\"$sound\"\nwhile [ ! -e '" + go.string() + "' ] && [ -d '" +
                            dir().string() + "' ]; do sleep 0.01; done\necho \"$sound\" >> '" + log.string() +
                            "'\nrm -f '" + marker.string() + "'\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    const std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};

    struct Case {
        const char* note;
        bool replaced;  // else removed
        bool stopped;   // else the players are let speak
    };
    const Case cases[] = {{"removed, then spoken", false, false},
                          {"replaced, then spoken", true, false},
                          {"removed, then stopped", false, true},
                          {"replaced, then stopped", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Every record of the round before is removed, so each case starts with no lock and no
        // start markers.
        for (const fs::path& file : {log, marker, go, lock(), dir() / "started.first",
                                     dir() / "started.second", dir() / "started.third"})
            fs::remove(file);
        auto startOn = [&](const std::string& text) {
            writeFile(dir() / "new.pho", text);
            fs::rename(dir() / "new.pho", pho());
            return startQueued(args, text, lock());
        };
        const pid_t first = startOn("first");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(dir() / "started.first"); }));
        const pid_t second = startOn("second");
        // Replacing the lock by renaming gives the name a new file, so the third player queues on
        // a file other than the first two players' file.
        if (c.replaced) {
            writeFile(dir() / "other.lock", "");
            fs::rename(dir() / "other.lock", lock());
        } else {
            fs::remove(lock());
        }
        const pid_t third = startOn("third");  // queued on the new file
        // For one second, neither the second nor the third may start speaking while the first
        // still holds its turn, even though the lock's name now names another file or none.
        EXPECT_FALSE(waitUntil(
            [&] { return fs::exists(dir() / "started.second") || fs::exists(dir() / "started.third"); }, 1))
            << "a later player speaks over the first";

        const std::pair<pid_t, const char*> players[] = {
            {first, "first"}, {second, "second"}, {third, "third"}};
        if (c.stopped) {
            RunResult stop = runStop(pho().string());
            EXPECT_EQ(stop.exit.code, 0) << stop.err;
            for (auto [pid, tag] : players) {
                int status = 0;
                const pid_t ended = ::waitpid(pid, &status, WNOHANG);
                EXPECT_EQ(ended, pid) << tag << " still runs";
                if (ended == pid) {
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << tag;
                } else {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
            writeFile(go, "");  // lets go whatever stand-in a killed player left
        } else {
            writeFile(go, "");
            for (auto [pid, tag] : players) {
                RunResult run = finishPlayer(pid, dir(), tag);
                EXPECT_TRUE(run.exit.ok()) << tag << ": " << run.err;
            }
            EXPECT_EQ(lines(readFile(log)), (std::vector<std::string>{"first", "second", "third"}));
        }
    }
}

TEST_F(PlayerRun, AnAudioPlayerThatDiesPartwayIsFollowedWithTheRestOfTheSound) {
    requireRealSynthesiser();
    std::string longer;
    for (int i = 0; i < 20; ++i) longer += std::string(alaMaKota) + "\n";
    const std::string own = mbrolaOwnSound(dir(), longer, "1.5");
    ASSERT_GT(own.size(), 100'000u);
    struct Case {
        const char* note;
        bool restPlays;
    };
    for (const Case& c :
         {Case{"the next that can play plays the rest", true}, Case{"none can play the rest", false}}) {
        SCOPED_TRACE(c.note);
        fs::remove_all(bin());
        fs::create_directories(bin());
        fs::remove(dir() / "tried");
        fs::remove(wav());
        // aplay takes exactly 40000 bytes (whole blocks, reading no further) and dies; paplay fails at once,
        // taking nothing.
        addStandIn("aplay", "echo aplay >> '" + (dir() / "tried").string() +
                                "'\ndd bs=1000 count=40 iflag=fullblock of='" +
                                (dir() / "aplay.received").string() + "' 2> /dev/null\nexit 1\n");
        addFailingPlayer("paplay");
        if (c.restPlays) {
            addRecordingPlayer("pw-play");
        } else {
            addFailingPlayer("pw-play");
        }
        addFailingPlayer("play");
        ScopedEnv path("PATH", pathWithStandIns().c_str());
        writeFile(pho(), longer);

        RunResult run = runPlayer({"database=pl1", "vol=1.5", pho().string()}, dir());
        // The first 40000 bytes of mbrola's sound went to aplay.
        EXPECT_TRUE(readFile(dir() / "aplay.received") == own.substr(0, 40000));
        if (c.restPlays) {
            EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
            EXPECT_EQ(run.err, "");
            // pw-play records and writes no "tried" line. It must receive exactly the samples
            // after the first 40000.
            EXPECT_EQ(lines(readFile(dir() / "tried")), (std::vector<std::string>{"aplay", "paplay"}));
            const std::string rest = readFile(dir() / "pw-play.received");
            EXPECT_EQ(rest.size(), own.size() - 40000);
            EXPECT_TRUE(rest == own.substr(40000)) << "not the samples after those taken";
        } else {
            EXPECT_TRUE(run.exit.exited);
            EXPECT_EQ(run.exit.code, 1);
            ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find("aplay"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("the rest"), std::string::npos) << run.err;
            // No sound file is made either: it would repeat what aplay already played.
            EXPECT_FALSE(fs::exists(wav())) << "a sound file would say again what was heard";
        }
    }
}

TEST_F(PlayerRun, AFolderThatCannotTakeTheLockIsSpokenWithoutATurn) {
    addEchoingMbrola();
    // The stand-ins and the voice are read, and the sound written, by another user too.
    const fs::path heard = dir() / "heard";
    fs::create_directories(heard);
    fs::permissions(dir(), fs::perms::all);
    fs::permissions(heard, fs::perms::all);
    addStandIn("aplay", "cat > '" + (heard / "aplay.received").string() + "'\n");
    for (const auto& entry : fs::recursive_directory_iterator(dir())) {
        if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
        if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
    }
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    const bool root = ::geteuid() == 0;

    // A read-only folder: a read-only file system for root, whom permissions do not stop.
    const fs::path readOnly = dir() / "ro";
    fs::create_directories(readOnly);
    bool mounted = false;
    // Permissions do not stop the root user, so as root the folder is made read-only by remounting
    // a small tmpfs read-only. Otherwise its mode is set to read and search for the owner only.
    if (root) mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", 0, "size=64k") == 0;
    writeFile(readOnly / "mowa.pho", "read-only");
    if (mounted) {
        ASSERT_EQ(::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Undone at the end, so the scratch folder can be removed.
    struct Writable {
        fs::path at;
        bool mounted;
        ~Writable() {
            if (mounted) ::umount(at.c_str());
            std::error_code ignored;
            fs::permissions(at, fs::perms::owner_all, ignored);
        }
    } writable{readOnly, mounted};

    // A lock file another user made, which this one may only read.
    const fs::path shared = dir() / "shared";
    writeFile(shared / "mowa.pho", "shared");
    writeFile(shared / "mowa.lock", "");
    fs::permissions(shared, fs::perms::all);
    // The lock file is owned by the test's user with mode 0644, so the nobody user (65534) run
    // through setpriv can only read it.
    fs::permissions(shared / "mowa.lock", fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);

    struct Case {
        const char* note;
        fs::path folder;
        std::vector<std::string> runAs;
    };
    std::vector<Case> cases;
    if (!root || mounted) cases.push_back({"a read-only folder", readOnly, {}});
    if (root)
        cases.push_back({"a lock file of another user",
                         shared,
                         {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        fs::remove(heard / "aplay.received");
        Start how;
        how.runAs = c.runAs;
        RunResult run =
            runPlayer({"database=fake1", "vol=1.5", (c.folder / "mowa.pho").string()}, dir(), how);
        EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("no queue for " + c.folder.string()), std::string::npos) << run.err;
        // The sound played is the folder's phoneme text, spoken without a turn.
        EXPECT_EQ(readFile(heard / "aplay.received"), readFile(c.folder / "mowa.pho"));
    }
    if (cases.size() < 2) GTEST_SKIP() << "some cases need root";
}

TEST_F(PlayerRun, ChildrenGetNoDescriptorThePlayerInherited) {
    auto noteDescriptors = [&](const std::string& child) {
        return "for f in /proc/$$/fd/*; do [ \"${f##*/}\" -gt 2 ] && readlink \"$f\"; done > '" +
               (dir() / (child + ".fds")).string() + "'\n";
    };
    addStandIn("mbrola", noteDescriptors("mbrola") + "exec cat\n");
    addStandIn("aplay", noteDescriptors("aplay") + "cat > /dev/null\n");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), "text");
    // As `7>&1 | cat` gives it: the write end of a pipe whose reader waits for its end.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Fd reading(ends[0]), writing(ends[1]);
    struct stat status {};
    ASSERT_EQ(::fstat(writing.get(), &status), 0);
    const std::string inheritedPipe = "pipe:[" + std::to_string(status.st_ino) + "]";

    for (bool wavOption : {false, true}) {
        SCOPED_TRACE(wavOption ? "--wav" : "speaking");
        for (const char* child : {"mbrola", "aplay"}) fs::remove(dir() / (std::string(child) + ".fds"));
        std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
        if (wavOption) args.insert(args.begin(), {"--wav", (dir() / "out.wav").string()});
        Start how;
        how.inherited = writing.get();
        RunResult run = runPlayer(args, dir(), how);
        EXPECT_TRUE(run.exit.ok()) << run.err;
        for (const char* child : {"mbrola", "aplay"}) {
            // With --wav nothing is played, so aplay writes no list.
            if (wavOption && std::string(child) == "aplay") continue;
            SCOPED_TRACE(child);
            ASSERT_TRUE(fs::exists(dir() / (std::string(child) + ".fds")));
            const std::vector<std::string> fds = lines(readFile(dir() / (std::string(child) + ".fds")));
            EXPECT_EQ(std::count(fds.begin(), fds.end(), inheritedPipe), 0) << ::testing::PrintToString(fds);
        }
    }
}

TEST_F(PlayerRun, ALockThatIsNotARegularFileIsRefusedAndNothingIsMadeElsewhere) {
    addEchoingMbrola();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    writeFile(pho(), "text");
    const fs::path elsewhere = dir() / "elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "kept", "kept");

    struct Case {
        const char* note;
        std::function<void()> make;
    };
    // Each case puts something other than a regular file at the lock's name: a link pointing
    // nowhere, a link to a file, a folder or a FIFO.
    const Case cases[] = {
        {"a dangling symbolic link", [&] { fs::create_symlink(elsewhere / "made", lock()); }},
        {"a symbolic link to a file", [&] { fs::create_symlink(elsewhere / "kept", lock()); }},
        {"a folder", [&] { fs::create_directory(lock()); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock().c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        fs::remove_all(lock());
        fs::remove(dir() / "aplay.received");
        c.make();
        // symlink_status does not follow links, so the kind recorded is the link itself. The check
        // after the run shows the name was left untouched.
        const fs::file_type kind = fs::symlink_status(lock()).type();

        RunResult run = runPlayer({"database=fake1", "vol=1.5", pho().string()}, dir());
        EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(lock().string() + " is not a lock file"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("no queue for " + dir().string()), std::string::npos) << run.err;
        EXPECT_EQ(readFile(dir() / "aplay.received"), "text");
        // --stop on such a lock must not fail either.
        EXPECT_EQ(runStop(pho().string()).exit.code, 0);

        EXPECT_EQ(fs::symlink_status(lock()).type(), kind) << "the lock's name was changed";
        std::vector<std::string> madeElsewhere;
        for (const auto& entry : fs::directory_iterator(elsewhere))
            madeElsewhere.push_back(entry.path().filename());
        // Nothing was created or changed through the link in the "elsewhere" folder.
        EXPECT_EQ(madeElsewhere, std::vector<std::string>{"kept"});
        EXPECT_EQ(readFile(elsewhere / "kept"), "kept");
    }
}

TEST_F(PlayerRun, LockAndSoundGoBesideThePhonemeFileWhereTheFileSystemFindsIt) {
    addStandInMbrola();
    for (const char* player : audioPlayerNames) addFailingPlayer(player);
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    // link/.. is real/, where the phoneme file is, not the folder that holds link.
    fs::create_directories(dir() / "real" / "sub");
    fs::create_directory_symlink(dir() / "real" / "sub", dir() / "link");
    writeFile(dir() / "real" / "x.pho", alaMaKota);

    const std::string name = (dir() / "link" / ".." / "x.pho").string();
    RunResult run = runPlayer({"database=fake1", "vol=1.5", name}, dir());
    EXPECT_TRUE(run.exit.ok()) << describeExit(run.exit) << "\n" << run.err;
    // The message names real/x.wav. Lock and sound go beside the file that was actually opened.
    EXPECT_NE(run.err.find(" " + (dir() / "real" / "x.wav").string() + "\n"), std::string::npos) << run.err;
    std::optional<Wav> sound = parseWav(readFile(dir() / "real" / "x.wav"));
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->data, "stand-in sound");
    EXPECT_TRUE(fs::exists(dir() / "real" / "x.lock"));
    EXPECT_FALSE(fs::exists(dir() / "x.lock"));
    EXPECT_FALSE(fs::exists(dir() / "x.wav"));
}

TEST_F(PlayerRun, AbsurdDurationsAreRefusedBeforeSynthesis) {
    addStandInMbrola();
    addRecordingPlayer();
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    ScopedEnv voiceDir("MBROLA_VOICE_DIR", voices().c_str());
    struct Case {
        const char* duration;
        bool refused;
    };
    // mbrola reads a duration as strtod does: hexadecimal and "nan" too.
    const Case cases[] = {{"1e308", true},    {"nan", true},      {"inf", true},      {"-70", true},
                          {"0x1p1000", true}, {"86400001", true}, {"86400000", false}};
    for (const Case& c : cases) {
        for (bool wavOption : {false, true}) {
            SCOPED_TRACE(std::string(c.duration) + (wavOption ? ", --wav" : ", speaking"));
            fs::remove(dir() / "mbrola.args");
            fs::remove(lock());
            fs::remove(dir() / "out.wav");
            writeFile(pho(), "_ 50\na " + std::string(c.duration) + " 0 200\n_ 50");
            std::vector<std::string> args{"database=fake1", "vol=1.5", pho().string()};
            if (wavOption) args.insert(args.begin(), {"--wav", (dir() / "out.wav").string()});
            RunResult run = runPlayer(args, dir());
            if (!c.refused) {
                EXPECT_TRUE(run.exit.ok()) << run.err;
                continue;
            }
            EXPECT_TRUE(run.exit.exited);
            EXPECT_EQ(run.exit.code, 1);
            EXPECT_EQ(run.err, "phoplayer: line 2 of " + pho().string() + ": the duration '" + c.duration +
                                   "' is not a number of milliseconds from 0 to 86400000 (24 hours)\n");
            EXPECT_FALSE(fs::exists(dir() / "mbrola.args")) << "mbrola was started";
            EXPECT_EQ(leftBeside(), (std::vector<std::string>{"mowa.pho"}));
        }
    }
}

TEST(ChildGroups, WaitingForAGroupThatIsNotOursKillsNothing) {
    ScopedEnv path("PATH", "/usr/bin:/bin");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // A process group led by a grandchild: not a child of this process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The grandchild leads its own process group. Once the child exits, the grandchild is no
        // longer a child of the test process.
        SpawnResult grandchild = spawnProgram({"sleep", "30"}, {}, true);
        const bool told = ::write(report[1], &grandchild.pid, sizeof grandchild.pid) == sizeof grandchild.pid;
        std::_Exit(told && grandchild.error == 0 ? 0 : 1);
    }
    ::close(report[1]);
    pid_t grandchild = -1;
    ASSERT_EQ(::read(report[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    ::close(report[0]);
    ASSERT_TRUE(waitForChild(child).ok());

    ChildExit exit = waitForGroup(grandchild);
    // The group is not the caller's to reap, so its end is reported as not known and nothing is
    // killed.
    EXPECT_EQ(describeExit(exit), "end not known");
    EXPECT_FALSE(processGroupGone(grandchild)) << "a process group that is not ours was killed";
    ::kill(-grandchild, SIGKILL);
    EXPECT_TRUE(waitUntil([&] { return processGroupGone(grandchild); }, 5));
}

// ---------------------------------------------------------------------------------------------------------
// Through a real sound server

// A PulseAudio server of the test's own, with a null sink whose monitor can be recorded.
class SoundServer {
public:
    explicit SoundServer(const fs::path& runtime) : runtime_(runtime) {
        fs::create_directories(runtime_);
        // The runtime folder is restricted to its owner.
        fs::permissions(runtime_, fs::perms::owner_all);
        // Started as root it warns that it is meant for users, and runs all the same.
        std::vector<std::string> argv{"pulseaudio",
                                      "--daemonize=yes",
                                      "--system=false",
                                      "-n",
                                      "--exit-idle-time=-1",
                                      "--disallow-exit",
                                      "--use-pid-file=yes",
                                      "--load=module-native-protocol-unix",
                                      "--load=module-null-sink sink_name=mowa_test rate=16000 channels=1",
                                      "--log-target=stderr"};
        int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        // All three standard streams go to /dev/null, so the server's messages do not mix with the
        // test's output.
        SpawnResult started = spawnProgram(argv, ChildStdio{devNull, devNull, devNull});
        ::close(devNull);
        // With --daemonize=yes the started process exits once the server runs in the background.
        // Its successful exit comes first, then the server's socket is waited for.
        if (started.error != 0 || !waitForChild(started.pid).ok()) return;
        running_ = waitUntil([&] { return fs::exists(runtime_ / "pulse" / "native"); }, 10);
    }
    ~SoundServer() {
        // The server's own pid file names it; it is stopped and waited for.
        const std::string pid = readFile(runtime_ / "pulse" / "pid");
        if (!pid.empty()) {
            const pid_t server = std::stoi(pid);
            ::kill(server, SIGTERM);
            // Signal 0 fails once the server process no longer exists.
            waitUntil([&] { return ::kill(server, 0) < 0; }, 10);
        }
    }
    bool running() const { return running_; }

private:
    fs::path runtime_;
    bool running_ = false;
};

TEST_F(PlayerRun, SpeaksThroughARealSoundServer) {
    requireRealSynthesiser();
    for (const char* program : {"pulseaudio", "paplay", "parec"}) {
        if (!fs::exists(fs::path("/usr/bin") / program)) GTEST_SKIP() << program << " is not installed";
    }
    // Its own runtime folder and home, so it meets no other server and leaves nothing in the user's home;
    // aplay is kept from a sound card, so paplay plays.
    const fs::path runtime = dir() / "runtime";
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    ScopedEnv home("HOME", runtime.c_str());
    // PULSE_SERVER is unset, so clients look for the server of XDG_RUNTIME_DIR: this test's own.
    ScopedEnv server("PULSE_SERVER", nullptr);
    // aplay fails, so the player goes on to paplay, which talks to this server.
    addFailingPlayer("aplay");
    ScopedEnv path("PATH", pathWithStandIns().c_str());
    SoundServer pulse(runtime);
    ASSERT_TRUE(pulse.running()) << "the PulseAudio server did not start";

    // A sentence, with some silence after it for the recording to end in.
    const std::string sentence = std::string(alaMaKota) + "\n_ 400";
    writeFile(pho(), sentence);
    const std::string recording = (dir() / "recording.raw").string();
    // parec records the null sink's monitor as raw 16-bit mono at 16000 Hz, with a 20 ms latency,
    // into the recording file.
    std::vector<std::string> parec{"parec",
                                   "--raw",
                                   "--format=s16le",
                                   "--channels=1",
                                   "--rate=16000",
                                   "--latency-msec=20",
                                   "-d",
                                   "mowa_test.monitor",
                                   recording};
    SpawnResult recorder = spawnProgram(parec, {});
    ASSERT_EQ(recorder.error, 0);
    // 3200 bytes are 1600 samples, 0.1 s at 16000 Hz: recording is under way before the player
    // starts.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(recording) && fs::file_size(recording) > 3200; }, 10));

    RunResult run = runPlayer({"database=pl1", "vol=1.5", pho().string()}, dir());
    // A further 300 ms of recording keeps the end of the speech from being cut off.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(recorder.pid, SIGINT);
    waitForChild(recorder.pid);
    ASSERT_TRUE(run.exit.ok()) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(lines(readFile(dir() / "tried")), std::vector<std::string>{"aplay"});
    EXPECT_FALSE(fs::exists(wav())) << "the server played it, so no sound file";

    // The speech is the stretch from the first to the last loud sample; it lasts as long as the phonemes
    // up to the last sound (the final pauses are silence).
    const std::vector<std::int16_t> samples = samplesOf(readFile(recording));
    // Samples louder than 300 count as sound. The recorded silence before and after the speech is
    // quieter than that.
    auto loud = [](std::int16_t s) { return std::abs(int(s)) > 300; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    ASSERT_NE(first, samples.end()) << "the recording is silent";
    // rend() − last is the index just after the last loud sample, and first − begin() is the first
    // loud one. Their difference in samples, times 1000 / 16000, gives milliseconds.
    const double heardMs = double((samples.rend() - last) - (first - samples.begin())) * 1000.0 / 16000.0;
    // The sentence lasts 850 ms, of which the two closing 50 ms pauses are silent, leaving 750 ms.
    // The added 400 ms pause is silent too.
    const double phonemesMs = totalDurationMs(alaMaKota) - 100;  // without the closing pauses
    EXPECT_NEAR(heardMs, phonemesMs, phonemesMs * 0.1);
    // last.base() points just past the last loud sample, so the range covers the whole loud
    // stretch.
    std::vector<std::int16_t> speech(first, last.base());
    EXPECT_GT(meanLoudness(speech), 500.0) << "not speech";
}

}  // namespace
