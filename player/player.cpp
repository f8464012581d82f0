#include "player/player.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "player/process.h"
#include "player/voice.h"

namespace mowa::player {

namespace fs = std::filesystem;

namespace {

// An open descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor held so far and takes `fd` instead.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::string reason(int error) {
    return std::strerror(error);
}

// Reads the whole file at `path` into `text`; returns 0 or the errno of the failure.
int readWholeFile(const fs::path& path, std::string& text) {
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return errno;
    std::array<char, 16384> chunk;
    for (;;) {
        ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

// Writes all of `bytes` to `fd`; returns 0 or the errno of the failure (EPIPE when the reader left).
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Takes the lock on `path`, waiting while another player holds it; returns 0 or an errno.
int lockExclusively(const fs::path& path, Fd& lock) {
    lock.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lock.valid()) return errno;
    while (::flock(lock.get(), LOCK_EX) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// A new, empty file beside `wav` whose name also ends in ".wav" (mbrola picks its output format by the
// extension), with the permissions an ordinary new file would get.
std::optional<fs::path> makeTemporaryWav(const fs::path& wav, int& error) {
    std::string name = (wav.parent_path() / ("." + wav.stem().string() + ".XXXXXX.wav")).string();
    Fd file(::mkstemps(name.data(), 4));
    if (!file.valid()) {
        error = errno;
        return std::nullopt;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.get(), 0666 & ~mask);
    return fs::path(name);
}

// Runs mbrola on `phoText` (fed through a pipe to its standard input) into `wav`, writing a temporary
// file first and renaming it into place only when mbrola succeeded, so `wav` is always whole.
bool synthesise(const std::string& phoText, const fs::path& voice, const std::string& volume,
                const fs::path& phoFile, const fs::path& wav, std::ostream& err) {
    int error = 0;
    std::optional<fs::path> temporary = makeTemporaryWav(wav, error);
    if (!temporary) {
        err << "phoplayer: cannot create a sound file beside " << wav.string() << ": " << reason(error)
            << '\n';
        return false;
    }

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) < 0) {
        err << "phoplayer: cannot make a pipe to mbrola: " << reason(errno) << '\n';
        ::unlink(temporary->c_str());
        return false;
    }
    Fd reading(pipeEnds[0]), writing(pipeEnds[1]);

    ChildStdio stdio;
    stdio.in = reading.get();
    SpawnResult started =
        spawnProgram({"mbrola", "-v", volume, voice.string(), "-", temporary->string()}, stdio);
    reading.reset();
    if (started.error != 0) {
        ::unlink(temporary->c_str());
        if (started.error == ENOENT) {
            err << "phoplayer: the synthesiser mbrola is not installed (not found on PATH); install the "
                   "Debian package mbrola from the contrib component\n";
        } else {
            err << "phoplayer: cannot start mbrola: " << reason(started.error) << '\n';
        }
        return false;
    }

    // mbrola reads its input as it goes and writes only to the file, so one blocking write cannot
    // wait on it forever. An early end of mbrola shows up as EPIPE here and in its exit status.
    int writeError = writeAll(writing.get(), phoText);
    writing.reset();
    ChildExit exit = waitForChild(started.pid);
    if (!exit.ok()) {
        ::unlink(temporary->c_str());
        err << "phoplayer: mbrola could not synthesise " << phoFile.string() << " (" << describeExit(exit)
            << ")\n";
        return false;
    }
    if (writeError != 0 && writeError != EPIPE) {
        ::unlink(temporary->c_str());
        err << "phoplayer: cannot hand " << phoFile.string() << " to mbrola: " << reason(writeError) << '\n';
        return false;
    }
    if (::rename(temporary->c_str(), wav.c_str()) < 0) {
        error = errno;
        ::unlink(temporary->c_str());
        err << "phoplayer: cannot write " << wav.string() << ": " << reason(error) << '\n';
        return false;
    }
    return true;
}

// The audio players tried in turn, each with its flag for quiet output (empty when it has none).
struct AudioPlayer {
    std::string_view program;
    std::string_view quietFlag;
};
constexpr AudioPlayer audioPlayers[] = {{"aplay", "-q"}, {"paplay", ""}, {"pw-play", ""}, {"play", "-q"}};

// Plays `wav` with the first audio player that is installed and ends with status 0.
bool playSound(const fs::path& wav) {
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    ChildStdio silent{devNull.get(), devNull.get(), devNull.get()};
    for (const AudioPlayer& player : audioPlayers) {
        std::vector<std::string> argv{std::string(player.program)};
        if (!player.quietFlag.empty()) argv.emplace_back(player.quietFlag);
        argv.push_back(wav.string());
        SpawnResult started = spawnProgram(argv, silent);
        if (started.error != 0) continue;
        if (waitForChild(started.pid).ok()) return true;
    }
    return false;
}

}  // namespace

fs::path wavPathFor(const fs::path& phoFile) {
    return fs::path(phoFile).replace_extension(".wav");
}

fs::path lockPathFor(const fs::path& phoFile) {
    return fs::path(phoFile).replace_extension(".lock");
}

int playPhonemeFile(const PlayerArgs& args, const char* voiceDir, std::ostream& err) {
    // Absolute paths keep every name handed to other programs from looking like an option, and give the
    // user a place to find the sound.
    std::error_code pathError;
    fs::path phoFile = fs::absolute(args.phoFile, pathError).lexically_normal();
    if (pathError) {
        err << "phoplayer: cannot resolve " << args.phoFile << ": " << pathError.message() << '\n';
        return 1;
    }

    // The text is taken whole now, so a later mowa run rewriting the file cannot change what this player
    // says while it waits for its turn.
    std::string phoText;
    if (int error = readWholeFile(phoFile, phoText); error != 0) {
        err << "phoplayer: cannot read " << args.phoFile << ": " << reason(error) << '\n';
        return 1;
    }

    std::optional<fs::path> voice = findVoice(args.database, voiceDir);
    if (!voice) {
        err << "phoplayer: the voice database " << args.database << " is not installed (looked in ";
        if (voiceDir != nullptr && *voiceDir != '\0') err << voiceDir << ", ";
        err << "/usr/share/mbrola and /usr/local/share/mbrola); install the Debian package mbrola-"
            << args.database << " from the non-free component\n";
        return 1;
    }

    // Players of the same file take turns: the lock is held from synthesis to the end of playback, so
    // no two speak at once and none rewrites the sound another is still playing.
    const fs::path lockPath = lockPathFor(phoFile);
    Fd lock;
    if (int error = lockExclusively(lockPath, lock); error != 0) {
        err << "phoplayer: cannot lock " << lockPath.string() << ": " << reason(error) << '\n';
        return 1;
    }

    const fs::path wav = wavPathFor(phoFile);
    if (!synthesise(phoText, fs::absolute(*voice), args.volume, phoFile, wav, err)) return 1;

    if (!playSound(wav)) {
        err << "phoplayer: no audio player (aplay, paplay, pw-play, play) could play the sound; it is in "
            << wav.string() << '\n';
    }
    return 0;
}

}  // namespace mowa::player
