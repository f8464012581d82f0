#include "player/player.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "player/process.h"
#include "player/stop_signals.h"
#include "player/turns.h"
#include "player/voice.h"
#include "player/wav.h"

namespace mowa::player {

namespace fs = std::filesystem;

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// The audio players tried in turn, each reading raw 16-bit little-endian mono samples from its standard
// input; RATE stands for the voice's sampling rate.
struct AudioPlayer {
    std::string_view program;
    std::string_view arguments;  // separated by single spaces
};
constexpr AudioPlayer audioPlayers[] = {
    {"aplay", "-q -t raw -f S16_LE -c 1 -r RATE"},
    {"paplay", "--raw --format=s16le --channels=1 --rate=RATE"},
    {"pw-play", "--format s16 --channels 1 --rate RATE -"},
    {"play", "-q -t raw -e signed-integer -b 16 -L -c 1 -r RATE -"},
};
constexpr std::string_view audioPlayerNames = "aplay, paplay, pw-play, play";

std::vector<std::string> commandFor(const AudioPlayer& player, int rate) {
    std::vector<std::string> argv{std::string(player.program)};
    std::string_view rest = player.arguments;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        std::string argument(word);
        if (const std::size_t at = argument.find("RATE"); at != std::string::npos) {
            argument.replace(at, 4, std::to_string(rate));
        }
        argv.push_back(std::move(argument));
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    return argv;
}

// What one run of the player works with.
struct Job {
    int text;        // the phoneme text, a regular file
    fs::path voice;  // the voice database, an absolute path
    std::string volume;
    int rate;             // the voice's sampling rate
    std::string phoName;  // the phoneme file as given, for messages
    std::ostream& err;
};

// Finds the voice and its sampling rate; says why not on `err`.
bool findVoiceOf(const PlayerArgs& args, const char* voiceDir, std::ostream& err, fs::path& voice,
                 int& rate) {
    std::optional<fs::path> found = findVoice(args.database, voiceDir);
    if (!found) {
        err << "phoplayer: the voice database " << args.database << " is not installed (looked in ";
        if (voiceDir != nullptr && *voiceDir != '\0') err << voiceDir << ", ";
        err << "/usr/share/mbrola and /usr/local/share/mbrola); install the Debian package mbrola-"
            << args.database << " from the non-free component\n";
        return false;
    }
    voice = fs::absolute(*found);
    int error = 0;
    std::optional<int> voiceRate = voiceSampleRate(voice, error);
    if (!voiceRate) {
        if (error != 0) {
            err << "phoplayer: cannot read the voice database " << voice.string() << ": " << reason(error)
                << '\n';
        } else {
            err << "phoplayer: " << voice.string() << " is not an mbrola voice database\n";
        }
        return false;
    }
    rate = *voiceRate;
    return true;
}

// One run of mbrola over the whole phoneme text, its samples coming out of a pipe.
class Synthesis {
public:
    Synthesis() = default;
    Synthesis(const Synthesis&) = delete;
    Synthesis& operator=(const Synthesis&) = delete;
    ~Synthesis() { abandon(); }

    // Starts mbrola at the beginning of the text; says why not on the job's `err`. False also when a
    // stop signal came first (then nothing is said).
    bool start(const Job& job) {
        abandon();
        if (::lseek(job.text, 0, SEEK_SET) < 0) {
            job.err << "phoplayer: cannot read " << job.phoName << ": " << reason(errno) << '\n';
            return false;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) < 0) {
            job.err << "phoplayer: cannot make a pipe for mbrola's sound: " << reason(errno) << '\n';
            return false;
        }
        Fd reading(ends[0]), writing(ends[1]);
        // A larger pipe lets mbrola run ahead in fewer, larger steps; the system may refuse, which is fine.
        ::fcntl(reading.get(), F_SETPIPE_SZ, 1 << 20);

        SpawnResult started;
        {
            stopping::Blocked blocked;
            if (stopping::requested()) return false;
            ChildStdio stdio;
            stdio.in = job.text;
            stdio.out = writing.get();
            started = spawnProgram({"mbrola", "-v", job.volume, job.voice.string(), "-", "-"}, stdio, true);
            if (started.error == 0) stopping::setChild(stopping::Child::synthesiser, started.pid);
        }
        if (started.error != 0) {
            if (started.error == ENOENT) {
                job.err << "phoplayer: the synthesiser mbrola is not installed (not found on PATH); install "
                           "the Debian package mbrola from the contrib component\n";
            } else {
                job.err << "phoplayer: cannot start mbrola: " << reason(started.error) << '\n';
            }
            return false;
        }
        pid_ = started.pid;
        samples_ = std::move(reading);
        consumed_ = false;
        return true;
    }

    int samples() const { return samples_.get(); }
    bool running() const { return pid_ > 0; }
    // Whether some of the samples have been taken, so that the next listener needs a new run.
    bool consumed() const { return consumed_; }
    void markConsumed() { consumed_ = true; }

    // Waits until mbrola has written its first samples, or ended without any. False when it ended (or a
    // stop came) before writing a sample.
    bool waitForFirstSamples() {
        pollfd watched{samples_.get(), POLLIN, 0};
        for (;;) {
            if (::poll(&watched, 1, -1) >= 0) return (watched.revents & POLLIN) != 0;
            if (errno != EINTR) return false;
        }
    }

    // Waits for mbrola to end and tells how it did.
    ChildExit finish() {
        samples_.reset();
        ChildExit exit = waitForGroup(pid_);
        stopping::setChild(stopping::Child::synthesiser, -1);
        pid_ = -1;
        return exit;
    }

    // Ends mbrola now, if it still runs.
    void abandon() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        finish();
    }

private:
    pid_t pid_ = -1;
    Fd samples_;
    bool consumed_ = false;
};

void reportSynthesisFailure(const Job& job, const ChildExit& exit) {
    job.err << "phoplayer: mbrola could not synthesise " << job.phoName << " (" << describeExit(exit)
            << ")\n";
}

enum class Outcome {
    done,          // spoken, or the sound file made
    notStarted,    // the audio player is not there: the samples are untouched
    playerFailed,  // the audio player started but could not play to the end
    failed,        // a failure already reported
    stopped,       // a stop signal came
};

// Ends mbrola after its samples were all taken: its failure is reported.
Outcome finishSynthesis(const Job& job, Synthesis& synthesis) {
    ChildExit exit = synthesis.finish();
    if (stopping::requested()) return Outcome::stopped;
    if (!exit.ok()) {
        reportSynthesisFailure(job, exit);
        return Outcome::failed;
    }
    return Outcome::done;
}

// Hands the samples of `synthesis` to `player` as they are made, through a pipe on its standard input.
Outcome playThrough(const Job& job, Synthesis& synthesis, const AudioPlayer& player) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) < 0) {
        job.err << "phoplayer: cannot make a pipe to the audio player: " << reason(errno) << '\n';
        return Outcome::failed;
    }
    Fd reading(ends[0]), writing(ends[1]);
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    SpawnResult started;
    {
        stopping::Blocked blocked;
        if (stopping::requested()) return Outcome::stopped;
        started = spawnProgram(commandFor(player, job.rate),
                               ChildStdio{reading.get(), devNull.get(), devNull.get()}, true);
        if (started.error == 0) stopping::setChild(stopping::Child::audioPlayer, started.pid);
    }
    reading.reset();
    if (started.error != 0) return Outcome::notStarted;
    synthesis.markConsumed();

    // The samples go from pipe to pipe inside the system; a full pipe holds mbrola back.
    bool playerLeft = false;
    for (;;) {
        ssize_t moved =
            ::splice(synthesis.samples(), nullptr, writing.get(), nullptr, 1 << 20, SPLICE_F_MOVE);
        if (moved > 0) continue;
        if (moved == 0) break;
        if (errno == EINTR) {
            if (stopping::requested()) break;
            continue;
        }
        playerLeft = true;  // EPIPE: the audio player ended before taking every sample
        break;
    }
    writing.reset();
    if (playerLeft || stopping::requested()) synthesis.abandon();
    std::optional<ChildExit> synthesised;
    if (synthesis.running()) synthesised = synthesis.finish();
    ChildExit played = waitForGroup(started.pid);
    stopping::setChild(stopping::Child::audioPlayer, -1);

    if (stopping::requested()) return Outcome::stopped;
    if (synthesised && !synthesised->ok()) {
        reportSynthesisFailure(job, *synthesised);
        return Outcome::failed;
    }
    if (playerLeft || !played.ok()) return Outcome::playerFailed;
    return Outcome::done;
}

// Writes the speech to the WAV file `target`: made beside it under a temporary name and put in place
// only when every sample is in it. A sound longer than a WAV file can hold is refused before mbrola is
// started; `synthesis` is started here unless it runs with none of its samples taken.
Outcome writeSoundFile(const Job& job, Synthesis& synthesis, const fs::path& target) {
    int error = 0;
    std::optional<double> milliseconds = phonemeMilliseconds(job.text, error);
    if (!milliseconds) {
        job.err << "phoplayer: cannot read " << job.phoName << ": " << reason(error) << '\n';
        return Outcome::failed;
    }
    if (sampleBytesFor(*milliseconds, job.rate) > wavDataLimit) {
        job.err << "phoplayer: the speech of " << job.phoName << " lasts " << describeLength(*milliseconds)
                << ", longer than the " << describeLength(double(wavDataLimit / 2) * 1000.0 / job.rate)
                << " a WAV file can hold at " << job.rate << " Hz; no sound file written\n";
        return Outcome::failed;
    }
    if ((!synthesis.running() || synthesis.consumed()) && !synthesis.start(job)) {
        return stopping::requested() ? Outcome::stopped : Outcome::failed;
    }

    SoundFile file;
    if (int error = file.create(target); error != 0) {
        job.err << "phoplayer: cannot create a sound file beside " << target.string() << ": " << reason(error)
                << '\n';
        return Outcome::failed;
    }
    synthesis.markConsumed();
    CopyResult copied = copyIntoWav(synthesis.samples(), file.fd(), job.rate);
    if (copied.end != CopyEnd::whole) synthesis.abandon();
    std::optional<ChildExit> synthesised;
    if (synthesis.running()) synthesised = synthesis.finish();
    if (stopping::requested()) return Outcome::stopped;

    switch (copied.end) {
        case CopyEnd::whole:
            break;
        case CopyEnd::readFailed:
            job.err << "phoplayer: cannot read mbrola's sound: " << reason(copied.error) << '\n';
            return Outcome::failed;
        case CopyEnd::writeFailed:
            job.err << "phoplayer: cannot write " << target.string() << ": " << reason(copied.error)
                    << "; no sound file written\n";
            return Outcome::failed;
        case CopyEnd::tooLong:
            job.err << "phoplayer: the sound of " << job.phoName
                    << " grew longer than a WAV file can hold; no sound file written\n";
            return Outcome::failed;
    }
    if (synthesised && !synthesised->ok()) {
        reportSynthesisFailure(job, *synthesised);
        return Outcome::failed;
    }
    stopping::Blocked blocked;  // a stop now would find the file half put in place
    if (int error = file.commit(target); error != 0) {
        job.err << "phoplayer: cannot write " << target.string() << ": " << reason(error) << '\n';
        return Outcome::failed;
    }
    return Outcome::done;
}

// The exit status for an outcome; a stop ends the process by its signal.
int statusOf(Outcome outcome) {
    if (outcome == Outcome::stopped || stopping::requested()) stopping::endByRequestedSignal();
    return outcome == Outcome::done ? 0 : 1;
}

// Speaks the text with the first audio player that plays it to the end; a player that fails costs
// nothing, as the next one hears the text from its start. When none can, the sound goes to `wav`.
Outcome speak(const Job& job, const fs::path& wav) {
    Synthesis synthesis;
    if (!synthesis.start(job)) return stopping::requested() ? Outcome::stopped : Outcome::failed;
    // mbrola reads the text and starts speaking before an audio player is started: a text it cannot
    // speak then plays nothing at all.
    if (!synthesis.waitForFirstSamples()) return finishSynthesis(job, synthesis);

    for (const AudioPlayer& player : audioPlayers) {
        if (synthesis.consumed()) {
            if (!synthesis.start(job)) return stopping::requested() ? Outcome::stopped : Outcome::failed;
            if (!synthesis.waitForFirstSamples()) return finishSynthesis(job, synthesis);
        }
        Outcome outcome = playThrough(job, synthesis, player);
        if (outcome == Outcome::notStarted || outcome == Outcome::playerFailed) continue;
        return outcome;
    }

    Outcome outcome = writeSoundFile(job, synthesis, wav);
    if (outcome == Outcome::done) {
        job.err << "phoplayer: no audio player (" << audioPlayerNames << ") could play the sound; it is in "
                << wav.string() << '\n';
    }
    return outcome;
}

}  // namespace

fs::path wavPathFor(const fs::path& phoFile) {
    return fs::path(phoFile).replace_extension(".wav");
}

fs::path lockPathFor(const fs::path& phoFile) {
    return fs::path(phoFile).replace_extension(".lock");
}

namespace {

// The descriptor named by MOWA_READY_FD, kept from the programs this one starts; the variable is removed.
Fd takeReadyPipe() {
    const char* named = std::getenv(readyFdVariable);
    if (named == nullptr) return Fd();
    int fd = -1;
    const std::string_view digits(named);
    auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    ::unsetenv(readyFdVariable);
    if (error != std::errc() || stop != digits.data() + digits.size() || fd <= STDERR_FILENO) return Fd();
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return Fd();
    return Fd(fd);
}

}  // namespace

int takePhonemeText(const fs::path& phoFile, Fd& text) {
    if (const char* named = std::getenv(phoFdVariable)) {
        int fd = -1;
        const std::string_view digits(named);
        auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        ::unsetenv(phoFdVariable);
        if (error == std::errc() && stop == digits.data() + digits.size() && fd > STDERR_FILENO &&
            ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) {
            // Handed to this program alone: whatever it is, the programs started here do not get it.
            struct stat status {};
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) {
                text.reset(fd);
                return 0;
            }
        }
    }
    text.reset(::open(phoFile.c_str(), O_RDONLY | O_CLOEXEC));
    return text.valid() ? 0 : errno;
}

int playPhonemeFile(const PlayerArgs& args, const char* voiceDir, std::ostream& err) {
    Fd ready = takeReadyPipe();
    // Absolute paths keep every name handed to other programs from looking like an option, and give the
    // user a place to find the sound.
    std::error_code pathError;
    const fs::path phoFile = fs::absolute(args.phoFile, pathError).lexically_normal();
    if (pathError) {
        err << "phoplayer: cannot resolve " << args.phoFile << ": " << pathError.message() << '\n';
        return 1;
    }

    // The text is held from now on, so whatever later runs write to the file's name, this player says
    // what it was started for.
    Fd text;
    if (int error = takePhonemeText(phoFile, text); error != 0) {
        err << "phoplayer: cannot read " << args.phoFile << ": " << reason(error) << '\n';
        return 1;
    }
    fs::path voice;
    int rate = 0;
    if (!findVoiceOf(args, voiceDir, err, voice, rate)) return 1;

    // Players of the same file take turns, in the order they joined, so no two speak at once. Once this
    // one has joined, the program that started it may start the next.
    const fs::path lockPath = lockPathFor(phoFile);
    Turn turn;
    int error = turn.join(lockPath);
    ready.reset();
    if (error == 0) {
        while ((error = turn.wait()) == EINTR) {
        }
    }
    if (error != 0) {
        err << "phoplayer: cannot lock " << lockPath.string() << ": " << reason(error) << '\n';
        return 1;
    }

    stopping::holdWork();
    Job job{text.get(), voice, args.volume, rate, args.phoFile, err};
    return statusOf(speak(job, wavPathFor(phoFile)));
}

int writePhonemeFileAsWav(const PlayerArgs& args, const char* voiceDir, std::ostream& err) {
    Fd text;
    if (int error = takePhonemeText(args.phoFile, text); error != 0) {
        err << "phoplayer: cannot read " << args.phoFile << ": " << reason(error) << '\n';
        return 1;
    }
    fs::path voice;
    int rate = 0;
    if (!findVoiceOf(args, voiceDir, err, voice, rate)) return 1;

    stopping::holdWork();
    Job job{text.get(), voice, args.volume, rate, args.phoFile, err};
    Synthesis synthesis;
    return statusOf(writeSoundFile(job, synthesis, fs::path(args.wavFile)));
}

int stopPlayersOf(const PlayerArgs& args, std::ostream& err) {
    std::error_code pathError;
    const fs::path phoFile = fs::absolute(args.phoFile, pathError).lexically_normal();
    if (pathError) {
        err << "phoplayer: cannot resolve " << args.phoFile << ": " << pathError.message() << '\n';
        return 1;
    }
    return stopPlayers(lockPathFor(phoFile), err);
}

}  // namespace mowa::player
