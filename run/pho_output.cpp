#include "run/pho_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "run/output_target.h"
#include "run/player_start.h"
#include "run/signal_cleanup.h"
#include "text/console.h"

namespace mowa {

namespace {

std::string describe(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Where a file's name starts after its folder, if it has one.
std::size_t nameStart(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// A temporary file beside `file` that only this process uses: hidden, and ending in ".tmp".
std::string temporaryNameFor(const std::string& file) {
    const std::size_t start = nameStart(file);
    return file.substr(0, start) + "." + file.substr(start) + "." + std::to_string(::getpid()) + ".tmp";
}

std::string blockDeviceRefused(const std::string& file) {
    return file + ": it is a block device";
}

// A descriptor for reading the file open at `fd`, made while `fd` is still open: through /proc, or else
// by `name` (none for a file without one), checked to be the same file, so that nothing put at that
// name in a shared folder can take its place. -1 with errno set.
int readingCopyOf(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int copy = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (copy >= 0 || name.empty()) return copy;
    copy = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (copy < 0) return -1;
    struct stat opened {
    }, written{};
    if (::fstat(copy, &opened) == 0 && ::fstat(fd, &written) == 0 && opened.st_dev == written.st_dev &&
        opened.st_ino == written.st_ino)
        return copy;
    ::close(copy);
    errno = ESTALE;
    return -1;
}

// Renames the temporary file over the phoneme file; `reading`, the finished file open for reading, goes
// into `finishedFd` for the player (closing what that held) once the file is in place, and is closed
// otherwise. Gives 0 or an errno; the temporary file is gone either way.
int putInPlace(const std::string& temporary, const std::string& phoFile, int reading, int& finishedFd) {
    if (finishedFd >= 0) ::close(std::exchange(finishedFd, -1));
    int error = 0;
    if (::rename(temporary.c_str(), phoFile.c_str()) != 0) error = errno;
    if (error != 0) {
        ::close(reading);
        ::unlink(temporary.c_str());
    } else {
        finishedFd = reading;
    }
    clearFileToRemove();
    return error;
}

// Writes the phoneme text into the phoneme file written into: `length` bytes of the file open at
// `source`, from its start, or, with no such file, `text` from memory. Gives 0 or an errno.
int writeInto(const OutputTarget& target, const std::string& phoFile, int source, std::int64_t length,
              std::string_view text) {
    const int out = openWrittenInto(target, phoFile);
    if (out < 0) return errno;
    int error = 0;
    {
        FdConsole console(out);
        if (source >= 0)
            error = console.writeFromFile(source, 0, length);
        else
            console.write(text);
        console.flush();
        if (console.error() != 0) error = console.error();
    }
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The phoneme file being written: the lines go through a buffer into the file, and the last line end is
// cut off when the file is put in place. After a failed write the rest is kept in memory, so the listing
// still comes out whole.
class FileDraft final : public PhoDraft {
public:
    // `fd` is open for reading and writing: a file without a name when `temporary` is empty, else the
    // file of that name. Once whole, the file becomes `phoFile`, and `finishedFd` gets it open for
    // reading. With `into`, `fd` is a file in memory instead, whose bytes are written into `phoFile`
    // once whole; it is then kept, sealed, in `finishedFd`.
    FileDraft(int fd, std::string temporary, const std::string& phoFile, int& finishedFd,
              std::optional<OutputTarget> into = std::nullopt)
        : fd_(fd),
          temporary_(std::move(temporary)),
          phoFile_(phoFile),
          finishedFd_(finishedFd),
          into_(into),
          buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)) {
        if (!temporary_.empty()) setFileToRemove(temporary_.c_str());
    }
    // A draft with no file, which keeps the text in memory: for the listing alone, finish() giving
    // `refusal`, or, with `into`, to be written into the phoneme file once whole, no copy kept.
    FileDraft(const std::string& phoFile, int& finishedFd, std::string refusal,
              std::optional<OutputTarget> into = std::nullopt)
        : FileDraft(-1, {}, phoFile, finishedFd, into) {
        refusal_ = std::move(refusal);
    }
    FileDraft(const FileDraft&) = delete;
    FileDraft& operator=(const FileDraft&) = delete;
    ~FileDraft() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) {
            ::unlink(temporary_.c_str());
            clearFileToRemove();
        }
    }

    // The transcription writes its lines straight into the buffer.
    std::span<char> room(std::size_t bytes) override {
        if (bytes > bufferBytes - used_) flushBuffer();
        return {buffer_.get() + used_, bufferBytes - used_};
    }
    void took(std::size_t bytes) override {
        used_ += bytes;
        put_ += static_cast<std::int64_t>(bytes);
    }
    // Lines made elsewhere go in as they are; a piece larger than the buffer goes straight to the file.
    void append(std::string_view bytes) override { put(bytes); }

    void print(Console& console) override {
        flushBuffer();
        const std::int64_t length = textLength();
        const std::int64_t fromFile = std::min(inFile_, length);
        if (const int readError = console.writeFromFile(fd_, 0, fromFile); readError != 0 && error_ == 0)
            error_ = readError;
        console.write(std::string_view(overflow_).substr(0, static_cast<std::size_t>(length - fromFile)));
    }

    std::optional<std::string> finish() override {
        flushBuffer();
        if (!refusal_.empty()) return refusal_;
        if (fd_ < 0) {
            // Kept in memory: only a phoneme file written into takes it, and no copy is kept.
            if (finishedFd_ >= 0) ::close(std::exchange(finishedFd_, -1));
            const std::string_view text = std::string_view(overflow_).substr(0, textLength());
            if (error_ == 0) error_ = writeInto(*into_, phoFile_, -1, 0, text);
        } else {
            if (error_ == 0 && ::ftruncate(fd_, static_cast<off_t>(textLength())) != 0) error_ = errno;
            if (into_)
                finishInto();
            else
                finishReplaced();
        }
        if (error_ != 0) return describe(phoFile_, error_);
        return std::nullopt;
    }

private:
    static constexpr std::size_t bufferBytes = 256 * 1024;

    // The file is named, opened for reading for the player and renamed over the phoneme file.
    void finishReplaced() {
        if (error_ == 0 && temporary_.empty()) giveName();
        // Opened for reading before the file is closed: its temporary name may be taken meanwhile.
        const int reading = error_ == 0 ? readingCopyOf(fd_, temporary_) : -1;
        if (error_ == 0 && reading < 0) error_ = errno;
        if (::close(std::exchange(fd_, -1)) != 0 && error_ == 0) error_ = errno;
        if (error_ == 0) {
            error_ = putInPlace(temporary_, phoFile_, reading, finishedFd_);
            temporary_.clear();  // it is the phoneme file now, or gone
        } else if (reading >= 0) {
            ::close(reading);
        }
    }

    // The text in memory goes into the phoneme file, and is kept for the player, unchangeable.
    void finishInto() {
        if (finishedFd_ >= 0) ::close(std::exchange(finishedFd_, -1));
        if (error_ == 0) error_ = writeInto(*into_, phoFile_, fd_, textLength(), {});
        const int seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
        if (error_ == 0 && ::fcntl(fd_, F_ADD_SEALS, seals) == 0)
            finishedFd_ = std::exchange(fd_, -1);
        else
            ::close(std::exchange(fd_, -1));
    }

    // The phoneme text without its last line end: the file ends in the last pause line's "_ 50".
    std::int64_t textLength() const { return put_ > 0 ? put_ - 1 : 0; }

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
        while (!bytes.empty() && error_ == 0 && fd_ >= 0) {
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
        std::string temporary = temporaryNameFor(phoFile_);
        ::unlink(temporary.c_str());  // left by an earlier run that had the same process number
        setFileToRemove(temporary.c_str());
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            error_ = errno;
            clearFileToRemove();
            return;
        }
        temporary_ = std::move(temporary);
    }

    int fd_;
    std::string temporary_;  // the file's name until it becomes the phoneme file; empty while it has none
    const std::string& phoFile_;
    int& finishedFd_;
    std::optional<OutputTarget> into_;  // the phoneme file written into, for a draft kept in memory
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t put_ = 0;     // bytes of the phoneme text put so far
    std::int64_t inFile_ = 0;  // of them, the bytes the file holds
    int error_ = 0;            // the first failure, an errno value
    std::string refusal_;      // why a draft with no file cannot become the phoneme file
    std::string overflow_;     // the bytes the file could not take, or all of them with no file
};

}  // namespace

DiskPhoOutput::~DiskPhoOutput() {
    if (finishedFd_ >= 0) ::close(finishedFd_);
}

std::unique_ptr<PhoDraft> DiskPhoOutput::startDraft() {
    const std::string& phoFile = settings_.phoFile;
    target_ = outputTargetOf(phoFile);
    switch (target_.kind) {
        case TargetKind::blockDevice:
            return std::make_unique<FileDraft>(phoFile, finishedFd_, blockDeviceRefused(phoFile));
        case TargetKind::writtenInto: {
            const int fd = ::memfd_create("mowa.pho", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (fd < 0) return std::make_unique<FileDraft>(phoFile, finishedFd_, std::string{}, target_);
            return std::make_unique<FileDraft>(fd, std::string{}, phoFile, finishedFd_, target_);
        }
        case TargetKind::replaced:
            break;
    }
    // A file without a name is linked into the folder through /proc once it is whole.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folderOf(phoFile).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) return std::make_unique<FileDraft>(fd, std::string{}, phoFile, finishedFd_);
    }
    std::string temporary = temporaryNameFor(phoFile);
    // Named for removal before it exists: a signal right after the open must not leave it behind.
    setFileToRemove(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return std::make_unique<FileDraft>(fd, std::move(temporary), phoFile, finishedFd_);
    const int error = errno;
    clearFileToRemove();
    return std::make_unique<FileDraft>(phoFile, finishedFd_, describe(phoFile, error));
}

std::optional<std::string> DiskPhoOutput::startPlayer() {
    const int fd = std::exchange(finishedFd_, -1);
    const bool readBack = target_.kind == TargetKind::replaced;
    std::optional<std::string> failure;
    if (!settings_.wavFile.empty()) {
        if (readBack || fd >= 0)
            failure = writeSoundFile(settings_.phoFile, fd, settings_.wavFile, settings_.voice);
        else
            failure = "no copy of the text written into " + settings_.phoFile + " was kept; no " +
                      settings_.wavFile;
    } else if (settings_.play) {
        if (readBack)
            failure = startPlayerProcess(settings_.phoFile, fd, settings_.voice);
        else if (settings_.notices != nullptr)
            settings_.notices->writeLine(
                "mowa: nothing is spoken: " + settings_.phoFile +
                " is a device, a FIFO or a descriptor, not a file the player can read");
    }
    if (fd >= 0) ::close(fd);
    return failure;
}

}  // namespace mowa
