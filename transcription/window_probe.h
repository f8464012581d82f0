#pragma once
// Windows that hold no bytes. Every test a rule's condition makes on them goes to a probe, which answers
// it. Conditions are written once for both kinds of windows; run on these, they tell which bytes around
// a position they look at and what they ask of them, and the chain index builds its fast form of the
// rules from that. A condition can look at windows only through the tests below (==, !=, in and
// prefixMatch): any other use of a window fails to compile here.
//
// These windows stand for the whole windows of a position (see windows.h): each byte of a window is the
// sentence byte at a fixed offset from the position.

#include <array>
#include <cstddef>
#include <cstdint>

#include "transcription/letters.h"

namespace mowa {

// A test on the windows: every one of its parts holds, each part being "the byte at `offset` from the
// position is one of `set`", or, without a set, "is `byte`". A pattern of k letters makes k parts. The
// test lives only while the probe answers it.
// The window a test looks at.
enum class WindowKind : std::uint8_t { cur, prev, next, prevPair, nextPair, afterPair, nextFour };

struct WindowTest {
    struct Part {
        int offset;
        unsigned char byte;
        const LetterSet* set;

        bool holdsFor(unsigned char b) const { return set != nullptr ? set->contains(b) : b == byte; }
    };
    std::array<Part, 4> parts;
    std::size_t count = 0;
    WindowKind window = WindowKind::cur;
};

class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual bool answer(const WindowTest& test) = 0;
};

struct ProbeByte {
    WindowProbe* probe;
    int offset;
    WindowKind kind;
};

struct ProbeWindow {
    WindowProbe* probe;
    int offset;  // of its first byte
    std::size_t size;
    WindowKind kind;
};

inline bool in(ProbeByte b, const LetterSet& set) {
    WindowTest test;
    test.parts[test.count++] = {b.offset, 0, &set};
    test.window = b.kind;
    return b.probe->answer(test);
}

inline bool operator==(ProbeByte b, unsigned char c) {
    WindowTest test;
    test.parts[test.count++] = {b.offset, c, nullptr};
    test.window = b.kind;
    return b.probe->answer(test);
}

// A whole window matches a pattern when the bytes both have agree.
inline bool prefixMatch(const ProbeWindow& window, const Pattern& pattern) {
    WindowTest test;
    test.window = window.kind;
    for (std::size_t i = 0; i < window.size && i < pattern.size; ++i)
        test.parts[test.count++] = {window.offset + static_cast<int>(i), pattern.bytes[i], nullptr};
    return window.probe->answer(test);
}

struct ProbeWindows {
    explicit ProbeWindows(WindowProbe& probe)
        : cur{&probe, 0, WindowKind::cur},
          prev{&probe, -1, WindowKind::prev},
          next{&probe, 1, WindowKind::next},
          prevPair{&probe, -2, 2, WindowKind::prevPair},
          nextPair{&probe, 1, 2, WindowKind::nextPair},
          afterPair{&probe, 2, 2, WindowKind::afterPair},
          nextFour{&probe, 1, 4, WindowKind::nextFour} {}

    ProbeByte cur, prev, next;
    ProbeWindow prevPair, nextPair, afterPair, nextFour;
};

// The positions of a sentence s[0..m] with no NUL before m at which a window of a kind reads what whole
// windows read, the sentence bytes at fixed offsets: from position `from` up to position m - `margin`.
// Elsewhere it holds the filler '0' or is cut short before the terminator.
struct WindowReach {
    std::size_t from = 0;
    std::size_t margin = 0;
};
constexpr WindowReach wholeReach(WindowKind kind) {
    switch (kind) {
        case WindowKind::cur:
            return {0, 0};
        case WindowKind::prev:
            return {1, 0};  // '0' at position 0
        case WindowKind::next:
            return {0, 1};  // the terminator itself at m - 1, '0' at m
        case WindowKind::prevPair:
            return {3, 0};  // "00" before position 3
        case WindowKind::nextPair:
            return {0, 3};
        case WindowKind::afterPair:
            return {0, 4};
        case WindowKind::nextFour:
            return {0, 5};
    }
    return {0, 5};
}

// The offsets from the position that whole windows reach: two bytes before it, four after it.
inline constexpr int firstWindowOffset = -2;
inline constexpr int lastWindowOffset = 4;

}  // namespace mowa
