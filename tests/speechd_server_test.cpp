// sd_mowa as a screen reader meets it: a speech-dispatcher of the test's own (its own configuration,
// socket, runtime folder and module folder, with espeak-ng's module beside mowa's), playing into a
// PulseAudio of the test's own whose null sink's monitor is recorded. Driven with spd-say and with the
// Python client library, as Orca drives it; every check is made on the recorded sound or the client's
// events.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_support.h"
#include "run/speech_text.h"
#include "speechd/settings.h"
#include "speechd/utterance.h"
#include "speechd_support.h"

extern char** environ;

namespace mowa::speechd {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Finished;
using testing::Launch;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

constexpr int sinkRate = 16000;
constexpr const char* espeakModule = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// The processes whose parent is `parent` and whose program is `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pidText = entry.path().filename();
        if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == parent && line.substr(open + 1, close - open - 1) == name)
            found.push_back(std::stoi(pidText));
    }
    return found;
}

// A program the test starts and ends itself, by its pid, its output in a file. It is told to end when the
// test's process does, so that a test killed (a timeout) leaves no server behind.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& log) {
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls safe after a fork in a process with threads, up to the exec.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
                ::dup2(out, STDERR_FILENO) < 0)
                ::_exit(127);
            if (in > STDERR_FILENO) ::close(in);
            if (out > STDERR_FILENO) ::close(out);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background() { stop(SIGTERM); }

    pid_t pid() const { return pid_; }
    bool alive() {
        if (pid_ <= 0) return false;
        return ::waitpid(pid_, &status_, WNOHANG) == 0;
    }
    // Sends `signal` and waits for the end, killing it after five seconds.
    void stop(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        if (!waitUntil([this] { return ::waitpid(pid_, &status_, WNOHANG) == pid_; }, 5)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// The test's PulseAudio and speech-dispatcher, and the environment a client needs to reach them.
class SpeechServers {
public:
    SpeechServers() {
        runtime_ = root_ / "run";
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
        const fs::path conf = root_ / "conf", modules = root_ / "modules", logs = root_ / "logs";
        fs::create_directories(conf / "modules");
        fs::create_directories(modules);
        fs::create_directories(logs);
        fs::create_symlink(SD_MOWA_PATH, modules / "sd_mowa");
        fs::create_symlink(espeakModule, modules / "sd_espeak-ng");
        fs::copy_file(MOWA_SOURCE "/speechd/mowa.conf", conf / "modules/mowa.conf");
        if (fs::exists("/etc/speech-dispatcher/modules/espeak-ng.conf"))
            fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf", conf / "modules/espeak-ng.conf");
        socket_ = (runtime_ / "speechd.sock").string();
        // As Debian sets it up, but private: the server names characters by the symbol tables for the
        // message's language, as it does for Orca.
        writeFile((conf / "speechd.conf").string(),
                  "CommunicationMethod \"unix_socket\"\n"
                  "SocketPath \"" +
                      socket_ +
                      "\"\n"
                      "LogLevel 3\n"
                      "LogDir \"" +
                      logs.string() +
                      "\"\n"
                      "AudioOutputMethod \"pulse\"\n"
                      "DefaultModule espeak-ng\n"
                      "LanguageDefaultModule \"pl\" \"mowa\"\n"
                      "DefaultVolume 100\n"
                      "SymbolsPreproc \"char\"\n"
                      "SymbolsPreprocFile \"gender-neutral.dic\"\n"
                      "SymbolsPreprocFile \"font-variants.dic\"\n"
                      "SymbolsPreprocFile \"symbols.dic\"\n"
                      "SymbolsPreprocFile \"emojis.dic\"\n"
                      "SymbolsPreprocFile \"orca.dic\"\n"
                      "SymbolsPreprocFile \"orca-chars.dic\"\n");

        env_ = {"PATH=/usr/bin:/bin",
                "LANG=C.UTF-8",
                "HOME=" + runtime_.string(),
                "XDG_RUNTIME_DIR=" + runtime_.string(),
                "PULSE_SERVER=unix:" + (runtime_ / "pulse/native").string(),
                "SPEECHD_ADDRESS=unix_socket:" + socket_};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            if (entry.starts_with("ASAN_OPTIONS=") || entry.starts_with("UBSAN_OPTIONS="))
                env_.emplace_back(entry);
        }
        for (const std::string& e : env_) clientEnv_[e.substr(0, e.find('='))] = e.substr(e.find('=') + 1);

        // Started as root it warns that it is meant for users, and runs all the same.
        pulse_ = std::make_unique<Background>(
            std::vector<std::string>{
                "/usr/bin/pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                "--disallow-exit", "--use-pid-file=no", "--load=module-native-protocol-unix",
                "--load=module-null-sink sink_name=mowa_test rate=16000 channels=1", "--log-target=stderr"},
            env_, (logs / "pulse.log").string());
        if (!waitUntil([&] { return fs::exists(runtime_ / "pulse/native") || !pulse_->alive(); }, 20) ||
            !pulse_->alive())
            return;
        speechd_ = std::make_unique<Background>(
            std::vector<std::string>{"/usr/bin/speech-dispatcher", "-s", "-t", "0", "-C", conf.string(), "-m",
                                     modules.string(), "-S", socket_, "-P",
                                     (runtime_ / "speechd.pid").string(), "-L", logs.string()},
            env_, (logs / "speechd.out").string());
        ready_ = waitUntil([&] { return fs::exists(socket_) || !speechd_->alive(); }, 20) &&
                 speechd_->alive() &&
                 waitUntil([&] { return client({"-O"}).out.find("mowa") != std::string::npos; }, 20);
    }
    ~SpeechServers() {
        speechd_.reset();
        pulse_.reset();
    }

    bool ready() const { return ready_; }
    pid_t server() const { return speechd_ ? speechd_->pid() : -1; }
    const std::vector<std::string>& env() const { return env_; }
    std::string logs() const {
        return readFile((root_ / "logs/speechd.out").string()) + readFile((root_ / "logs/mowa.log").string());
    }

    // Runs spd-say with the arguments, against the test's server.
    Finished client(std::vector<std::string> arguments, int timeoutSeconds = 60) const {
        Launch launch;
        launch.argv = {"/usr/bin/spd-say"};
        launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
        launch.env = clientEnv_;
        launch.timeoutSeconds = timeoutSeconds;
        return testing::run(launch);
    }
    // Runs a Python program with the client library.
    Finished python(const std::string& program, const std::vector<std::string>& arguments) const {
        Launch launch;
        launch.argv = {"/usr/bin/python3", "-c", program};
        launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
        launch.env = clientEnv_;
        return testing::run(launch);
    }

private:
    TempDir root_dir_;
    fs::path root_ = root_dir_.path();
    fs::path runtime_;
    std::string socket_;
    std::vector<std::string> env_;
    std::map<std::string, std::string> clientEnv_;
    std::unique_ptr<Background> pulse_;
    std::unique_ptr<Background> speechd_;
    bool ready_ = false;
};

// The null sink's monitor recorded into a file as long as the object lives.
class Recording {
public:
    Recording(const SpeechServers& servers, const std::string& path) : path_(path) {
        fs::remove(path);  // the bytes of an earlier recording would read as this one's
        recorder_ = std::make_unique<Background>(
            std::vector<std::string>{"/usr/bin/parec", "--raw", "--format=s16le", "--channels=1",
                                     "--rate=16000", "--latency-msec=10", "-d", "mowa_test.monitor", path},
            servers.env(), path + ".log");
        // The monitor streams silence as long as nothing plays: recording has begun once bytes come.
        started_ = waitUntil([&] { return samplesSoFar() > sinkRate / 10; }, 10);
    }
    bool started() const { return started_; }
    // How many samples the file holds by now: the recording's clock.
    std::size_t samplesSoFar() const {
        std::error_code error;
        const auto size = fs::file_size(path_, error);
        return error ? 0 : static_cast<std::size_t>(size / 2);
    }
    // Ends the recording and gives its samples.
    std::vector<std::int16_t> finish() {
        recorder_->stop(SIGINT);
        const std::string bytes = readFile(path_);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    std::string path_;
    std::unique_ptr<Background> recorder_;
    bool started_ = false;
};

// Where the sound is in a recording: its first and last loud samples after `from`.
struct Heard {
    bool any = false;
    std::size_t first = 0;
    std::size_t last = 0;
    double ms() const { return any ? (last - first) * 1000.0 / sinkRate : 0; }
};

Heard heardIn(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
    Heard heard;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) <= 500) continue;
        if (!heard.any) heard.first = i;
        heard.any = true;
        heard.last = i;
    }
    return heard;
}

// How long the module speaks the text, with its natural prosody.
double phonemeMs(const std::string& utf8) {
    return messageMs(toCodePage1250(utf8));
}

// How long its sentences last inside a message, before more sentences: with the pause after the last.
double sentencesMs(const std::string& utf8) {
    const std::string text = toCodePage1250(utf8);
    SpeechText speech(text, TextAfterLastMark::spokenAsStatement, nullptr, Prosody::natural);
    SentenceLines sentence;
    double ms = 0;
    while (speech.next(sentence)) ms += durationOf(sentence.lines);
    return ms;
}

class ThroughSpeechDispatcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* program : {"/usr/bin/speech-dispatcher", "/usr/bin/spd-say", "/usr/bin/pulseaudio",
                                    "/usr/bin/parec", "/usr/bin/mbrola", espeakModule, "/usr/bin/python3"})
            if (::access(program, X_OK) != 0) return;
        servers_ = new SpeechServers;
    }
    static void TearDownTestSuite() {
        delete servers_;
        servers_ = nullptr;
    }
    void SetUp() override {
        if (servers_ == nullptr)
            GTEST_SKIP() << "speech-dispatcher, espeak-ng's module, PulseAudio or mbrola is missing";
        ASSERT_TRUE(servers_->ready()) << servers_->logs();
    }
    const SpeechServers& servers() const { return *servers_; }

    // Speaks with spd-say, waiting until it is spoken, and gives what was heard.
    Heard say(std::vector<std::string> arguments) {
        Recording recording(servers(), dir_ / "say.raw");
        EXPECT_TRUE(recording.started());
        const std::size_t from = recording.samplesSoFar();
        arguments.insert(arguments.begin(), "-w");
        const Finished said = servers().client(arguments);
        EXPECT_EQ(said.status, 0) << said.err;
        // The server reports the end when it has played the last sample; the recorder is a moment behind.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Heard heard = heardIn(recording.finish(), from);
        if (heard.any) heard.first -= std::min(heard.first, from), heard.last -= std::min(heard.last, from);
        return heard;
    }

    static SpeechServers* servers_;
    TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

SpeechServers* ThroughSpeechDispatcher::servers_ = nullptr;

TEST_F(ThroughSpeechDispatcher, SpeaksPolishAsLongAsItsPhonemesSoonAfterItIsAsked) {
    const std::string text = "Dzień dobry. Jak się masz?";
    const Heard heard = say({"-o", "mowa", "-l", "pl", text});
    ASSERT_TRUE(heard.any) << "nothing was heard\n" << servers().logs();
    EXPECT_LT(heard.first * 1000.0 / sinkRate, 1000) << "the first sound came late";
    // The loud stretch lasts as long as the phonemes, less the closing pauses.
    const double expected = phonemeMs(text) - 100;
    EXPECT_NEAR(heard.ms(), expected, expected * 0.15);
}

TEST_F(ThroughSpeechDispatcher, ARateAndAPitchChangeTheSpeech) {
    const std::string text = "Ala ma kota, a kot ma Alę.";
    const Heard normal = say({"-o", "mowa", "-l", "pl", text});
    const Heard fast = say({"-o", "mowa", "-l", "pl", "-r", "100", text});
    const Heard slow = say({"-o", "mowa", "-l", "pl", "-r", "-100", text});
    ASSERT_TRUE(normal.any && fast.any && slow.any);
    EXPECT_NEAR(fast.ms() / normal.ms(), 1.0 / 3, 0.08);
    EXPECT_NEAR(slow.ms() / normal.ms(), 2.0, 0.3);

    std::vector<double> pitches;
    for (const char* pitch : {"100", "-100"}) {
        Recording recording(servers(), dir_ / "pitch.raw");
        ASSERT_TRUE(recording.started());
        EXPECT_EQ(servers().client({"-w", "-o", "mowa", "-l", "pl", "-p", pitch, text}).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pitches.push_back(medianPitch(recording.finish(), sinkRate));
    }
    ASSERT_GT(pitches[1], 50);
    EXPECT_NEAR(pitches[0] / pitches[1], 3.0, 0.5) << pitches[0] << " Hz against " << pitches[1] << " Hz";
}

TEST_F(ThroughSpeechDispatcher, SpeaksWordsWithoutAMarkLettersByTheirNamesKeysInPolishAndSpells) {
    struct Case {
        std::vector<std::string> arguments;
        double expectedMs;  // the loud stretch
        const char* note;
    };
    // A name said as phonemes: its sounds, without the pause after it.
    const std::vector<Case> cases = {
        {{"Plik"}, phonemeMs("Plik") - 100, "a word without a mark"},
        {{"Zapisz jako"}, phonemeMs("Zapisz jako") - 100, "words without a mark"},
        {{"-c", "b"}, 70 + 110, "be, not the 54 ms sound of b"},
        {{"-c", "ż"}, 70 + 110 + 70, "żet"},
        {{"-k", "up"}, phonemeMs("strzałka w górę") - 100, "strzałka w górę"},
        {{"-k", "control_a"}, phonemeMs("kontrol") + 110, "kontrol a"},
        {{"-s", "kot"}, (70 + 110) + 100 + 110 + 100 + (70 + 110), "spelt: ka o te"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-o", "mowa", "-l", "pl"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Heard heard = say(arguments);
        ASSERT_TRUE(heard.any) << c.note << ": nothing was heard";
        EXPECT_NEAR(heard.ms(), c.expectedMs, std::max(60.0, c.expectedMs * 0.2)) << c.note;
    }
}

TEST_F(ThroughSpeechDispatcher, CancelAndStopSilenceALongTextAndTheNextMessageIsSpoken) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "To jest długi tekst, który czyta się bardzo długo. ";
    for (const char* silence : {"-C", "-S"}) {
        SCOPED_TRACE(silence);
        Recording recording(servers(), dir_ / "long.raw");
        ASSERT_TRUE(recording.started());
        ASSERT_EQ(servers().client({"-o", "mowa", "-l", "pl", text}).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));

        // Meanwhile the server answers another client at once.
        const auto asked = Clock::now();
        const Finished modules = servers().client({"-O"}, 10);
        EXPECT_NE(modules.out.find("mowa"), std::string::npos);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 2.0);

        const std::size_t silencedAt = recording.samplesSoFar();
        ASSERT_EQ(servers().client({silence}).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const std::size_t nextAt = recording.samplesSoFar();
        ASSERT_EQ(servers().client({"-w", "-o", "mowa", "-l", "pl", "Tak."}).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<std::int16_t> samples = recording.finish();

        const Heard before = heardIn(std::vector<std::int16_t>(samples.begin(), samples.begin() + nextAt));
        ASSERT_TRUE(before.any) << "the long text was not heard";
        EXPECT_LT(before.first, silencedAt);
        // Silent within a few hundred ms of the request (the client, the server and the recorder's own
        // buffering included; bench/speechd_bench.py measures the module's part).
        EXPECT_LT((double(before.last) - silencedAt) * 1000 / sinkRate, 300);
        EXPECT_TRUE(heardIn(samples, nextAt).any) << "the next message was not spoken";
    }
}

TEST_F(ThroughSpeechDispatcher, EspeakNgSpeaksThroughTheSameServer) {
    const Heard heard = say({"-o", "espeak-ng", "-l", "en", "Hello."});
    EXPECT_TRUE(heard.any);
}

const std::string markClient = R"(
import speechd, sys, threading, time
client = speechd.SSIPClient('mowa-test')
client.set_output_module('mowa')
client.set_language('pl')
client.set_data_mode(speechd.DataMode.SSML)
done = threading.Event()
start = time.monotonic()
events = []
def heard(kind, index_mark=None):
    events.append('%s %s %d' % (kind, index_mark or '-', (time.monotonic() - start) * 1000))
    if kind in ('end', 'cancel'):
        done.set()
client.speak(sys.argv[1], callback=heard, event_types=(speechd.CallbackType.BEGIN, speechd.CallbackType.END,
             speechd.CallbackType.INDEX_MARK, speechd.CallbackType.CANCEL))
ended = done.wait(30)
client.close()
print('\n'.join(events))
sys.exit(0 if ended else 1)
)";

TEST_F(ThroughSpeechDispatcher, ReportsIndexMarksInOrderWhenTheSpeechReachesThem) {
    const Finished client = servers().python(
        markClient,
        {"<speak>Raz, <mark name=\"a\"/>dwa, trzy, cztery. <mark name=\"b\"/>Pięć, sześć, siedem, osiem. "
         "<mark name=\"c\"/>Koniec.</speak>"});
    ASSERT_EQ(client.status, 0) << client.err;
    std::vector<std::string> kinds;
    std::map<std::string, double> at;
    std::istringstream lines(client.out);
    for (std::string kind, name; lines >> kind >> name;) {
        double ms = 0;
        lines >> ms;
        kinds.push_back(kind + " " + name);
        at[name == "-" ? kind : name] = ms;
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"begin -", "index_marks a", "index_marks b", "index_marks c",
                                               "end -"}));
    // Each mark comes when the words before it have been spoken, not all at once.
    const double first = phonemeMs("Raz,") - 50, second = sentencesMs(" dwa, trzy, cztery."),
                 third = sentencesMs(" Pięć, sześć, siedem, osiem.");
    EXPECT_GT(at["a"] - at["begin"], first * 0.5);
    EXPECT_NEAR(at["b"] - at["a"], second, second * 0.3);
    EXPECT_NEAR(at["c"] - at["b"], third, third * 0.3);
    EXPECT_GT(at["end"], at["c"]);
}

TEST_F(ThroughSpeechDispatcher, NothingTheModuleStartedOutlivesTheServer) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "To jest długi tekst, który czyta się bardzo długo. ";
    ASSERT_EQ(servers().client({"-o", "mowa", "-l", "pl", text}).status, 0);
    std::vector<pid_t> modules, synthesisers;
    ASSERT_TRUE(waitUntil(
        [&] {
            modules = childrenNamed(servers().server(), "sd_mowa");
            synthesisers = modules.empty() ? std::vector<pid_t>{} : childrenNamed(modules[0], "mbrola");
            return !synthesisers.empty();
        },
        10));
    delete servers_;
    servers_ = nullptr;
    EXPECT_TRUE(waitUntil([&] { return !running(modules[0]); }, 5)) << "sd_mowa outlived its server";
    EXPECT_TRUE(waitUntil([&] { return !running(synthesisers[0]); }, 5)) << "mbrola outlived its module";
}

}  // namespace
}  // namespace mowa::speechd
