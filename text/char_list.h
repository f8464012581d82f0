#pragma once
// CharList: the builder a text is read into, a byte or a run of bytes at a time, in one block of memory
// that grows as it fills (a big block moves in the page tables rather than being copied). It keeps every
// byte as pushed, NULs and 0xFF included.
//
// And backslashes written twice: the form in which a text enters the conversion run, and a sentence the
// transcription.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/large_memory.h"

namespace mowa {

class CharList {
public:
    CharList() = default;
    // The list of the filled bytes of `bytes`, taking its memory over instead of copying.
    explicit CharList(ByteBuffer&& bytes) : bytes_(std::move(bytes)) {}

    void push(unsigned char c) {
        if (bytes_.size() == bytes_.room()) roomFor(1);
        bytes_.data()[bytes_.size()] = static_cast<char>(c);
        bytes_.setSize(bytes_.size() + 1);
    }
    // The same as pushing every byte of `bytes` in order.
    void append(std::string_view bytes);

    std::string_view view() const { return bytes_.view(); }
    std::string toString() const { return std::string(view()); }
    std::int64_t length() const { return static_cast<std::int64_t>(bytes_.size()); }
    bool empty() const { return bytes_.size() == 0; }

    // The bytes in a buffer of their own, the list left empty: its memory, handed over.
    ByteBuffer take() && { return std::move(bytes_); }

private:
    void roomFor(std::size_t more);  // room for `more` bytes after the filled ones

    ByteBuffer bytes_;
};

// The backslashes in `bytes`.
std::int64_t countBackslashes(std::string_view bytes);

// Hands `bytes` to `sink(std::string_view)` piece by piece with every backslash written twice.
template <class Sink>
void writeDoubled(std::string_view bytes, Sink&& sink) {
    for (std::size_t slash = bytes.find('\\'); slash != std::string_view::npos; slash = bytes.find('\\')) {
        sink(bytes.substr(0, slash + 1));
        sink(std::string_view("\\", 1));
        bytes.remove_prefix(slash + 1);
    }
    sink(bytes);
}

// `text` with every backslash written twice: in place, the buffer growing by one byte a backslash, so a
// long text is never copied.
ByteBuffer doubleBackslashes(ByteBuffer text);
std::string doubleBackslashes(std::string_view text);

}  // namespace mowa
