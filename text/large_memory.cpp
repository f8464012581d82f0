/*
 * Hands out memory by size. Small sizes (and all sizes under AddressSanitizer) come from new[],
 * middling ones from an anonymous mapping in whole pages, and big ones from a mapping aligned to
 * largeBytes and advised for huge pages. releaseMemory, growMemory and forgetMemory take no record
 * of which path was used: they recompute it from the size, so each must be given the same size
 * takeMemory or growMemory gave.
 */
#include "text/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace mowa {

namespace {

// Under AddressSanitizer every buffer comes from the heap, where an overrun is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool mapLargeBuffers = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool mapLargeBuffers = false;
#else
constexpr bool mapLargeBuffers = true;
#endif
#else
constexpr bool mapLargeBuffers = true;
#endif

constexpr std::size_t pageBytes = 4096;

// Rounds up to a whole multiple of `unit`: roundUp(5000, 4096) is 8192.
std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

bool mapped(std::size_t bytes) {
    return mapLargeBuffers && bytes >= mappedBytes;
}

// The length of the mapping behind memory of `bytes`.
std::size_t mappingBytes(std::size_t bytes) {
    // A middling 300000 bytes maps 303104 (74 pages); a big 3 MiB maps 4 MiB.
    return roundUp(bytes, bytes >= largeBytes ? largeBytes : pageBytes);
}

}  // namespace

unsigned char* takeMemory(std::size_t bytes) {
    if (!mapped(bytes)) return new unsigned char[bytes];
    const std::size_t size = mappingBytes(bytes);
    if (bytes < largeBytes) {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        return static_cast<unsigned char*>(memory);
    }
    // Map one huge page more than needed and give back what lies before and after the aligned part.
    void* memory =
        ::mmap(nullptr, size + largeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<unsigned char*>(memory);
    // If start lies 0.5 MiB past a boundary, the head of 1.5 MiB and the tail of 0.5 MiB are
    // unmapped; an already aligned start frees a whole huge page at the tail.
    auto* aligned =
        reinterpret_cast<unsigned char*>(roundUp(reinterpret_cast<std::uintptr_t>(start), largeBytes));
    if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (const std::size_t tail = largeBytes - static_cast<std::size_t>(aligned - start))
        ::munmap(aligned + size, tail);
    ::madvise(aligned, size, MADV_HUGEPAGE);  // only advice: without huge pages the memory works the same
    return aligned;
}

void releaseMemory(unsigned char* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (!mapped(bytes))
        delete[] memory;
    else
        ::munmap(memory, mappingBytes(bytes));
}

unsigned char* growMemory(unsigned char* memory, std::size_t bytes, std::size_t newBytes) {
    if (mapped(bytes)) {
        // Both lengths come from the sizes, so they match what takeMemory or an earlier growMemory
        // mapped.
        void* moved = ::mremap(memory, mappingBytes(bytes), mappingBytes(newBytes), MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw std::bad_alloc();
        // Only memory crossing into big needs the advice; big memory already has it.
        if (newBytes >= largeBytes && bytes < largeBytes)
            ::madvise(moved, mappingBytes(newBytes), MADV_HUGEPAGE);
        return static_cast<unsigned char*>(moved);
    }
    // Heap memory is copied; it moves to a mapping once newBytes reaches mappedBytes.
    unsigned char* grown = takeMemory(newBytes);
    if (bytes > 0) std::memcpy(grown, memory, bytes);
    releaseMemory(memory, bytes);
    return grown;
}

void forgetMemory(unsigned char* memory, std::size_t bytes, std::size_t from, std::size_t to) noexcept {
    if (memory == nullptr || !mapped(bytes)) return;
    // Rounded inward, so only pages wholly inside are dropped: from 100 to 9000 drops 4096 to
    // 8192.
    from = roundUp(from, pageBytes);
    to = to / pageBytes * pageBytes;
    if (from < to) ::madvise(memory + from, to - from, MADV_DONTNEED);
}

}  // namespace mowa
