#include "text/char_list.h"

#include <cstring>
#include <utility>

namespace mowa {

namespace {

constexpr std::size_t firstRoom = 64;

// The buffer with room for `room` bytes in all, keeping what it holds.
ByteBuffer grown(ByteBuffer bytes, std::size_t room) {
    if (bytes.room() == 0) return ByteBuffer(room);
    const std::size_t size = bytes.size(), oldRoom = bytes.room();
    unsigned char* memory = bytes.release();
    try {
        memory = growMemory(memory, oldRoom, room);
    } catch (...) {
        releaseMemory(memory, oldRoom);
        throw;
    }
    return ByteBuffer::adopt(memory, room, size);
}

}  // namespace

void CharList::roomFor(std::size_t more) {
    const std::size_t needed = bytes_.size() + more;
    if (needed <= bytes_.room()) return;
    std::size_t room = bytes_.room() == 0 ? firstRoom : 2 * bytes_.room();
    while (room < needed) room *= 2;
    bytes_ = grown(std::move(bytes_), room);
}

void CharList::append(std::string_view bytes) {
    if (bytes.empty()) return;
    roomFor(bytes.size());
    std::memcpy(bytes_.data() + bytes_.size(), bytes.data(), bytes.size());
    bytes_.setSize(bytes_.size() + bytes.size());
}

std::int64_t countBackslashes(std::string_view bytes) {
    // Backslashes are rare: jumping from one to the next is faster than looking at every byte.
    std::int64_t backslashes = 0;
    for (std::size_t at = bytes.find('\\'); at != std::string_view::npos; at = bytes.find('\\', at + 1))
        ++backslashes;
    return backslashes;
}

ByteBuffer doubleBackslashes(ByteBuffer text) {
    const std::size_t size = text.size();
    const auto backslashes = static_cast<std::size_t>(countBackslashes(text.view()));
    if (backslashes == 0) return text;
    const std::size_t doubled = size + backslashes;
    if (doubled > text.room()) text = grown(std::move(text), doubled);
    // From the back: the bytes after the last backslash move up by the number of backslashes up to it,
    // and so on down to the first.
    char* bytes = text.data();
    std::size_t end = size;
    for (std::size_t before = backslashes; before > 0; --before) {
        const auto slash =
            static_cast<std::size_t>(static_cast<const char*>(::memrchr(bytes, '\\', end)) - bytes);
        std::memmove(bytes + slash + 1 + before, bytes + slash + 1, end - slash - 1);
        bytes[slash + before] = '\\';
        bytes[slash + before - 1] = '\\';
        end = slash;
    }
    text.setSize(doubled);
    return text;
}

std::string doubleBackslashes(std::string_view text) {
    std::string doubled;
    doubled.reserve(text.size() + static_cast<std::size_t>(countBackslashes(text)));
    writeDoubled(text, [&doubled](std::string_view piece) { doubled.append(piece); });
    return doubled;
}

}  // namespace mowa
