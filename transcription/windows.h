#pragma once
// The windows every rule reads at a position of the sentence, and the tests rules make on them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "transcription/letters.h"

namespace mowa {

// A short run of sentence bytes after or before the position, cut before the first terminator (0) among
// them; so near the end of a sentence it can be shorter than its nominal width, or empty.
struct Window {
    std::array<unsigned char, 4> bytes{};
    std::uint8_t size = 0;
};

struct Windows {
    unsigned char cur = 0;   // the byte at the position
    unsigned char prev = 0;  // the byte before it, '0' at position 0
    unsigned char next = 0;  // the byte after it, '0' at the terminator
    Window prevPair;         // the two bytes before the position, "00" before position 3
    Window nextPair;         // the two bytes after it, "00" at the terminator
    Window afterPair;        // the two bytes after `next`, "00" from the mark on
    Window nextFour;         // the four bytes after the position, "0000" near the end
};

// The windows at position j of sentence[0..m], whose byte m is the terminator 0.
Windows windowsAt(const unsigned char* sentence, std::size_t m, std::size_t j);

// The windows of a position are whole when no terminator lies among the two bytes before it and the four
// after it (so 3 <= j <= m - 5): every window has its full width, and each of its bytes is the sentence
// byte at a fixed offset from the position.

// True when the window and the pattern agree on their first min(window size, pattern size) bytes:
// an empty window matches every pattern, and a one-letter pattern checks only the window's first byte.
constexpr bool prefixMatch(const Window& window, const Pattern& pattern) {
    std::size_t n = window.size < pattern.size ? window.size : pattern.size;
    for (std::size_t i = 0; i < n; ++i)
        if (window.bytes[i] != pattern.bytes[i]) return false;
    return true;
}

// The shared conditions. Like every condition of the rule tables they are written for any kind of windows
// (see window_probe.h), and read only through ==, !=, in and prefixMatch.

// A voiceless consonant after the position: s, p, k, t, c, ś, h, or ch, cz, or ć.
inline constexpr auto voicelessNext = [](const auto& w) {
    return in(w.next, "spktcśh") || prefixMatch(w.nextPair, "ch") || prefixMatch(w.nextPair, "cz") ||
           w.next == letter("ć");
};

// The same voiceless consonants before the position.
inline constexpr auto voicelessPrev = [](const auto& w) {
    return in(w.prev, "spktcśh") || prefixMatch(w.prevPair, "ch") || prefixMatch(w.prevPair, "cz") ||
           w.prev == letter("ć");
};

// The word ends at a space and the next word begins with a voiceless consonant.
inline constexpr auto voicelessNextWord = [](const auto& w) {
    if (w.next != ' ') return false;
    return prefixMatch(w.nextPair, " s") || prefixMatch(w.nextPair, " p") || prefixMatch(w.nextPair, " k") ||
           prefixMatch(w.nextPair, " t") || prefixMatch(w.nextPair, " c") || prefixMatch(w.nextPair, " ś") ||
           prefixMatch(w.nextPair, " h") || prefixMatch(w.afterPair, "ch") ||
           prefixMatch(w.afterPair, "cz") || prefixMatch(w.nextPair, " ć");
};

// The word ends at a space and the next one begins with a w that is itself devoiced (w followed by s, p,
// k, t, c, ś, h or ć): a voiced stop before it is devoiced too.
inline constexpr auto devoicedWNextWord = [](const auto& w) {
    return prefixMatch(w.nextPair, " w") &&
           (prefixMatch(w.afterPair, "ws") || prefixMatch(w.afterPair, "wp") ||
            prefixMatch(w.afterPair, "wk") || prefixMatch(w.afterPair, "wt") ||
            prefixMatch(w.afterPair, "wc") || prefixMatch(w.afterPair, "wś") ||
            prefixMatch(w.afterPair, "wh") || prefixMatch(w.afterPair, "wć"));
};

}  // namespace mowa
