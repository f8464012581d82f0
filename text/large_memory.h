#pragma once
// Memory for the few big buffers of a run: the bytes of a file, the text handed to the run and the
// blocks of a long character list.
//
// A fresh page costs a fault on its first touch, and with pages of 4 KiB those faults cost more than
// the transcription itself: a 20 MB text gives 180 MB of phoneme text. Big buffers are therefore
// mapped on 2 MiB boundaries and marked for huge pages, which the system then backs with one page per
// 2 MiB where it can. Middling buffers are mapped too, in ordinary pages, so that growing one moves
// page tables instead of copying its bytes. Small buffers come from the ordinary heap.

#include <cstddef>
#include <string_view>
#include <utility>

namespace mowa {

// Sizes from this one up are big.
inline constexpr std::size_t largeBytes = 2 * 1024 * 1024;
// Sizes from this one up are mapped.
inline constexpr std::size_t mappedBytes = 256 * 1024;

// `bytes` of uninitialised memory, or std::bad_alloc. Give it back with releaseMemory and the same size.
unsigned char* takeMemory(std::size_t bytes);
void releaseMemory(unsigned char* memory, std::size_t bytes) noexcept;
// Makes memory of `bytes` from takeMemory `newBytes` long (more than `bytes`), keeping what it holds,
// and gives its new place. Big memory moves in the page tables instead of being copied.
unsigned char* growMemory(unsigned char* memory, std::size_t bytes, std::size_t newBytes);

// Gives the whole pages of [from, to) of memory that takeMemory gave `bytes` long back to the system,
// where it was mapped: they read as zero afterwards and cost nothing until written again. Memory from the
// heap is left as it is.
void forgetMemory(unsigned char* memory, std::size_t bytes, std::size_t from, std::size_t to) noexcept;

// A byte buffer of a fixed room, filled from its start.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t room) : data_(room ? takeMemory(room) : nullptr), room_(room) {}
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        ByteBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~ByteBuffer() { releaseMemory(data_, room_); }
    // A buffer owning `memory`, which takeMemory gave `room` long, with its first `size` bytes filled.
    static ByteBuffer adopt(unsigned char* memory, std::size_t room, std::size_t size) noexcept {
        ByteBuffer buffer;
        buffer.data_ = memory;
        buffer.room_ = room;
        buffer.size_ = size;
        return buffer;
    }

    char* data() { return reinterpret_cast<char*>(data_); }
    std::size_t size() const { return size_; }
    std::size_t room() const { return room_; }
    // Sets how many of the first bytes are filled; at most room().
    void setSize(std::size_t size) { size_ = size; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
    // Gives up the memory, to be released with releaseMemory(memory, room()) read before; empty after.
    unsigned char* release() noexcept {
        room_ = size_ = 0;
        return std::exchange(data_, nullptr);
    }

private:
    void swap(ByteBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(room_, other.room_);
        std::swap(size_, other.size_);
    }

    unsigned char* data_ = nullptr;
    std::size_t room_ = 0;
    std::size_t size_ = 0;
};

}  // namespace mowa
