#pragma once
// The pre-scan of a sentence: lower-cased in place, its pause marks counted.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mowa {

struct PreScan {
    std::int64_t pauseCount = 0;  // spaces, ',', '.', '?' and '!'
    bool anyNul = false;          // a NUL among the bytes
};

// Replaces every byte of bytes[0..size) by toLowerPolish of it, and counts the pause marks among the
// results.
PreScan preScan(unsigned char* bytes, std::size_t size);

// The pause marks the pre-scan counts. '-', ';' and ':' are pause marks too, but are not counted.
inline constexpr std::array<unsigned char, 5> countedPauseMarks = {' ', ',', '.', '?', '!'};

constexpr bool isCountedPauseMark(unsigned char c) {
    for (const unsigned char mark : countedPauseMarks)
        if (c == mark) return true;
    return false;
}

}  // namespace mowa
