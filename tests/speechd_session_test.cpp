// The built sd_mowa in sessions of speech-dispatcher's protocol, with the real mbrola and voice: what it
// answers to every line, good or malformed, the events of each message in their order, the sound's
// length, speed, pitch and volume, and that nothing it starts outlives a stop, a pause or its own end.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "run/speech_text.h"
#include "speechd/settings.h"
#include "speechd/utterance.h"
#include "speechd_support.h"

// Runs the built sd_mowa as a child process over two pipes and checks the lines the speech server
// would read back: protocol answers, event order, sound length, pitch and volume, and whether
// anything it started is still running afterwards. ModuleUnderTest spawns it with a fixed
// environment, keeps every byte it writes in raw, and reparses all of raw with readServerView;
// readUntil waits for a predicate on that view or a timeout. Each test sends the prologue first,
// then settings and messages, and usually ends with QUIT and the exit status. The /proc helpers
// find the module's mbrola child and tell when a process has ended. Each test is skipped when
// mbrola or its pl1 voice is absent.
extern char** environ;

namespace mowa::speechd {
namespace {

using Clock = std::chrono::steady_clock;

// A fresh folder, removed with what it holds.
struct Folder {
    // mkdtemp replaces the six X characters with a unique suffix, creates the folder, and writes
    // the chosen name back into the buffer, which path then copies.
    Folder() {
        char name[] = "/tmp/sd_mowa_test.XXXXXX";
        path = ::mkdtemp(name);
    }
    // The path is quoted for the shell so the removal runs on the exact folder. It runs when the
    // fixture ends, after the modules that wrote into the folder.
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line uses it.
    std::ofstream(path, std::ios::binary) << text;
}

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    // If opendir failed, the loop body never runs and the result is empty.
    while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
        // atoi gives 0 for entries that are not process numbers, such as "self", and the next
        // check skips them.
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name in parentheses may itself contain ')' or spaces, so the state and
        // parent fields are read after the last ')'. For example, "1234 (mbrola) S 1200 ..." gives
        // state 'S' and parent 1200.
        const std::size_t close = line.rfind(')');
        // A process that ended between readdir and opening its stat file yields an empty line,
        // which is skipped here.
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(pid);
    }
    if (proc != nullptr) ::closedir(proc);
    return children;
}

// Whether the process is gone, or dead and waiting only to be collected.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // With no stat file left to read, the process has been collected or never existed.
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    // A space and then the state letter follow the last ')', hence close + 2. The size check keeps
    // a short line from being read past its end, and 'Z' is the state of a dead process that has
    // not been collected.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Checks done first, then every 5 ms, and returns true as soon as it holds. It returns false once
// the deadline has passed with done still false. With seconds = 5 this makes about 1000 checks at
// most.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// sd_mowa started as the server starts it, its standard input and output on pipes of the test's.
class ModuleUnderTest {
public:
    // `environment` is added to PATH and LANG; `errors`, when given, is the file its standard error goes to.
    explicit ModuleUnderTest(const std::string& config, const std::string& path = "/usr/bin:/bin",
                             const std::vector<std::string>& environment = {},
                             const std::string& errors = "") {
        // in carries bytes from the test to the module, out from the module to the test. O_CLOEXEC
        // keeps the test's own ends out of the child, while the dup2 copies on 0 and 1 survive
        // exec. Closing input therefore really gives the module end of input.
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Without an errors file, the module's standard error stays the test's own.
        if (!errors.empty()) {
            EXPECT_EQ(posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                                       O_WRONLY | O_CREAT | O_TRUNC, 0600),
                      0);
        }
        // The environment is built from scratch, so the module sees only this PATH, LANG=C and the
        // given extras. Sanitizer options are carried over so a sanitized build runs with the
        // test's settings.
        std::vector<std::string> env = {"PATH=" + path, "LANG=C"};
        env.insert(env.end(), environment.begin(), environment.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            if (entry.starts_with("ASAN_OPTIONS=") || entry.starts_with("UBSAN_OPTIONS="))
                env.emplace_back(entry);
        }
        // envp points into the strings of env, which stay alive in this scope until posix_spawn
        // has copied them.
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = SD_MOWA_PATH;
        std::vector<char*> argv = {program.data()};
        std::string configArg = config;
        // An empty config passes no argument, and the module runs with argv holding only its own
        // path.
        if (!config.empty()) argv.push_back(configArg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The child's ends were closed just above, so EOF on output means the module closed its
        // output. The read end is nonblocking so readUntil can drain it and return to poll.
        input = in[1];
        output = out[0];
        ::fcntl(output, F_SETFL, O_NONBLOCK);
    }
    // Kills and collects any module not already waited for, so a failed assertion does not leave
    // it running.
    ~ModuleUnderTest() {
        if (input >= 0) ::close(input);
        ::close(output);
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            // A pipe may take only part of the bytes, so the rest is written again. With SIGPIPE
            // ignored, writing to a module that has ended returns -1 and fails the assertion
            // instead of ending the test process.
            const ssize_t n = ::write(input, bytes.data(), bytes.size());
            ASSERT_GT(n, 0);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void closeInput() {
        ::close(input);
        input = -1;
    }

    // Reads until `done` holds for what the server would have read, or `seconds` pass.
    ServerView readUntil(const std::function<bool(const ServerView&)>& done, double seconds = 20) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // The view is first built from bytes already read, so a predicate that already holds
        // returns at once without reading.
        ServerView view = readServerView(raw);
        while (!done(view) && Clock::now() < end) {
            // Waits up to 50 ms for output, so the deadline and predicate are checked again at
            // least that often. The inner loop then drains everything: read returns -1 once the
            // pipe is empty and 0 at end of file.
            pollfd watched{output, POLLIN, 0};
            ::poll(&watched, 1, 50);
            char buffer[65536];
            ssize_t n;
            bool more = false;
            while ((n = ::read(output, buffer, sizeof buffer)) > 0) {
                raw.append(buffer, static_cast<std::size_t>(n));
                more = true;
            }
            // Reparsing the whole of raw keeps the view a reading of every byte so far, not only
            // the last chunk.
            if (more) view = readServerView(raw);
            // If bytes and end of file arrive in the same round, the loop goes on once more and
            // stops on the next round.
            if (n == 0 && !more) break;  // the module closed its output
        }
        return view;
    }
    // Reads until the server has read at least `lines` lines.
    ServerView readLines(std::size_t lines) {
        // Counts every line since start, prologue answers included, so callers pass running
        // totals.
        return readUntil([lines](const ServerView& view) { return view.lines.size() >= lines; });
    }
    ServerView readUntilLine(const std::string& line) {
        return readUntil([&line](const ServerView& view) {
            return std::find(view.lines.begin(), view.lines.end(), line) != view.lines.end();
        });
    }

    // Blocks until the module exits. Marking it exited keeps the destructor from killing or
    // collecting it again. Death by a signal maps to 128 plus its number, so SIGKILL gives 137.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    bool exited = false;
    // Every byte the module has written; it is never cleared, so views cover the whole session.
    std::string raw;
};

// INIT, then the AUDIO and LOGLEVEL blocks, each ended by a line holding only a dot. The answers
// are two lines for INIT and two per block.
const std::string prologue = "INIT\nAUDIO\naudio_output_method=server\n.\nLOGLEVEL\nlog_level=3\n.\n";
const std::vector<std::string> prologueAnswers = {"299-mowa: the Polish voice pl1 through mbrola",
                                                  "299 OK LOADED SUCCESSFULLY",
                                                  "207 OK RECEIVING AUDIO SETTINGS",
                                                  "203 OK AUDIO INITIALIZED",
                                                  "207 OK RECEIVING LOGLEVEL SETTINGS",
                                                  "203 OK LOGLEVEL SET"};

// Builds a SET block with every field the tests speak with. more adds lines after the fixed ones,
// before the closing dot. settings(50) sends rate=50, pitch=0 and volume=100.
std::string settings(int rate = 0, int pitch = 0, int volume = 100, const std::string& more = "") {
    return "SET\npitch=" + std::to_string(pitch) + "\npitch_range=0\nrate=" + std::to_string(rate) +
           "\nvolume=" + std::to_string(volume) +
           "\npunctuation_mode=none\nspelling_mode=off\ncap_let_recogn=none\nvoice=male1\nlanguage=pl\n"
           "synthesis_voice=NULL\n" +
           more + ".\n";
}
const std::vector<std::string> settingsAnswers = {"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"};

// A message is its command line, one line of text and the dot line. speak("b", "CHAR") gives
// "CHAR\nb\n.\n".
std::string speak(const std::string& ssml, const std::string& command = "SPEAK") {
    return command + "\n" + ssml + "\n.\n";
}

class ModuleSession : public ::testing::Test {
protected:
    void SetUp() override {
        // A module that has ended closes its input; writing to it must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        // Every test speaks through mbrola, so without the program or the pl1 voice there is
        // nothing to check.
        if (::access("/usr/bin/mbrola", X_OK) != 0 || ::access("/usr/share/mbrola/pl1/pl1", R_OK) != 0)
            GTEST_SKIP() << "mbrola and its voice pl1 are not installed";
        config = folder.path + "/mowa.conf";
        // Normalisation is turned on, and sound icons are looked up in the test's folder. bell.wav
        // only has to exist there under that name.
        writeFile(config, "MowaNormalize 1\nMowaSoundIconFolder \"" + folder.path + "/icons\"\n");
        ::mkdir((folder.path + "/icons").c_str(), 0700);
        writeFile(folder.path + "/icons/bell.wav", "RIFF");
    }
    Folder folder;
    std::string config;
};

// One chunk of bytes sent to the module and the lines the server should read after it.
struct Step {
    std::string send;
    std::vector<std::string> answers;  // what the server reads next, AUDIO for a run of sound
};

struct Session {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(ModuleSession, AnswersEveryLineOfASessionInOrder) {
    const std::string icon = folder.path + "/icons/bell.wav";
    // Each session runs in a fresh module. Its steps depend on the ones before them, such as the
    // settings sent before the first message.
    const std::vector<Session> sessions = {
        {"start-up and end",
         {{"LIST VOICES\n", {"200-pl1\tpl\tnone", "200 OK VOICE LIST SENT"}},
          {"STOP\nPAUSE\nLIST VOICES\n", {"200-pl1\tpl\tnone", "200 OK VOICE LIST SENT"}},
          {"DEBUG ON " + folder.path + "/debug.log\nDEBUG OFF\n",
           {"200 OK DEBUGGING ON", "200 OK DEBUGGING OFF"}}}},
        {"a message",
         {{settings(), settingsAnswers},
          {speak("<speak>Dzień dobry.</speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}}}},
        {"marks where the speech reaches them",
         {{speak("<speak>Raz.<mark name=\"a\"/> Dwa <mark name=\"b\"/>trzy.</speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "700-a", "700 INDEX MARK",
            "AUDIO", "700-b", "700 INDEX MARK", "AUDIO", "702 END"}},
          {speak("<speak><mark name=\"start\"/>Tak.<mark name=\"end\"/></speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "700-start", "700 INDEX MARK",
            "AUDIO", "700-end", "700 INDEX MARK", "702 END"}}}},
        {"words without a mark, a letter, a key",
         {{speak("<speak>Zapisz jako</speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}},
          {speak("b", "CHAR"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}},
          {speak("space", "CHAR"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}},
          {speak("control_alt_delete", "KEY"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}}}},
        {"sound icons",
         {{speak("bell.wav", "SOUND_ICON"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "706-" + icon, "706 ICON",
            "702 END"}},
          {speak("none.wav", "SOUND_ICON"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
          {speak("../icons/bell.wav", "SOUND_ICON"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}}}},
        {"nothing to say",
         {{speak("<speak> </speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
          {"SPEAK\n.\n", {"202 OK RECEIVING MESSAGE", "301 ERROR CANT SPEAK"}},
          {speak("中", "CHAR"), {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}}}},
        {"malformed lines: a clear answer, and the next line answered too",
         {{"FOO\n", {"300 ERR UNKNOWN COMMAND"}},
          {"\n", {"300 ERR UNKNOWN COMMAND"}},
          {std::string("\xFF\x00\x01\x7D", 4) + "\n", {"300 ERR UNKNOWN COMMAND"}},
          {std::string(100000, 'S') + "\n", {"300 ERR UNKNOWN COMMAND"}},
          {"speak\n", {"300 ERR UNKNOWN COMMAND"}},
          {"SET\nrate=abc\n.\n", {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
          {"SET\nrate=500\n.\n", {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
          {"SET\nloudness=5\n.\n", {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
          {"SET\nrate\n.\n", {"203 OK RECEIVING SETTINGS", "302 ERROR BAD SYNTAX"}},
          {"LOGLEVEL\nlog_level=9\n.\n",
           {"207 OK RECEIVING LOGLEVEL SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
          {"AUDIO\naudio_output_method=alsa\n.\n",
           {"207 OK RECEIVING AUDIO SETTINGS",
            "300-mowa sends its sound through the server only (audio_output_method=server), not alsa",
            "300 MODULE ERROR"}},
          {"CHAR\nab\ncd\n.\n", {"202 OK RECEIVING MESSAGE", "305 DATA MORE THAN ONE LINE"}},
          {"DEBUG\nDEBUG ON\nDEBUGGER\n",
           {"302 ERROR BAD SYNTAX", "302 ERROR BAD SYNTAX", "300 ERR UNKNOWN COMMAND"}},
          {"DEBUG ON /nonexistent/folder/log\n", {"303 CANT OPEN CUSTOM DEBUG FILE"}},
          {"LIST VOICES\n", {"200-pl1\tpl\tnone", "200 OK VOICE LIST SENT"}}}},
        {"a second message while the first is spoken",
         {{speak("<speak>Raz.</speak>") + speak("<speak>Dwa.</speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "202 OK RECEIVING MESSAGE", "301 ERROR CANT SPEAK",
            "701 BEGIN", "AUDIO", "702 END"}}}},
        {"a pause at the server's next mark",
         {{speak("<speak>Raz.<mark name=\"__spd_0\"/> Dwa.<mark name=\"__spd_1\"/> Trzy.</speak>") +
               "PAUSE\n",
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "700-__spd_0",
            "700 INDEX MARK", "704 PAUSE"}},
          {speak("<speak>Dalej.</speak>"),
           {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "AUDIO", "702 END"}}}},
    };
    // expected grows over the whole session, so each step is checked against the entire
    // conversation so far, prologue included.
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        ModuleUnderTest module(config);
        module.send(prologue);
        std::vector<std::string> expected = prologueAnswers;
        ServerView view = module.readLines(expected.size());
        ASSERT_EQ(view.lines, expected);
        for (const Step& step : session.steps) {
            module.send(step.send);
            expected.insert(expected.end(), step.answers.begin(), step.answers.end());
            // Waits for as many lines as expected, up to 20 s, whether or not they match; the
            // settle read below catches any extra ones.
            view = module.readLines(expected.size());
            // Settle: nothing more may follow what the step expects.
            view = module.readUntil([](const ServerView&) { return false; }, 0.2);
            EXPECT_EQ(view.lines, expected) << step.send.substr(0, 60);
            EXPECT_FALSE(view.malformed);
            // After a mismatch the running counts of later steps no longer line up, so the session
            // skips to QUIT.
            if (view.lines != expected) break;
        }
        // QUIT is answered with "210 OK QUIT", and the module must then exit with status 0.
        module.send("QUIT\n");
        module.readUntilLine("210 OK QUIT");
        EXPECT_EQ(module.wait(), 0);
    }
}

// The sound of one message said at these settings.
ServerView spoken(const std::string& config, const std::string& message, const std::string& setting) {
    // Prologue, settings and message go in one write. The view is taken as of "702 END", then QUIT
    // is awaited so the module has ended before the next one starts.
    ModuleUnderTest module(config);
    module.send(prologue + setting + message);
    ServerView view = module.readUntilLine("702 END");
    module.send("QUIT\n");
    module.readUntilLine("210 OK QUIT");
    module.wait();
    return view;
}

// How long the module speaks the text; with the natural prosody unless its configuration says plain.
double phonemeMs(std::string_view cp1250Text, Prosody prosody = Prosody::natural) {
    return messageMs(cp1250Text, prosody);
}

TEST_F(ModuleSession, SpeaksAsLongAsThePhonemesAtTheRateAsked) {
    const std::string message = speak("<speak>Dzień dobry. Jak się masz?</speak>");
    // The expected length comes from the phoneme durations of the code-page-1250 text. It must
    // exceed a second so the 1% tolerance below is narrow.
    const double ms = phonemeMs(toCodePage1250("Dzień dobry. Jak się masz?"));
    ASSERT_GT(ms, 1000);
    struct Case {
        int rate;
        double timeRatio;
    };
    // Time ratio per rate: 0 unchanged, 100 a third, -100 double, 50 whatever timeRatio gives. For
    // 1500 ms at rate 0 the expected count is 1500 × 16 = 24000 samples at 16000 Hz, ±240.
    for (const Case& c : {Case{0, 1.0}, Case{100, 1.0 / 3}, Case{-100, 2.0}, Case{50, timeRatio(50)}}) {
        const ServerView view = spoken(config, message, settings(c.rate));
        ASSERT_EQ(view.lines.back(), "702 END") << c.rate;
        ASSERT_FALSE(view.audio.empty());
        EXPECT_EQ(view.audio.front().rate, 16000);
        EXPECT_NEAR(double(view.samples), ms * 16 * c.timeRatio, ms * 16 * c.timeRatio * 0.01)
            << "rate " << c.rate;
    }
}

TEST_F(ModuleSession, ReadsNumbersAsWordsUnlessItsConfigurationSaysNot) {
    // "25" is "dwadzieścia pięć" read as words; mowa's rules alone leave digits silent.
    const std::string message = speak("<speak>Mam 25 lat.</speak>");
    const std::string plainConfig = folder.path + "/plain.conf";
    // MowaNormalize 0 leaves digits as written; the first line is a comment.
    writeFile(plainConfig, "# as mowa reads without -n\nMowaNormalize 0\n");
    struct Case {
        const std::string& config;
        const char* readAs;
    };
    // The config members refer to strings that outlive the loop.
    for (const Case& c : {Case{config, "Mam dwadzieścia pięć lat."}, Case{plainConfig, "Mam 25 lat."}}) {
        const ServerView view = spoken(c.config, message, settings());
        ASSERT_EQ(view.lines.back(), "702 END") << c.readAs;
        const double ms = phonemeMs(toCodePage1250(c.readAs));
        // Each reading is checked by its length against the phonemes of the text it should become,
        // so the two readings are told apart by duration alone.
        EXPECT_NEAR(double(view.samples), ms * 16, ms * 16 * 0.01) << c.readAs;
    }
}

TEST_F(ModuleSession, ReadsNumbersInTheirCaseWithTheDictionaryAndSpeaksWithoutIt) {
    // "z 3 kolegami" takes the instrumental "trzema" from the noun's case in the dictionary; without it
    // the number is read as "trzech", and the module says so in one line of its log, never on its output.
    const std::string message = speak("<speak>Przyszedł z 3 kolegami.</speak>");
    // The two readings of "3" give different lengths. Requiring a gap of more than 3% lets the 1%
    // tolerance below tell which one was spoken.
    const double agreed = phonemeMs(toCodePage1250("Przyszedł z trzema kolegami."));
    const double asWritten = phonemeMs(toCodePage1250("Przyszedł z trzech kolegami."));
    ASSERT_GT(std::abs(agreed - asWritten), agreed * 0.03) << "the readings must differ in length";
    // The folder "nowhere" is never created, so this file cannot exist.
    const std::string missing = folder.path + "/nowhere/polish.dict";
    const std::string chosenConfig = folder.path + "/chosen.conf";
    writeFile(chosenConfig, "MowaDictionary \"" + missing + "\"\n");
    struct Case {
        std::string config;
        std::vector<std::string> environment;
        double ms;
        bool logged;
        const char* note;
    };
    const std::vector<Case> cases = {
        {config, {}, agreed, false, "the dictionary of the build, found as mowa finds it"},
        {config, {"MOWA_DICTIONARY=" + missing}, asWritten, true, "$MOWA_DICTIONARY names a missing file"},
        {chosenConfig, {}, asWritten, true, "MowaDictionary names a missing file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // The errors file is reopened with truncation for each module, so each case reads only its
        // own log.
        const std::string errors = folder.path + "/errors.log";
        ModuleUnderTest module(c.config, "/usr/bin:/bin", c.environment, errors);
        module.send(prologue + settings() + message);
        const ServerView view = module.readUntilLine("702 END");
        module.send("QUIT\n");
        module.readUntilLine("210 OK QUIT");
        EXPECT_EQ(module.wait(), 0);
        // The prologue answers come first in every case, with or without a dictionary.
        ASSERT_GE(view.lines.size(), prologueAnswers.size());
        EXPECT_EQ(std::vector<std::string>(view.lines.begin(), view.lines.begin() + prologueAnswers.size()),
                  prologueAnswers);
        ASSERT_EQ(view.lines.back(), "702 END");
        EXPECT_NEAR(double(view.samples), c.ms * 16, c.ms * 16 * 0.01);

        std::ifstream file(errors);
        const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // With the dictionary found, the module writes nothing to standard error.
        if (!c.logged) {
            EXPECT_EQ(log, "");
            continue;
        }
        // Exactly one line, naming the missing file's folder and the effect on numbers.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_TRUE(log.starts_with("sd_mowa: no Polish dictionary (" + folder.path + "/nowhere/")) << log;
        EXPECT_TRUE(log.ends_with("): numbers are read without agreement\n")) << log;
    }
}

// The silences of at least `ms` inside the sound (not at its start or end): nearly silent samples in a row.
int silencesInside(const std::vector<std::int16_t>& sound, int ms) {
    // At 16000 Hz there are 16 samples per ms, so 30 ms means runs of at least 480 samples.
    const std::size_t shortest = static_cast<std::size_t>(ms) * 16;
    std::size_t first = 0, last = sound.size();
    const auto quiet = [&sound](std::size_t i) { return std::abs(int(sound[i])) <= 64; };
    while (first < last && quiet(first)) ++first;
    while (last > first && quiet(last - 1)) --last;
    int silences = 0;
    // Each maximal run of quiet samples counts once if it is long enough; a loud sample advances
    // by one. Runs of 500 and 100 quiet samples with shortest 480 give 1.
    for (std::size_t i = first; i < last;) {
        std::size_t run = 0;
        while (i + run < last && quiet(i + run)) ++run;
        silences += run >= shortest;
        i += std::max<std::size_t>(run, 1);
    }
    return silences;
}

TEST_F(ModuleSession, SpeaksWithTheNaturalProsodyUnlessItsConfigurationSaysPlain) {
    // Words of sonorants and vowels alone: the only silences are the pauses between words.
    const std::string text = "Ala ma lalę Ewy.";
    const std::string message = speak("<speak>" + text + "</speak>");
    const std::string plainConfig = folder.path + "/plain.conf";
    writeFile(plainConfig, "MowaProsody plain\n");
    const double naturalMs = phonemeMs(toCodePage1250(text), Prosody::natural);
    const double plainMs = phonemeMs(toCodePage1250(text), Prosody::plain);
    struct Case {
        const std::string& config;
        double ms;
        int silences;
        const char* note;
    };
    // "Ala ma lalę Ewy." has four words, so plain prosody gives three pauses between them.
    const std::vector<Case> cases = {
        {config, naturalMs, 0, "natural: the words of the phrase run together"},
        {plainConfig, plainMs, 3, "plain: 50 ms of silence after each word"},
    };
    for (const Case& c : cases) {
        const ServerView view = spoken(c.config, message, settings());
        ASSERT_EQ(view.lines.back(), "702 END") << c.note;
        EXPECT_NEAR(double(view.samples), c.ms * 16, c.ms * 16 * 0.01) << c.note;
        // A pause of 50 ms leaves 35 ms or more of silence between the sounds beside it.
        EXPECT_EQ(silencesInside(soundOf(view), 30), c.silences) << c.note;
    }
}

TEST_F(ModuleSession, RaisesAndLowersThePitchAsAsked) {
    const std::string message = speak("<speak>Ala ma kota, a kot ma Alę.</speak>");
    // Median pitch at 16000 Hz for pitch 0, 100 and -100. The expected ratios are 1.5 for 100 and
    // 0.5 for -100.
    const double normal = medianPitch(soundOf(spoken(config, message, settings(0, 0))), 16000);
    const double high = medianPitch(soundOf(spoken(config, message, settings(0, 100))), 16000);
    const double low = medianPitch(soundOf(spoken(config, message, settings(0, -100))), 16000);
    ASSERT_GT(normal, 100);
    EXPECT_NEAR(high / normal, 1.5, 0.15);
    EXPECT_NEAR(low / normal, 0.5, 0.1);
}

TEST_F(ModuleSession, ScalesTheSamplesByTheVolume) {
    const std::string message = speak("<speak>Dzień dobry.</speak>");
    // The largest absolute sample of the sound.
    const auto peak = [](const std::vector<std::int16_t>& sound) {
        int most = 0;
        for (std::int16_t s : sound) most = std::max(most, std::abs(int(s)));
        return most;
    };
    // Volume 100 is full scale, 0 halves the samples, and -100 silences them completely.
    const int loud = peak(soundOf(spoken(config, message, settings(0, 0, 100))));
    const int half = peak(soundOf(spoken(config, message, settings(0, 0, 0))));
    const int silent = peak(soundOf(spoken(config, message, settings(0, 0, -100))));
    ASSERT_GT(loud, 5000);
    EXPECT_NEAR(double(half) / loud, 0.5, 0.01);
    EXPECT_EQ(silent, 0);
}

TEST_F(ModuleSession, SaysALetterByItsNameNotItsSound) {
    const ServerView b = spoken(config, speak("b", "CHAR"), settings());
    const ServerView f = spoken(config, speak("f", "CHAR"), settings());
    const ServerView capital =
        spoken(config, speak("B", "CHAR"), settings(0, 0, 100, "cap_let_recogn=spell\n"));
    // "be": 70 ms of b, 110 of e and the pause after them, not the 50 ms sound of b alone.
    // mbrola's sound is a few ms shorter than the phonemes of so short a text.
    const double be = (70 + 110 + 100) * 16,
                 wielka = durationOf("v 70\nj 70\ne 110\nl 70\nk 70\na 110\n_ 100\n") * 16;
    EXPECT_NEAR(double(b.samples), be, be * 0.04);
    EXPECT_NEAR(double(f.samples), be, be * 0.04);
    EXPECT_NEAR(double(capital.samples), wielka + be, (wielka + be) * 0.04);
}

// Starts a long message and lets the module fill its pipe to the test, which does not read it: the
// module is then speaking, waiting for the server to take its sound, with its mbrola running.
pid_t startLongMessage(ModuleUnderTest& module) {
    std::string text;
    // 200 repetitions make far more sound than the pipe holds, so the module ends up blocked
    // writing it.
    for (int i = 0; i < 200; ++i) text += "To jest bardzo długi tekst, który mowa czyta bez końca. ";
    module.send(prologue + settings() + speak("<speak>" + text + "</speak>"));
    // After "701 BEGIN" the test stops reading, so the pipe fills.
    module.readUntilLine("701 BEGIN");
    std::vector<pid_t> children;
    // Retries for up to 5 s until the module has a child process.
    waitUntil([&] { return !(children = childrenOf(module.pid)).empty(); }, 5);
    EXPECT_EQ(children.size(), 1u) << "one mbrola";
    // Gives -1 when no child was found, so the caller's ASSERT_GT fails.
    return children.empty() ? -1 : children.front();
}

TEST_F(ModuleSession, StopEndsTheSpeechAndItsMbrolaAndTheNextMessageIsSpoken) {
    ModuleUnderTest module(config);
    const pid_t mbrola = startLongMessage(module);
    ASSERT_GT(mbrola, 0);
    // Gives the module time to fill the pipe and block in the middle of the message.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    module.send("STOP\n");
    ServerView view = module.readUntilLine("703 STOP");
    ASSERT_EQ(view.lines.back(), "703 STOP");
    // A stopped message ends with "703 STOP" alone, never with "702 END".
    EXPECT_EQ(std::count(view.lines.begin(), view.lines.end(), "702 END"), 0);
    EXPECT_TRUE(waitUntil([&] { return gone(mbrola); }, 5)) << "mbrola outlived the stop";
    // One mbrola waits for the next message, and no other.
    EXPECT_LE(childrenOf(module.pid).size(), 1u);
    // Well short of the whole text: the sound not yet taken was dropped.
    EXPECT_LT(view.samples, 16000u * 60);

    module.send(speak("<speak>Tak.</speak>"));
    view = module.readUntilLine("702 END");
    EXPECT_EQ(view.lines.back(), "702 END");
    module.send("QUIT\n");
    module.readUntilLine("210 OK QUIT");
    EXPECT_EQ(module.wait(), 0);
}

TEST_F(ModuleSession, LeavesNothingRunningWhenItEnds) {
    struct Ending {
        const char* name;
        std::function<void(ModuleUnderTest&)> end;
        int status;
    };
    // Only SIGKILL ends the module by a signal, giving 128 + SIGKILL; the other endings must exit
    // with 0.
    const std::vector<Ending> endings = {
        {"QUIT", [](ModuleUnderTest& m) { m.send("QUIT\n"); }, 0},
        {"the end of its input", [](ModuleUnderTest& m) { m.closeInput(); }, 0},
        {"SIGTERM", [](ModuleUnderTest& m) { ::kill(m.pid, SIGTERM); }, 0},
        {"SIGKILL", [](ModuleUnderTest& m) { ::kill(m.pid, SIGKILL); }, 128 + SIGKILL},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ModuleUnderTest module(config);
        const pid_t mbrola = startLongMessage(module);
        ASSERT_GT(mbrola, 0);
        ending.end(module);
        // Its output is read meanwhile, so a module that waits to write can end.
        module.readUntil([&](const ServerView&) { return gone(module.pid); }, 5);
        EXPECT_EQ(module.wait(), ending.status);
        // mbrola must be gone within 5 s of the module's own end.
        EXPECT_TRUE(waitUntil([&] { return gone(mbrola); }, 5)) << "mbrola outlived the module";
    }
}

TEST_F(ModuleSession, TellsTheServerWhyItCannotStart) {
    struct Case {
        std::string config;
        std::string path;
        std::string reason;
    };
    // A value other than 0 or 1 for MowaNormalize.
    writeFile(folder.path + "/bad.conf", "MowaNormalize maybe\n");
    // A bad value, a missing file, and a PATH holding only the test folder, where no mbrola can be
    // found.
    const std::vector<Case> cases = {
        {folder.path + "/bad.conf", "/usr/bin:/bin",
         "399-" + folder.path + "/bad.conf, line 1: MowaNormalize takes 0 or 1, not 'maybe'"},
        {folder.path + "/missing.conf", "/usr/bin:/bin",
         "399-cannot read the configuration file " + folder.path +
             "/missing.conf: No such file or directory"},
        {config, folder.path,
         "399-the synthesiser mbrola is not installed (not found on PATH); install the Debian package "
         "mbrola"},
    };
    for (const Case& c : cases) {
        ModuleUnderTest module(c.config, c.path);
        module.send("INIT\n");
        // Only INIT is sent. The reason comes on a "399-" line before the final "399" line, and
        // the module still exits with 0.
        const ServerView view = module.readLines(2);
        EXPECT_EQ(view.lines, (std::vector<std::string>{c.reason, "399 ERR CANT INIT MODULE"}));
        EXPECT_EQ(module.wait(), 0);
    }
}

}  // namespace
}  // namespace mowa::speechd
