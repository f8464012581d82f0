#pragma once
// A rule's condition, kept as data: tests on the windows of the position, joined by and, or and not.
//
// A test names a window and what it asks of it: a single byte (cur, prev, next) is one of a set of
// letters, next == 'z' or in(prev, "td"); a text window (prevPair, nextPair, afterPair, nextFour) begins
// with a pattern, prefixMatch(nextPair, "ch"). Tests join with &&, || and !, so a condition reads as
// its row in the rule table reads: next == 'z' && (voicelessPrev || prefixMatch(prevPair, "sz")). One
// interpreter, holds(), reads a condition at a position; the chain index reads the same tests to build
// its fast form of the rules.

#include <array>
#include <cstddef>
#include <cstdint>

#include "transcription/letters.h"
#include "transcription/windows.h"

namespace mowa {

// The tests and the joins, as a tree written out in prefix order: a join is followed by the nodes
// under it, and `end` tells where they stop.
class Condition {
public:
    enum class Op : std::uint8_t { always, oneOf, prefix, all, any, negation };
    struct Node {
        Op op = Op::always;
        WindowKind window = WindowKind::cur;  // of a test
        std::uint8_t end = 1;                 // the index just past this node and the nodes under it
        Pattern pattern;                      // a prefix test's pattern
        LetterSet letters;                    // a oneOf test's letters
    };
    static constexpr std::size_t most = 16;

    // The condition of a row that holds at every position of its letter.
    constexpr Condition() = default;
    explicit constexpr Condition(Node test) { nodes_[0] = test; }

    constexpr bool isAlways() const { return nodes_[0].op == Op::always; }
    constexpr const Node& operator[](std::size_t at) const { return nodes_[at]; }
    constexpr std::size_t size() const { return count_; }

    // The tests of a and b joined by `op` (all, any); a side joined by the same op gives its own parts.
    static constexpr Condition join(Op op, const Condition& a, const Condition& b) {
        Condition joined;
        joined.nodes_[0].op = op;
        for (const Condition* side : {&a, &b}) {
            for (std::size_t at = side->nodes_[0].op == op ? 1 : 0; at < side->count_; ++at) {
                if (joined.count_ == most) throw "a condition with too many tests";
                Node node = side->nodes_[at];
                node.end = static_cast<std::uint8_t>(node.end + joined.count_ - at);
                joined.nodes_[joined.count_++] = node;
            }
        }
        joined.nodes_[0].end = joined.count_;
        return joined;
    }
    constexpr Condition negated() const {
        if (count_ == most) throw "a condition with too many tests";
        Condition result;
        result.nodes_[0].op = Op::negation;
        for (std::size_t at = 0; at < count_; ++at) {
            result.nodes_[at + 1] = nodes_[at];
            ++result.nodes_[at + 1].end;
        }
        result.count_ = static_cast<std::uint8_t>(count_ + 1);
        result.nodes_[0].end = result.count_;
        return result;
    }

private:
    std::array<Node, most> nodes_{};
    std::uint8_t count_ = 1;
};

inline constexpr Condition always{};

constexpr Condition operator&&(const Condition& a, const Condition& b) {
    return Condition::join(Condition::Op::all, a, b);
}
constexpr Condition operator||(const Condition& a, const Condition& b) {
    return Condition::join(Condition::Op::any, a, b);
}
constexpr Condition operator!(const Condition& a) {
    return a.negated();
}

// The windows as conditions name them.
struct ByteWindow {
    WindowKind kind;
};
struct TextWindow {
    WindowKind kind;
};

namespace window {
inline constexpr ByteWindow cur{WindowKind::cur};
inline constexpr ByteWindow prev{WindowKind::prev};
inline constexpr ByteWindow next{WindowKind::next};
inline constexpr TextWindow prevPair{WindowKind::prevPair};
inline constexpr TextWindow nextPair{WindowKind::nextPair};
inline constexpr TextWindow afterPair{WindowKind::afterPair};
inline constexpr TextWindow nextFour{WindowKind::nextFour};
}  // namespace window

// The byte is one of the letters: in(prev, "spktcśh").
constexpr Condition in(ByteWindow w, LetterSet letters) {
    Condition::Node test;
    test.op = Condition::Op::oneOf;
    test.window = w.kind;
    test.letters = letters;
    return Condition(test);
}
// The byte is this letter: next == 'z', next == letter("ć").
constexpr Condition operator==(ByteWindow w, unsigned char c) {
    LetterSet letters;
    letters.add(c);
    return in(w, letters);
}
// The window begins with the pattern, as far as both go (an empty window matches every pattern):
// prefixMatch(nextPair, "ch").
constexpr Condition prefixMatch(TextWindow w, Pattern pattern) {
    Condition::Node test;
    test.op = Condition::Op::prefix;
    test.window = w.kind;
    test.pattern = pattern;
    return Condition(test);
}

// Whether the condition holds at a position with these windows.
constexpr bool holds(const Condition& condition, const Windows& w, std::size_t at = 0) {
    using Op = Condition::Op;
    const Condition::Node& node = condition[at];
    switch (node.op) {
        case Op::always:
            return true;
        case Op::oneOf:
            return node.letters.contains(w.byte(node.window));
        case Op::prefix:
            return prefixMatch(w[node.window], node.pattern);
        case Op::all:
            for (std::size_t part = at + 1; part < node.end; part = condition[part].end)
                if (!holds(condition, w, part)) return false;
            return true;
        case Op::any:
            for (std::size_t part = at + 1; part < node.end; part = condition[part].end)
                if (holds(condition, w, part)) return true;
            return false;
        case Op::negation:
            return !holds(condition, w, at + 1);
    }
    return false;
}

// The shared conditions.
namespace window {

// A voiceless consonant after the position: s, p, k, t, c, ś, h, or ch, cz, or ć.
inline constexpr Condition voicelessNext =
    in(next, "spktcśh") || prefixMatch(nextPair, "ch") || prefixMatch(nextPair, "cz") || next == letter("ć");

// The same voiceless consonants before the position.
inline constexpr Condition voicelessPrev =
    in(prev, "spktcśh") || prefixMatch(prevPair, "ch") || prefixMatch(prevPair, "cz") || prev == letter("ć");

// The word ends at a space and the next word begins with a voiceless consonant.
inline constexpr Condition voicelessNextWord =
    next == ' ' &&
    (prefixMatch(nextPair, " s") || prefixMatch(nextPair, " p") || prefixMatch(nextPair, " k") ||
     prefixMatch(nextPair, " t") || prefixMatch(nextPair, " c") || prefixMatch(nextPair, " ś") ||
     prefixMatch(nextPair, " h") || prefixMatch(afterPair, "ch") || prefixMatch(afterPair, "cz") ||
     prefixMatch(nextPair, " ć"));

// The word ends at a space and the next one begins with a w that is itself devoiced (w followed by s, p,
// k, t, c, ś, h or ć): a voiced stop before it is devoiced too.
inline constexpr Condition devoicedWNextWord =
    prefixMatch(nextPair, " w") &&
    (prefixMatch(afterPair, "ws") || prefixMatch(afterPair, "wp") || prefixMatch(afterPair, "wk") ||
     prefixMatch(afterPair, "wt") || prefixMatch(afterPair, "wc") || prefixMatch(afterPair, "wś") ||
     prefixMatch(afterPair, "wh") || prefixMatch(afterPair, "wć"));

}  // namespace window

}  // namespace mowa
