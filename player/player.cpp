#include "player/player.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "player/audio_players.h"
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
    std::string timeRatio = {};  // mbrola's -t and -f when a rate or a pitch was asked for, else empty
    std::string pitchRatio = {};
    double timeScale = 1;  // how much longer than its phonemes the speech lasts
};

// The job for the arguments' phoneme text, voice and ratios.
Job jobFor(const PlayerArgs& args, int text, const fs::path& voice, int rate, std::ostream& err) {
    Job job{text, voice, args.volume, rate, args.phoFile, err};
    if (!args.rate.empty()) {
        job.timeRatio = timeRatioFor(args.rate);
        job.timeScale = std::strtod(job.timeRatio.c_str(), nullptr);
    }
    job.pitchRatio = args.pitch;
    return job;
}

// mbrola's command line for the job: its volume, the rate and pitch only where they were asked for.
std::vector<std::string> synthesiserCommand(const Job& job) {
    std::vector<std::string> argv{"mbrola", "-v", job.volume};
    if (!job.timeRatio.empty()) argv.insert(argv.end(), {"-t", job.timeRatio});
    if (!job.pitchRatio.empty()) argv.insert(argv.end(), {"-f", job.pitchRatio});
    argv.insert(argv.end(), {job.voice.string(), "-", "-"});
    return argv;
}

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

// Clears a child's registration for stop signals. Called once the child has ended and before it is
// collected, so its id cannot have gone to another process whose group a stop would then kill.
void forgetChild(stopping::Child child) {
    stopping::Blocked blocked;
    stopping::setChild(child, -1);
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
            started = spawnProgram(synthesiserCommand(job), stdio, true);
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
        drained_ = false;
        return true;
    }

    int samples() const { return samples_.get(); }
    bool running() const { return pid_ > 0; }
    // Whether some of the samples have been read, so that a listener from the start needs a new run.
    bool consumed() const { return consumed_; }
    void markConsumed() { consumed_ = true; }
    // Whether every sample has been read (mbrola has then been waited for).
    bool drained() const { return drained_; }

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
        ChildExit exit = waitForGroup(pid_, [] { forgetChild(stopping::Child::synthesiser); });
        pid_ = -1;
        return exit;
    }

    // Waits for mbrola to end once the last of its samples has been read.
    ChildExit finishDrained() {
        drained_ = true;
        return finish();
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
    bool drained_ = false;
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

// The sound as far as audio players have had it: how many bytes one of them took, and those read from
// mbrola that none took (left in the pipe of one that ended), which go first to the next.
struct Handover {
    std::uint64_t taken = 0;
    std::string pending;
    std::string_view lastPlayer;  // the audio player that took the last of `taken`, and how it ended
    ChildExit lastExit;
};

// Whether the child `pid` has ended (it is left to be collected).
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 ||
           info.si_pid != 0;
}

// Hands the sound to `player` through a pipe on its standard input: first the bytes pending from an
// audio player before it, then the samples of `synthesis` as they are made. This end keeps the pipe's
// reading end too, so that what the audio player leaves in it, should it end early, goes to the next.
Outcome playThrough(const Job& job, Synthesis& synthesis, const AudioPlayer& player, Handover& handover) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) < 0) {
        job.err << "phoplayer: cannot make a pipe to the audio player: " << reason(errno) << '\n';
        return Outcome::failed;
    }
    Fd reading(ends[0]), writing(ends[1]);
    // Only this end never waits; the audio player reads its input as programs expect to.
    if (::fcntl(writing.get(), F_SETFL, O_NONBLOCK) < 0) {
        job.err << "phoplayer: cannot make a pipe to the audio player: " << reason(errno) << '\n';
        return Outcome::failed;
    }
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    SpawnResult started;
    {
        stopping::Blocked blocked;
        if (stopping::requested()) return Outcome::stopped;
        started = spawnProgram(commandFor(player, job.rate),
                               ChildStdio{reading.get(), devNull.get(), devNull.get()}, true);
        if (started.error == 0) stopping::setChild(stopping::Child::audioPlayer, started.pid);
    }
    if (started.error != 0) return Outcome::notStarted;
    synthesis.markConsumed();
    // Its end is watched through a process descriptor, or looked for every few milliseconds.
    Fd ended(processDescriptor(started.pid));

    // The samples go from pipe to pipe inside the system; a full pipe holds mbrola back. Each descriptor
    // is waited for only until it is ready, and stays ready until it is used.
    enum class End { playerEnded, stopped, failed };
    End end = End::playerEnded;
    std::uint64_t moved = 0;  // bytes put into this audio player's pipe
    std::size_t pendingAt = 0;
    bool inReady = false, outReady = false;
    auto cannotHand = [&](int error) {
        job.err << "phoplayer: cannot hand the sound to " << player.program << ": " << reason(error) << '\n';
        end = End::failed;
    };
    for (;;) {
        if (stopping::requested()) {
            end = End::stopped;
            break;
        }
        const bool havePending = pendingAt < handover.pending.size();
        const bool moreToCome = havePending || !synthesis.drained();
        if (!moreToCome) writing.reset();  // the audio player sees the end of the sound
        pollfd watched[3];
        nfds_t count = 0;
        int playerAt = -1, outAt = -1, inAt = -1;
        if (ended.valid()) watched[playerAt = count++] = {ended.get(), POLLIN, 0};
        if (moreToCome && !outReady) watched[outAt = count++] = {writing.get(), POLLOUT, 0};
        if (!havePending && !synthesis.drained() && !inReady)
            watched[inAt = count++] = {synthesis.samples(), POLLIN, 0};
        const bool canMove = moreToCome && outReady && (havePending || inReady);
        if (::poll(watched, count, canMove ? 0 : ended.valid() ? -1 : 20) < 0) {
            if (errno == EINTR) continue;
            job.err << "phoplayer: cannot wait for the audio player " << player.program << ": "
                    << reason(errno) << '\n';
            end = End::failed;
            break;
        }
        if (playerAt >= 0 ? watched[playerAt].revents != 0 : hasEnded(started.pid)) break;
        if (outAt >= 0 && watched[outAt].revents != 0) outReady = true;
        if (inAt >= 0 && watched[inAt].revents != 0) inReady = true;
        if (!moreToCome || !outReady) continue;
        if (havePending) {
            const ssize_t n = ::write(writing.get(), handover.pending.data() + pendingAt,
                                      handover.pending.size() - pendingAt);
            if (n > 0) {
                pendingAt += static_cast<std::size_t>(n);
                moved += static_cast<std::uint64_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                outReady = false;
            } else if (!(n < 0 && errno == EINTR)) {
                cannotHand(n < 0 ? errno : EIO);
                break;
            }
            continue;
        }
        if (!inReady) continue;
        const ssize_t n = ::splice(synthesis.samples(), nullptr, writing.get(), nullptr, 1 << 20,
                                   SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        if (n > 0) {
            moved += static_cast<std::uint64_t>(n);
        } else if (n == 0) {
            // mbrola's sound has ended; the audio player plays what it holds, then ends.
            const ChildExit made = synthesis.finishDrained();
            if (stopping::requested()) {
                end = End::stopped;
                break;
            }
            if (!made.ok()) {
                reportSynthesisFailure(job, made);
                end = End::failed;
                break;
            }
        } else if (errno == EAGAIN) {
            inReady = outReady = false;  // one of them is not ready after all
        } else if (errno != EINTR) {
            cannotHand(errno);
            break;
        }
    }

    if (end != End::playerEnded) {
        synthesis.abandon();
        ::kill(-started.pid, SIGKILL);
        waitForGroup(started.pid, [] { forgetChild(stopping::Child::audioPlayer); });
        return end == End::stopped ? Outcome::stopped : Outcome::failed;
    }
    const ChildExit played = waitForGroup(started.pid, [] { forgetChild(stopping::Child::audioPlayer); });
    if (stopping::requested()) return Outcome::stopped;

    // What the audio player left in its pipe it did not take; it goes to the next, before what was
    // pending and not yet handed over.
    int left = 0;
    if (::ioctl(reading.get(), FIONREAD, &left) < 0) left = 0;
    std::string leftover(static_cast<std::size_t>(left), '\0');
    for (std::size_t got = 0; got < leftover.size();) {
        const ssize_t n = ::read(reading.get(), leftover.data() + got, leftover.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            leftover.resize(got);
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    const std::uint64_t taken = moved - leftover.size();
    leftover.append(handover.pending, pendingAt);
    handover.taken += taken;
    if (taken > 0) {
        handover.lastPlayer = player.program;
        handover.lastExit = played;
    }
    // The next starts on a whole sample.
    if (handover.taken % 2 != 0 && !leftover.empty()) {
        leftover.erase(0, 1);
        ++handover.taken;
    }
    handover.pending = std::move(leftover);
    if (played.ok() && synthesis.drained() && handover.pending.empty()) return Outcome::done;
    return Outcome::playerFailed;
}

// The length of the speech of the job's text, once every duration in it is one a sound can have; says
// why not on the job's `err`.
std::optional<double> checkedLength(const Job& job) {
    int error = 0;
    std::optional<PhonemeLength> length = phonemeMilliseconds(job.text, error);
    if (!length) {
        job.err << "phoplayer: cannot read " << job.phoName << ": " << reason(error) << '\n';
        return std::nullopt;
    }
    if (length->badLine != 0) {
        job.err << "phoplayer: line " << length->badLine << " of " << job.phoName << ": the duration '"
                << length->badDuration << "' is not a number of milliseconds from 0 to "
                << static_cast<long long>(longestPhonemeMs) << " (24 hours)\n";
        return std::nullopt;
    }
    return length->milliseconds;
}

// The descriptor of this process that `name` stands for by its letters: /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N or /proc/PID/fd/N with our PID.
std::optional<int> descriptorIn(const std::string& name) {
    if (name == "/dev/stdin") return STDIN_FILENO;
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        int fd = -1;
        const char* end = name.data() + name.size();
        auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, fd);
        if (error == std::errc() && stop == end) return fd;
    }
    return std::nullopt;
}

// The descriptor of this process that `name` stands for, itself or through symbolic links; -1 when none.
int descriptorNamed(const fs::path& name) {
    std::string path = name.string();
    for (int hops = 0; hops < 40; ++hops) {
        if (std::optional<int> fd = descriptorIn(path)) return *fd;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return -1;
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    return -1;
}

// A sound file's target that is written into as it stands rather than replaced: a descriptor of this
// process named as a file (/dev/stdout, /dev/fd/5), or a device, a FIFO or a socket at that name.
struct DirectTarget {
    Fd fd;          // invalid when the target is a file to put in place by renaming
    int error = 0;  // errno of a target of this kind that could not be opened
};

DirectTarget openDirect(const fs::path& target) {
    DirectTarget direct;
    if (const int fd = descriptorNamed(target); fd >= 0) {
        direct.fd.reset(::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
        if (!direct.fd.valid()) direct.error = errno;
        return direct;
    }
    // Regular files, names not taken yet (a dangling link among them) and folders are put in place.
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return direct;
    // A FIFO waits here for its reader, as it does for any program writing into one.
    direct.fd.reset(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!direct.fd.valid()) {
        direct.error = errno;
    } else if (::fstat(direct.fd.get(), &status) == 0 && S_ISREG(status.st_mode)) {
        direct.fd.reset();  // a regular file came in its place meanwhile: it is replaced as one
    }
    return direct;
}

// Writes the speech to the WAV file `target`. A file is made beside it under a temporary name and put in
// place only when every sample is in it; a device, a FIFO, a socket or a descriptor named by `target`
// gets the whole WAV file (made first in an unnamed temporary file, since its header holds the sizes)
// and keeps its name. A sound longer than a WAV file can hold is refused before mbrola is started;
// `synthesis` is started here unless it runs with none of its samples taken.
Outcome writeSoundFile(const Job& job, Synthesis& synthesis, const fs::path& target) {
    std::optional<double> milliseconds = checkedLength(job);
    if (!milliseconds) return Outcome::failed;
    *milliseconds *= job.timeScale;
    if (sampleBytesFor(*milliseconds, job.rate) > wavDataLimit) {
        job.err << "phoplayer: the speech of " << job.phoName << " lasts " << describeLength(*milliseconds)
                << ", longer than the " << describeLength(double(wavDataLimit / 2) * 1000.0 / job.rate)
                << " a WAV file can hold at " << job.rate << " Hz; no sound file written\n";
        return Outcome::failed;
    }
    DirectTarget direct = openDirect(target);
    if (stopping::requested()) return Outcome::stopped;
    if (direct.error != 0) {
        job.err << "phoplayer: cannot write " << target.string() << ": " << reason(direct.error) << '\n';
        return Outcome::failed;
    }
    if ((!synthesis.running() || synthesis.consumed()) && !synthesis.start(job)) {
        return stopping::requested() ? Outcome::stopped : Outcome::failed;
    }

    SoundFile file;
    std::error_code noTemporaryFolder;
    const fs::path made = direct.fd.valid() ? fs::temp_directory_path(noTemporaryFolder) : target;
    if (noTemporaryFolder) {
        job.err << "phoplayer: no folder for temporary files: " << noTemporaryFolder.message() << '\n';
        return Outcome::failed;
    }
    if (int error = direct.fd.valid() ? file.createUnnamed(made) : file.create(target); error != 0) {
        job.err << "phoplayer: cannot create a sound file " << (direct.fd.valid() ? "in " : "beside ")
                << made.string() << ": " << reason(error) << '\n';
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
            job.err << "phoplayer: cannot write " << made.string() << ": " << reason(copied.error)
                    << (direct.fd.valid() ? "; nothing written to " + target.string()
                                          : "; no sound file written")
                    << '\n';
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
    if (direct.fd.valid()) {
        if (int error = copyWhole(file.fd(), direct.fd.get(), [] { return stopping::requested() != 0; });
            error != 0) {
            if (stopping::requested()) return Outcome::stopped;
            job.err << "phoplayer: cannot write " << target.string() << ": " << reason(error) << '\n';
            return Outcome::failed;
        }
        return Outcome::done;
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

// Speaks the text with the first audio player that plays it to the end. One that fails before taking a
// sample costs nothing; one that ends partway is followed by the next with the samples it did not take.
// When none took any, the sound goes to `wav`.
Outcome speak(const Job& job, const fs::path& wav) {
    Synthesis synthesis;
    if (!synthesis.start(job)) return stopping::requested() ? Outcome::stopped : Outcome::failed;
    // mbrola reads the text and starts speaking before an audio player is started: a text it cannot
    // speak then plays nothing at all.
    if (!synthesis.waitForFirstSamples()) return finishSynthesis(job, synthesis);

    Handover handover;
    for (const AudioPlayer& player : audioPlayers) {
        Outcome outcome = playThrough(job, synthesis, player, handover);
        if (outcome == Outcome::notStarted) continue;
        if (outcome != Outcome::playerFailed) return outcome;
        if (synthesis.drained() && handover.pending.empty()) {
            job.err << "phoplayer: the audio player " << handover.lastPlayer
                    << " failed at the end of the sound of " << job.phoName << " ("
                    << describeExit(handover.lastExit) << ")\n";
            return Outcome::failed;
        }
    }
    if (handover.taken > 0) {
        // A sound file from the start would say again what was heard.
        job.err << "phoplayer: the audio player " << handover.lastPlayer << " ended ("
                << describeExit(handover.lastExit) << ") partway through the sound of " << job.phoName
                << " and no other (" << audioPlayerNames << ") could play the rest\n";
        return Outcome::failed;
    }

    Outcome outcome = writeSoundFile(job, synthesis, wav);
    if (outcome == Outcome::done) {
        job.err << "phoplayer: no audio player (" << audioPlayerNames << ") could play the sound; it is in "
                << wav.string() << '\n';
    }
    return outcome;
}

// The phoneme file's name with its folder as the file system finds it (symbolic links and ".." taken as
// the system takes them, not by their letters), so that the files beside it land beside it.
fs::path asTheSystemFindsIt(const std::string& given, std::error_code& error) {
    const fs::path name(given);
    const fs::path file = name.filename();
    if (file.empty() || file == "." || file == "..") return fs::canonical(name, error);
    const fs::path folder = fs::canonical(name.has_parent_path() ? name.parent_path() : fs::path("."), error);
    return error ? fs::path() : folder / file;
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
    Fd ready(fd);
    // A descriptor that cannot be kept from the children is not kept at all.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return Fd();
    return ready;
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
    // The text is held from now on, so whatever later runs write to the file's name, this player says
    // what it was started for.
    Fd text;
    if (int error = takePhonemeText(args.phoFile, text); error != 0) {
        err << "phoplayer: cannot read " << args.phoFile << ": " << reason(error) << '\n';
        return 1;
    }
    // An absolute name gives the user a place to find the sound, and the players of one file one lock.
    std::error_code pathError;
    const fs::path phoFile = asTheSystemFindsIt(args.phoFile, pathError);
    if (pathError) {
        err << "phoplayer: cannot resolve " << args.phoFile << ": " << pathError.message() << '\n';
        return 1;
    }
    fs::path voice;
    int rate = 0;
    if (!findVoiceOf(args, voiceDir, err, voice, rate)) return 1;
    Job job = jobFor(args, text.get(), voice, rate, err);
    if (!checkedLength(job)) return 1;

    // Players of the same file take turns, in the order they joined, so no two speak at once. Once this
    // one has joined, the program that started it may start the next.
    const fs::path lockPath = lockPathFor(phoFile);
    Turn turn;
    const JoinResult joined = turn.join(lockPath);
    ready.reset();
    int error = joined.error;
    if (error == 0) {
        while ((error = turn.wait()) == EINTR) {
        }
    }
    if (error != 0) {
        // A folder that cannot hold the lock (read-only, or another user's lock file) is still spoken.
        err << "phoplayer: no queue for " << phoFile.parent_path().string() << " (";
        if (!joined.notAFile.empty()) {
            err << lockPath.string() << " is not a lock file but " << joined.notAFile;
        } else {
            err << "cannot use " << lockPath.string() << ": " << reason(error);
        }
        err << "); speaking without waiting for a turn\n";
    }

    stopping::holdWork();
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
    Job job = jobFor(args, text.get(), voice, rate, err);
    Synthesis synthesis;
    return statusOf(writeSoundFile(job, synthesis, fs::path(args.wavFile)));
}

int stopPlayersOf(const PlayerArgs& args, std::ostream& err) {
    std::error_code pathError;
    const fs::path phoFile = asTheSystemFindsIt(args.phoFile, pathError);
    if (pathError == std::errc::no_such_file_or_directory) return 0;  // no such folder: no player there
    if (pathError) {
        err << "phoplayer: cannot resolve " << args.phoFile << ": " << pathError.message() << '\n';
        return 1;
    }
    return stopPlayers(lockPathFor(phoFile), err);
}

}  // namespace mowa::player
