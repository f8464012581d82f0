#pragma once
// CharList: the string builder every text of mowa goes through.
//
// Bytes are pushed one at a time and read back as one string: every byte but the newest, oldest first,
// with every backslash written twice. Callers end a list with a byte the string then leaves out (a NUL,
// the end-of-file byte, or the last line end of the phoneme text).
//
// The bytes live in blocks chained from the newest back to the oldest, so a push costs constant time,
// never copies what was pushed before and allocates only when a block is full. Blocks grow from small
// (a sentence list stays cheap) to a fixed cap of a few MiB (a book's phoneme text stays a few dozen
// blocks, backed by huge pages where the system has them).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/large_memory.h"

namespace mowa {

// The backslashes in `bytes`: a list's string writes each of them twice.
std::int64_t countBackslashes(std::string_view bytes);

// Hands `bytes` to `sink(std::string_view)` piece by piece as a list's string gives them back: every
// backslash twice.
template <class Sink>
void writeDoubled(std::string_view bytes, Sink&& sink) {
    for (std::size_t slash = bytes.find('\\'); slash != std::string_view::npos; slash = bytes.find('\\')) {
        sink(bytes.substr(0, slash + 1));
        sink(std::string_view("\\", 1));
        bytes.remove_prefix(slash + 1);
    }
    sink(bytes);
}

struct CharNode {
    CharNode* older = nullptr;  // the block filled before this one
    CharNode* newer = nullptr;  // the block filled after this one, for reading oldest first
    std::size_t used = 0;
    std::size_t capacity = 0;
    unsigned char* value = nullptr;  // `capacity` bytes, the first `used` of them pushed
};

class CharList {
public:
    CharList() = default;
    // The same as pushing every filled byte of `bytes`, but taking its memory over instead of copying.
    explicit CharList(ByteBuffer&& bytes);
    CharList(const CharList&) = delete;
    CharList& operator=(const CharList&) = delete;
    CharList(CharList&& other) noexcept;
    CharList& operator=(CharList&& other) noexcept;
    ~CharList();

    void push(unsigned char c);
    // The same as pushing every byte of `bytes` in order.
    void append(std::string_view bytes);
    // The same as pushing every byte of `tail` in order, but moving its blocks instead of copying the
    // bytes; `tail` is left empty.
    void append(CharList&& tail) noexcept;

    // Every byte but the newest, oldest first, backslashes doubled; no string for an empty list.
    // The result may hold NULs; its size, equal to length(), tells where it ends.
    std::optional<std::string> toString() const;
    // Characters in toString(): 0 for an empty list and for a list of one character.
    std::int64_t length() const;
    // Characters pushed, plus one for every backslash among them.
    std::int64_t count() const { return count_; }
    bool empty() const { return newest_ == nullptr; }

    // toString() in a buffer of its own, the list left empty. A list of one block (a file's text) hands
    // its memory over and the string is made in place, so a long text is never copied.
    ByteBuffer takeString() &&;

    // Hands the first `limit` bytes of toString() to `sink(std::string_view)` piece by piece, oldest
    // first, without building the whole string.
    template <class Sink>
    void writeString(std::int64_t limit, Sink&& sink) const;

private:
    void addBlock();
    void release() noexcept;

    CharNode* newest_ = nullptr;
    CharNode* oldest_ = nullptr;
    std::int64_t count_ = 0;
};

template <class Sink>
void CharList::writeString(std::int64_t limit, Sink&& sink) const {
    static constexpr char doubled[] = "\\\\";
    for (const CharNode* node = oldest_; node != nullptr && limit > 0; node = node->newer) {
        std::size_t size = node->used;
        if (node == newest_) --size;  // the newest character is never part of the string
        const char* p = reinterpret_cast<const char*>(node->value);
        const char* const end = p + size;
        while (p != end && limit > 0) {
            const char* slash = static_cast<const char*>(std::char_traits<char>::find(p, end - p, '\\'));
            const char* stop = slash ? slash : end;
            std::int64_t take = std::min<std::int64_t>(stop - p, limit);
            if (take > 0) sink(std::string_view(p, static_cast<std::size_t>(take)));
            limit -= take;
            p += take;
            if (p == slash && limit > 0) {
                std::int64_t both = std::min<std::int64_t>(2, limit);
                sink(std::string_view(doubled, static_cast<std::size_t>(both)));
                limit -= both;
                ++p;
            }
        }
    }
}

}  // namespace mowa
