#include "shell/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mowa {

// Writes all of `bytes`. After a failure (a pipe whose reader left, a full disk) nothing more is
// written; the failure is kept for error().
void FdConsole::writeAll(const char* bytes, std::size_t size) {
    while (size > 0 && error_ == 0) {
        ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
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

}  // namespace mowa
