#include "run/pho_output.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "text/console.h"

extern char** environ;

namespace mowa {

namespace {

std::string describe(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The folder of the running executable, with a trailing slash; empty when it cannot be told.
std::string executableFolder() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(n));
    return folder.substr(0, folder.rfind('/') + 1);
}

std::string temporaryName() {
    return std::string(".") + DiskPhoOutput::phoFileName + "." + std::to_string(::getpid()) + ".tmp";
}

// The phoneme file being written: the string form of the lines (backslashes doubled) goes through a
// buffer into the file; the newest byte, which the string leaves out, is cut off when the file is put
// in place. After a failed write the rest is kept in memory, so the listing still comes out whole.
class FileDraft final : public PhoDraft {
public:
    // `fd` is open for reading and writing: a file without a name when `temporary` is empty, else the
    // file of that name.
    FileDraft(int fd, std::string temporary)
        : fd_(fd),
          temporary_(std::move(temporary)),
          buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)) {}
    FileDraft(const FileDraft&) = delete;
    FileDraft& operator=(const FileDraft&) = delete;
    ~FileDraft() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }

    void append(std::string_view bytes) override {
        if (bytes.empty()) return;
        newestIsBackslash_ = bytes.back() == '\\';
        writeDoubled(bytes, [this](std::string_view piece) { put(piece); });
    }

    // The transcription's lines hold no backslash: they go in as they are.
    void appendLines(std::string_view lines) override {
        if (lines.empty()) return;
        newestIsBackslash_ = false;
        put(lines);
    }

    // The transcription writes its lines straight into the buffer; they hold no backslash.
    std::span<char> room(std::size_t bytes) override {
        if (bytes > bufferBytes - used_) flushBuffer();
        return {buffer_.get() + used_, bufferBytes - used_};
    }
    void took(std::size_t bytes) override {
        if (bytes == 0) return;
        newestIsBackslash_ = false;
        used_ += bytes;
        put_ += static_cast<std::int64_t>(bytes);
    }

    void print(Console& console) override {
        flushBuffer();
        const std::int64_t length = stringLength();
        const std::int64_t fromFile = std::min(inFile_, length);
        if (const int readError = console.writeFromFile(fd_, 0, fromFile); readError != 0 && error_ == 0)
            error_ = readError;
        console.write(std::string_view(overflow_).substr(0, static_cast<std::size_t>(length - fromFile)));
    }

    std::optional<std::string> finish() override {
        flushBuffer();
        if (error_ == 0 && ::ftruncate(fd_, static_cast<off_t>(stringLength())) != 0) error_ = errno;
        if (error_ == 0 && temporary_.empty()) giveName();
        if (::close(std::exchange(fd_, -1)) != 0 && error_ == 0) error_ = errno;
        if (error_ == 0 && ::rename(temporary_.c_str(), DiskPhoOutput::phoFileName) != 0) error_ = errno;
        if (error_ != 0) return describe(DiskPhoOutput::phoFileName, error_);
        temporary_.clear();  // it is the phoneme file now
        return std::nullopt;
    }

private:
    static constexpr std::size_t bufferBytes = 256 * 1024;

    // Bytes of the string form: all but the newest byte.
    std::int64_t stringLength() const {
        if (put_ == 0) return 0;
        return put_ - (newestIsBackslash_ ? 2 : 1);
    }

    void put(std::string_view piece) {
        put_ += static_cast<std::int64_t>(piece.size());
        if (error_ != 0) {
            flushBuffer();  // what was written in place comes first
            overflow_.append(piece);
            return;
        }
        if (piece.size() > bufferBytes - used_) {
            flushBuffer();
            if (piece.size() >= bufferBytes) {
                writeOut(piece);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, piece.data(), piece.size());
        used_ += piece.size();
    }

    void flushBuffer() {
        const std::string_view pending(buffer_.get(), used_);
        used_ = 0;
        writeOut(pending);
    }

    void writeOut(std::string_view bytes) {
        while (!bytes.empty() && error_ == 0) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            inFile_ += n;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        overflow_.append(bytes);
    }

    // Links the file without a name into the folder under the temporary name.
    void giveName() {
        std::string temporary = temporaryName();
        ::unlink(temporary.c_str());  // left by an earlier run that had the same process number
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            error_ = errno;
            return;
        }
        temporary_ = std::move(temporary);
    }

    int fd_;
    std::string temporary_;  // the file's name until it becomes the phoneme file; empty while it has none
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t put_ = 0;     // bytes of the string form put so far, the newest byte's among them
    std::int64_t inFile_ = 0;  // of them, the bytes the file holds
    bool newestIsBackslash_ = false;
    int error_ = 0;         // the first failure, an errno value
    std::string overflow_;  // the bytes the file could not take
};

}  // namespace

std::unique_ptr<PhoDraft> DiskPhoOutput::startDraft() {
    // A file without a name is linked into the folder through /proc once it is whole.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) return std::make_unique<FileDraft>(fd, std::string{});
    }
    std::string temporary = temporaryName();
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return std::make_unique<FileDraft>(fd, std::move(temporary));
    return nullptr;
}

std::optional<std::string> DiskPhoOutput::writePhoFile(const CharList& text, std::int64_t length) {
    std::string temporary = temporaryName();
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return describe(phoFileName, errno);

    int error = 0;
    {
        auto file = std::make_unique<FdConsole>(fd);
        text.writeString(length, [&file](std::string_view piece) { file->write(piece); });
        file->flush();
        error = file->error();
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), phoFileName) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return describe(phoFileName, error);
    }
    return std::nullopt;
}

void DiskPhoOutput::startPlayer() {
    startPlayerProcess();
}

void startPlayerProcess() {
    // The system reaps every finished child of mowa, so players never linger as zombies.
    static const bool reaping = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGCHLD, &ignore, nullptr) == 0;
    }();
    (void)reaping;

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return;
    }
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Its own session, so an interrupt at mowa's terminal does not cut the speech short, and default
    // signal handling, so the player can wait for its own children.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char program[] = "phoplayer";
    char database[] = "database=pl1";
    char volume[] = "vol=1.5";
    char file[] = "mowa.pho";
    char* arguments[] = {program, database, volume, file, nullptr};

    pid_t pid;
    const std::string besideMowa = executableFolder() + program;
    if (besideMowa != program && ::access(besideMowa.c_str(), X_OK) == 0)
        posix_spawn(&pid, besideMowa.c_str(), &files, &attributes, arguments, environ);
    else
        posix_spawnp(&pid, program, &files, &attributes, arguments, environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
}

}  // namespace mowa
