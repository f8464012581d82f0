#include "shell/text_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/char_maps.h"
#include "text/large_memory.h"
#include "text/text_encoding.h"

namespace mowa {

namespace {

// The value a byte read takes at the end of a file. A byte 0xFF in the file ends the text there too:
// nothing after it is read. (UTF-8 never holds that byte.)
constexpr unsigned char endOfFileByte = 0xFF;

}  // namespace

std::string readConsoleText(ConsoleInput& input, bool* wasUtf8) {
    std::string bytes;
    input.clearEndOfInput();
    {
        TerminalTextEntry entry(input);
        for (int c = input.readByte(); c != ConsoleInput::endOfInput; c = input.readByte())
            bytes.push_back(static_cast<char>(c));
    }
    input.clearEndOfInput();
    auto recoded = fromUtf8(bytes, CodePage::cp852);
    if (wasUtf8) *wasUtf8 = recoded.has_value() || isValidUtf8(bytes);
    if (recoded) bytes = std::move(*recoded);
    // The last byte read is the line end typed before the end of input: it is not part of the text.
    if (!bytes.empty()) bytes.pop_back();
    return doubleBackslashes(bytes);
}

CharList convertConsoleText(const std::string& text, bool mapCodePage) {
    CharList list;
    for (const char* p = text.c_str() + (text.empty() ? 0 : 1); *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        list.push(mapCodePage ? cp852ToCp1250(c) : c);
    }
    return list;
}

std::optional<CharList> readTextFile(const char* path, std::string& error, bool* wasUtf8) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<CharList> text;
    try {
        text = readTextFd(fd, error, wasUtf8);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return text;
}

std::optional<CharList> readTextFd(int fd, std::string& error, bool* wasUtf8) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return std::nullopt;
    }

    // The room for a regular file is its size and one byte more, so it is read without growing.
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    ByteBuffer bytes(sized ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{64 * 1024});
    for (;;) {
        if (bytes.size() == bytes.room()) {
            ByteBuffer larger(2 * bytes.room());
            std::memcpy(larger.data(), bytes.data(), bytes.size());
            larger.setSize(bytes.size());
            bytes = std::move(larger);
        }
        char* const read = bytes.data() + bytes.size();
        ssize_t n = ::read(fd, read, bytes.room() - bytes.size());
        if (n > 0) {
            if (const void* end = std::memchr(read, endOfFileByte, static_cast<std::size_t>(n))) {
                bytes.setSize(static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data()));
                break;
            }
            bytes.setSize(bytes.size() + static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    }

    bytes.setSize(joinCrLf(bytes.data(), bytes.size()));
    const auto recoded = fromUtf8InPlace(bytes.data(), bytes.size(), CodePage::cp1250);
    if (wasUtf8) *wasUtf8 = recoded.has_value() || isValidUtf8(bytes.view());
    if (recoded) bytes.setSize(*recoded);
    // The list takes the bytes over where they lie.
    return CharList(std::move(bytes));
}

}  // namespace mowa
