#include "shell/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mowa {

namespace {
// Writes all of `bytes` to standard output. A closed or full output (a pipe whose reader left) ends
// the listing there; the conversion itself and the phoneme file do not depend on it.
void writeAll(const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(STDOUT_FILENO, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}
}  // namespace

void StdoutConsole::write(std::string_view bytes) {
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

void StdoutConsole::flush() {
    writeAll(buffer_, used_);
    used_ = 0;
}

}  // namespace mowa
