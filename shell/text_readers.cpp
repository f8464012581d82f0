#include "shell/text_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "prep/char_maps.h"
#include "shell/text_encoding.h"

namespace mowa {

namespace {

// The value a byte read takes at the end of a file; it ends every file text.
constexpr unsigned char endOfFileByte = 0xFF;

}  // namespace

std::string readConsoleText(ConsoleInput& input) {
    std::string bytes;
    input.clearEndOfInput();
    {
        TerminalTextEntry entry(input);
        for (int c = input.readByte(); c != ConsoleInput::endOfInput; c = input.readByte())
            bytes.push_back(static_cast<char>(c));
    }
    input.clearEndOfInput();
    if (auto recoded = fromUtf8(bytes, CodePage::cp852)) bytes = std::move(*recoded);

    CharList list;
    list.append(bytes);
    return list.toString().value_or(std::string{});
}

CharList convertConsoleText(const std::string& text, bool mapCodePage) {
    CharList list;
    for (const char* p = text.c_str() + (text.empty() ? 0 : 1); *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        list.push(mapCodePage ? cp852ToCp1250(c) : c);
    }
    list.push(0);
    return list;
}

std::optional<CharList> readTextFile(const char* path, std::string& error) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = std::strerror(EISDIR);
        return std::nullopt;
    }

    std::string bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);

    joinCrLf(bytes);
    if (auto recoded = fromUtf8(bytes, CodePage::cp1250)) bytes = std::move(*recoded);
    CharList list;
    list.append(bytes);
    list.push(endOfFileByte);
    return list;
}

}  // namespace mowa
