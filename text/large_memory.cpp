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

std::size_t roundUp(std::size_t bytes) {
    return (bytes + largeBytes - 1) / largeBytes * largeBytes;
}

}  // namespace

unsigned char* takeMemory(std::size_t bytes) {
    if (bytes < largeBytes || !mapLargeBuffers) return new unsigned char[bytes];
    // Map one huge page more than needed and give back what lies before and after the aligned part.
    const std::size_t size = roundUp(bytes);
    void* mapped =
        ::mmap(nullptr, size + largeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<unsigned char*>(mapped);
    auto* aligned = reinterpret_cast<unsigned char*>(roundUp(reinterpret_cast<std::uintptr_t>(start)));
    if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (const std::size_t tail = largeBytes - static_cast<std::size_t>(aligned - start))
        ::munmap(aligned + size, tail);
    ::madvise(aligned, size, MADV_HUGEPAGE);  // only advice: without huge pages the memory works the same
    return aligned;
}

void releaseMemory(unsigned char* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (bytes < largeBytes || !mapLargeBuffers)
        delete[] memory;
    else
        ::munmap(memory, roundUp(bytes));
}

unsigned char* growMemory(unsigned char* memory, std::size_t bytes, std::size_t newBytes) {
    if (bytes >= largeBytes && mapLargeBuffers) {
        void* moved = ::mremap(memory, roundUp(bytes), roundUp(newBytes), MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw std::bad_alloc();
        return static_cast<unsigned char*>(moved);
    }
    unsigned char* grown = takeMemory(newBytes);
    if (bytes > 0) std::memcpy(grown, memory, bytes);
    releaseMemory(memory, bytes);
    return grown;
}

}  // namespace mowa
