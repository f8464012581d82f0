#include "shell/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mowa {

namespace {
// Writes all of `bytes`. An output that fails (a pipe whose reader left) ends the listing there; the
// conversion itself and the phoneme file do not depend on it.
void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}
}  // namespace

void FdConsole::write(std::string_view bytes) {
    if (bytes.size() > bufferBytes - used_) {
        flush();
        if (bytes.size() >= bufferBytes) {
            writeAll(fd_, bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FdConsole::flush() {
    writeAll(fd_, buffer_, used_);
    used_ = 0;
}

}  // namespace mowa
