#include "text/console.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace mowa {

int Console::writeFromFile(int fd, std::int64_t offset, std::int64_t size) {
    constexpr std::size_t pieceBytes = 256 * 1024;
    if (size <= 0) return 0;
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceBytes);
    while (size > 0) {
        const ssize_t n =
            ::pread(fd, piece.get(), static_cast<std::size_t>(std::min<std::int64_t>(size, pieceBytes)),
                    static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        write({piece.get(), static_cast<std::size_t>(n)});
        offset += n;
        size -= n;
    }
    return 0;
}

// Writes all of `bytes`. After a failure (a pipe whose reader left, a full disk, a device that takes
// nothing) nothing more is written; the failure is kept for error().
void FdConsole::writeAll(const char* bytes, std::size_t size) {
    while (size > 0 && error_ == 0) {
        ssize_t n = ::write(fd_, bytes, size);
        if (n <= 0) {
            if (n == 0)
                error_ = EIO;
            else if (errno != EINTR)
                error_ = errno;
            continue;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void FdConsole::write(std::string_view bytes) {
    if (bytes.size() > bufferBytes - used_) {
        flush();
        if (bytes.size() >= bufferBytes) {
            writeAll(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FdConsole::flush() {
    writeAll(buffer_, used_);
    used_ = 0;
}

int FdConsole::writeFromFile(int fd, std::int64_t offset, std::int64_t size) {
    flush();
    auto at = static_cast<off_t>(offset);
    while (size > 0 && error_ == 0) {
        const ssize_t n =
            ::sendfile(fd_, fd, &at, static_cast<std::size_t>(std::min<std::int64_t>(size, 1 << 30)));
        if (n < 0) {
            // Not every pair of files can be joined inside the system (a terminal cannot): the rest goes
            // through this process.
            if (errno == EINVAL || errno == ENOSYS) return Console::writeFromFile(fd, at, size);
            if (errno != EINTR) error_ = errno;
            continue;
        }
        if (n == 0) return EIO;
        size -= n;
    }
    return 0;
}

void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace mowa
