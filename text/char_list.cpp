#include "text/char_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/large_memory.h"

namespace mowa {

namespace {
constexpr std::size_t firstBlockBytes = 64;
// Twice the size from which blocks come in huge pages, so a long list's blocks are nearly all whole
// huge pages.
constexpr std::size_t largestBlockBytes = 2 * largeBytes;
}  // namespace

std::int64_t countBackslashes(std::string_view bytes) {
    // Backslashes are rare: jumping from one to the next is faster than looking at every byte.
    std::int64_t backslashes = 0;
    for (std::size_t at = bytes.find('\\'); at != std::string_view::npos; at = bytes.find('\\', at + 1))
        ++backslashes;
    return backslashes;
}

CharList::CharList(ByteBuffer&& bytes) {
    if (bytes.size() == 0) return;
    auto* node = new CharNode;
    node->used = bytes.size();
    node->capacity = bytes.room();
    count_ = static_cast<std::int64_t>(bytes.size()) + countBackslashes(bytes.view());
    node->value = bytes.release();
    newest_ = oldest_ = node;
}

CharList::CharList(CharList&& other) noexcept
    : newest_(std::exchange(other.newest_, nullptr)),
      oldest_(std::exchange(other.oldest_, nullptr)),
      count_(std::exchange(other.count_, 0)) {}

CharList& CharList::operator=(CharList&& other) noexcept {
    if (this != &other) {
        release();
        newest_ = std::exchange(other.newest_, nullptr);
        oldest_ = std::exchange(other.oldest_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

CharList::~CharList() {
    release();
}

void CharList::release() noexcept {
    // Iterative, so that a long chain never deepens the stack.
    for (CharNode* node = newest_; node != nullptr;) {
        CharNode* older = node->older;
        releaseMemory(node->value, node->capacity);
        delete node;
        node = older;
    }
    newest_ = oldest_ = nullptr;
    count_ = 0;
}

void CharList::addBlock() {
    std::size_t capacity = newest_ ? std::min(newest_->capacity * 2, largestBlockBytes) : firstBlockBytes;
    auto* node = new CharNode;
    try {
        node->value = takeMemory(capacity);
    } catch (...) {
        delete node;
        throw;
    }
    node->capacity = capacity;
    node->older = newest_;
    if (newest_) newest_->newer = node;
    newest_ = node;
    if (oldest_ == nullptr) oldest_ = node;
}

void CharList::push(unsigned char c) {
    if (newest_ == nullptr || newest_->used == newest_->capacity) addBlock();
    newest_->value[newest_->used++] = c;
    count_ += (c == '\\') ? 2 : 1;
}

void CharList::append(std::string_view bytes) {
    if (bytes.empty()) return;
    count_ += static_cast<std::int64_t>(bytes.size()) + countBackslashes(bytes);
    while (!bytes.empty()) {
        if (newest_ == nullptr || newest_->used == newest_->capacity) addBlock();
        std::size_t take = std::min(bytes.size(), newest_->capacity - newest_->used);
        std::memcpy(newest_->value + newest_->used, bytes.data(), take);
        newest_->used += take;
        bytes.remove_prefix(take);
    }
}

void CharList::append(CharList&& tail) noexcept {
    if (tail.newest_ == nullptr || &tail == this) return;
    if (newest_ == nullptr) {
        *this = std::move(tail);
        return;
    }
    // A block that is not full may now stand in the middle of the chain; reading goes by each block's
    // fill, and new bytes go to the newest block.
    newest_->newer = tail.oldest_;
    tail.oldest_->older = newest_;
    newest_ = std::exchange(tail.newest_, nullptr);
    tail.oldest_ = nullptr;
    count_ += std::exchange(tail.count_, 0);
}

std::int64_t CharList::length() const {
    if (newest_ == nullptr) return 0;
    bool newestIsBackslash = newest_->value[newest_->used - 1] == '\\';
    return count_ - (newestIsBackslash ? 2 : 1);
}

ByteBuffer CharList::takeString() && {
    const std::int64_t length = this->length();
    if (newest_ != oldest_) {
        ByteBuffer text(static_cast<std::size_t>(length));
        writeString(length, [&text](std::string_view piece) {
            std::memcpy(text.data() + text.size(), piece.data(), piece.size());
            text.setSize(text.size() + piece.size());
        });
        release();
        return text;
    }
    if (newest_ == nullptr) return {};

    CharNode* node = std::exchange(newest_, nullptr);
    oldest_ = nullptr;
    count_ = 0;
    const std::size_t pushed = node->used - 1;  // the newest byte is not part of the string
    const auto size = static_cast<std::size_t>(length);
    if (size > node->capacity) {
        try {
            node->value = growMemory(node->value, node->capacity, size);
        } catch (...) {
            releaseMemory(node->value, node->capacity);
            delete node;
            throw;
        }
        node->capacity = size;
    }
    // Backslashes are doubled from the back: the bytes after the last one move up by the number of
    // backslashes before them, and so on down to the first.
    char* bytes = reinterpret_cast<char*>(node->value);
    std::size_t end = pushed;
    for (std::size_t before = size - pushed; before > 0; --before) {
        const auto slash =
            static_cast<std::size_t>(static_cast<const char*>(::memrchr(bytes, '\\', end)) - bytes);
        std::memmove(bytes + slash + 1 + before, bytes + slash + 1, end - slash - 1);
        bytes[slash + before] = '\\';
        bytes[slash + before - 1] = '\\';
        end = slash;
    }
    ByteBuffer text = ByteBuffer::adopt(node->value, node->capacity, size);
    delete node;
    return text;
}

std::optional<std::string> CharList::toString() const {
    if (newest_ == nullptr) return std::nullopt;
    std::string result;
    result.reserve(static_cast<std::size_t>(length()));
    writeString(length(), [&result](std::string_view piece) { result.append(piece); });
    return result;
}

}  // namespace mowa
