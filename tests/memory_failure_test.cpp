// Memory that runs out during a conversion run, on any of its threads, comes back to the caller as
// std::bad_alloc, so mowa can say so and keep the earlier phoneme file; it never ends the process.
// This program replaces operator new so that allocations from a set size up fail on request.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "memory_pho_output.h"
#include "run/conversion_run.h"

namespace {
std::atomic<std::size_t> failingFrom{static_cast<std::size_t>(-1)};

void* allocate(std::size_t bytes) {
    if (bytes >= failingFrom.load()) throw std::bad_alloc();
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t bytes) {
    return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return allocate(bytes);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace mowa {
namespace {

// Allocations of this size and more fail while it lives.
struct FailingFrom {
    explicit FailingFrom(std::size_t bytes) { failingFrom = bytes; }
    ~FailingFrom() { failingFrom = static_cast<std::size_t>(-1); }
};

TEST(MemoryFailure, ReachesTheCallerFromTheThreadsOfALongText) {
    // 300 KB of short sentences: long enough to be cut in pieces that are transcribed on worker threads,
    // which take room for a piece's lines (several hundred KB) first.
    std::string text;
    while (text.size() < 300'000) text += "Ala ma kota, a kot ma Ale. ";
    StringConsole console;
    MemoryPhoOutput output;
    bool failed = false;
    {
        FailingFrom big(256 * 1024);
        try {
            processText(text, console, output);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(output.players(), 0);
    EXPECT_EQ(output.file, "");

    // With memory enough, the same run in the same process goes through.
    StringConsole console2;
    ASSERT_EQ(processText(text, console2, output).outcome, RunOutcome::spoken);
    EXPECT_EQ(output.players(), 1);
}

}  // namespace
}  // namespace mowa
