#pragma once
// The normalised text as it is written: one buffer that doubles its room when full. A big buffer grows
// in the page tables without its bytes being copied (see text/large_memory.h).

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "text/large_memory.h"

namespace mowa::normalize {

class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t room) : buffer_(room < minimumRoom ? minimumRoom : room) {}

    void append(std::string_view bytes) {
        if (bytes.size() > buffer_.room() - buffer_.size()) grow(bytes.size());
        std::memcpy(buffer_.data() + buffer_.size(), bytes.data(), bytes.size());
        buffer_.setSize(buffer_.size() + bytes.size());
    }
    void push(char c) {
        if (buffer_.size() == buffer_.room()) grow(1);
        buffer_.data()[buffer_.size()] = c;
        buffer_.setSize(buffer_.size() + 1);
    }
    // Appends the bytes of `other` and lets it go, giving its memory back as they are copied, so that
    // the two are never both wholly in memory.
    void appendAndRelease(OutputBuffer&& other) {
        constexpr std::size_t step = 256 * 1024;
        const std::string_view bytes = other.view();
        auto* memory = reinterpret_cast<unsigned char*>(other.buffer_.data());
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            const std::size_t to = bytes.size() - at < step ? bytes.size() : at + step;
            append(bytes.substr(at, to - at));
            forgetMemory(memory, other.buffer_.room(), at, to);
        }
        other.buffer_ = ByteBuffer();
    }
    bool empty() const { return buffer_.size() == 0; }
    void clear() { buffer_.setSize(0); }
    // The last byte written; only when something was.
    unsigned char back() const { return static_cast<unsigned char>(buffer_.view().back()); }
    std::string_view view() const { return buffer_.view(); }
    ByteBuffer take() && { return std::move(buffer_); }

private:
    static constexpr std::size_t minimumRoom = 256;

    void grow(std::size_t more) {
        std::size_t room = 2 * buffer_.room();
        while (room - buffer_.size() < more) room *= 2;
        auto* old = reinterpret_cast<unsigned char*>(buffer_.data());
        unsigned char* grown = growMemory(old, buffer_.room(), room);
        // The old memory now belongs to the grown block: the buffer lets go of it without releasing it.
        const std::size_t size = buffer_.size();
        static_cast<void>(buffer_.release());
        buffer_ = ByteBuffer::adopt(grown, room, size);
    }

    ByteBuffer buffer_;
};

}  // namespace mowa::normalize
