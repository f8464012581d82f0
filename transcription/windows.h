#pragma once
// The windows every rule reads at a position of the sentence: where each lies, defined here once, and
// what each holds at a position.

#include <array>
#include <cstddef>
#include <cstdint>

#include "transcription/letters.h"

namespace mowa {

enum class WindowKind : std::uint8_t { cur, prev, next, prevPair, nextPair, afterPair, nextFour };
inline constexpr std::size_t windowKinds = 7;

// Where a window lies around position j of a sentence s[0..m] (s[m] is the terminator 0): `width` bytes
// from s[j + offset]. It holds the filler, `width` times the digit '0', before position `from` and where
// j + ahead > m. A text window is cut before the first terminator among its bytes; the single bytes
// (cur, prev and next) are not, so next at m - 1 is the terminator itself.
struct WindowShape {
    int offset;
    std::uint8_t width;
    std::size_t from;
    std::size_t ahead;
    bool cut;
};

inline constexpr std::array<WindowShape, windowKinds> windowShapes = {{
    // offset width from ahead cut
    {0, 1, 0, 0, false},   // cur
    {-1, 1, 1, 0, false},  // prev: '0' at position 0
    {1, 1, 0, 1, false},   // next: '0' at the terminator
    {-2, 2, 3, 0, true},   // prevPair: "00" before position 3, though two characters precede position 2
    {1, 2, 0, 1, true},    // nextPair: "00" at the terminator
    {2, 2, 0, 2, true},    // afterPair: "00" from the mark on
    {1, 4, 0, 4, true},    // nextFour: "0000" for the last three characters and the terminator
}};

constexpr const WindowShape& shapeOf(WindowKind kind) {
    return windowShapes[static_cast<std::size_t>(kind)];
}

// The positions of a sentence with no NUL before its terminator at which a window is whole: not the
// filler and not cut, so that its i-th byte is the sentence byte at offset + i from the position. That
// is from position `from` up to position m - `margin`.
struct WholeReach {
    std::size_t from = 0;
    std::size_t margin = 0;
};
constexpr WholeReach wholeReach(WindowKind kind) {
    const WindowShape& shape = shapeOf(kind);
    const int end = shape.cut ? shape.offset + shape.width : shape.offset;  // no terminator before it
    const auto ahead = static_cast<std::size_t>(end > 0 ? end : 0);
    return {shape.from, shape.ahead > ahead ? shape.ahead : ahead};
}
// Where every window is whole: positions 3 to m - 5.
inline constexpr WholeReach allWindowsWhole = [] {
    WholeReach all;
    for (std::size_t k = 0; k < windowKinds; ++k) {
        const WholeReach one = wholeReach(static_cast<WindowKind>(k));
        all.from = one.from > all.from ? one.from : all.from;
        all.margin = one.margin > all.margin ? one.margin : all.margin;
    }
    return all;
}();
static_assert(allWindowsWhole.from == 3 && allWindowsWhole.margin == 5);

// A window's bytes at one position: up to its width, fewer where it is cut.
struct Window {
    std::array<unsigned char, 4> bytes{};
    std::uint8_t size = 0;
};

struct Windows {
    std::array<Window, windowKinds> of;

    constexpr const Window& operator[](WindowKind kind) const { return of[static_cast<std::size_t>(kind)]; }
    // The byte of a single-byte window (cur, prev, next).
    constexpr unsigned char byte(WindowKind kind) const { return (*this)[kind].bytes[0]; }
};

// The window of a kind at position j of sentence[0..m], whose byte m is the terminator 0.
template <WindowKind kind>
constexpr Window windowAt(const unsigned char* sentence, std::size_t m, std::size_t j) {
    constexpr WindowShape shape = shapeOf(kind);
    Window w;
    if (j < shape.from || j + shape.ahead > m) {
        for (; w.size < shape.width; ++w.size) w.bytes[w.size] = '0';
        return w;
    }
    const unsigned char* first = sentence + static_cast<std::ptrdiff_t>(j) + shape.offset;
    for (; w.size < shape.width && !(shape.cut && first[w.size] == 0); ++w.size)
        w.bytes[w.size] = first[w.size];
    return w;
}

// All the windows at position j of sentence[0..m].
constexpr Windows windowsAt(const unsigned char* sentence, std::size_t m, std::size_t j) {
    using enum WindowKind;
    return {{windowAt<cur>(sentence, m, j), windowAt<prev>(sentence, m, j), windowAt<next>(sentence, m, j),
             windowAt<prevPair>(sentence, m, j), windowAt<nextPair>(sentence, m, j),
             windowAt<afterPair>(sentence, m, j), windowAt<nextFour>(sentence, m, j)}};
}

// True when the window and the pattern agree on their first min(window size, pattern size) bytes:
// an empty window matches every pattern, and a one-letter pattern checks only the window's first byte.
constexpr bool prefixMatch(const Window& window, const Pattern& pattern) {
    std::size_t n = window.size < pattern.size ? window.size : pattern.size;
    for (std::size_t i = 0; i < n; ++i)
        if (window.bytes[i] != pattern.bytes[i]) return false;
    return true;
}

}  // namespace mowa
