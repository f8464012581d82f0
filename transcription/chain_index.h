#pragma once
// Which rule fires at a position: the rule chain (the rule groups in order, then the default letters)
// made once, at start-up, into a form the position loop can ask in a few steps.
//
// For every letter the chain holds its rules in chain order, up to the first one that always holds; the
// first rule whose condition holds fires. Read that way, a position asks condition after condition.
// The index asks instead a small graph per letter, derived from the conditions themselves: each
// condition is run on probe windows (window_probe.h), which tells which bytes around the position it
// looks at and which sets of bytes it tells apart there. Bytes that no test of the letter tells apart
// form one class; a graph node looks up the class of one byte and goes on to the next node, until a
// node names the rule. Where the windows a letter's conditions read are not whole (near the ends of a
// sentence, and in a sentence with a NUL), the rules are read one by one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "transcription/rule_table.h"
#include "transcription/window_probe.h"
#include "transcription/windows.h"

namespace mowa {

// A rule as it fires for one letter.
struct Firing {
    unsigned char letter;
    const Rule* rule;
};

// A node of a letter's graph: a branch looks at one byte near the position, a leaf names the rule.
struct ChainIndexNode {
    const std::uint8_t* classOf = nullptr;        // a branch: the class of every byte value at `offset`
    std::ptrdiff_t offset = 0;                    // from the position
    const ChainIndexNode* const* next = nullptr;  // a branch: the node for every class
    std::size_t firing = 0;                       // a leaf: the rule that fires
    const void* made = nullptr;                   // a leaf: what its maker made of the firing
};

class ChainIndex {
public:
    // Makes something of every firing once, for a leaf to hand out (so the transcription gets its made
    // up rule straight from the leaf).
    using Maker = std::function<const void*(const Firing&)>;

    explicit ChainIndex(const Maker& make = {});
    ChainIndex(const ChainIndex&) = delete;
    ChainIndex& operator=(const ChainIndex&) = delete;

    // Every rule as it can fire for every letter, numbered: a letter's rules in chain order.
    std::span<const Firing> firings() const { return firings_; }

    // The leaf at position j of s[0..m]; `noNul` tells that no NUL lies before m. The letter's graph is
    // walked where the windows its conditions read are whole there (all of them from position 3 to
    // m - 5, some nearer the ends); elsewhere its rules are read.
    [[gnu::always_inline]] const ChainIndexNode& leafAt(const unsigned char* s, std::size_t m, std::size_t j,
                                                        bool noNul) const {
        const Node* node = roots_[s[j]];
        if (node->classOf == nullptr) return *node;  // settled by the letter alone
        const WindowReach reach = reach_[s[j]];
        if (!noNul || j < reach.from || j + reach.margin > m)
            return *leaves_[firingByRules(windowsAt(s, m, j))];
        do node = node->next[node->classOf[s[static_cast<std::ptrdiff_t>(j) + node->offset]]];
        while (node->classOf != nullptr);
        return *node;
    }
    // What the maker made of the firing at position j of a sentence where the windows at j are whole. A
    // letter settled by itself has it in a table of its own: one look-up, no node.
    [[gnu::always_inline]] const void* madeAtWhole(const unsigned char* s, std::size_t j) const {
        if (const void* made = settledMade_[s[j]]) return made;
        const Node* node = roots_[s[j]];
        while (node->classOf != nullptr)
            node = node->next[node->classOf[s[static_cast<std::ptrdiff_t>(j) + node->offset]]];
        return node->made;
    }
    // The firing at position j, the same way.
    std::size_t firingAt(const unsigned char* s, std::size_t m, std::size_t j, bool noNul) const {
        return leafAt(s, m, j, noNul).firing;
    }

    // The firing of a letter whose rule is settled by the letter alone, or none.
    std::optional<std::size_t> settledFiring(unsigned char letter) const {
        if (roots_[letter]->classOf != nullptr) return std::nullopt;
        return roots_[letter]->firing;
    }

    // The firing at a position with these windows, from the rules alone: the letter's rules in chain
    // order, the first whose condition holds.
    std::size_t firingByRules(const Windows& w) const;

    // Graph nodes made for all letters together, to show how small the index is.
    std::size_t nodeCount() const { return nodes_.size(); }

private:
    using Node = ChainIndexNode;
    struct Letter {
        std::size_t first = 0;  // its firings, in chain order
        std::size_t count = 0;
    };
    class Builder;

    std::vector<Firing> firings_;
    std::array<Letter, 256> letters_{};
    std::array<const Node*, 256> roots_{};
    std::array<const void*, 256> settledMade_{};  // for a letter settled by itself, when a maker made it
    std::array<WindowReach, 256> reach_{};        // where a letter's conditions read whole windows
    std::vector<const Node*> leaves_;             // by firing
    std::deque<Node> nodes_;
    std::deque<std::array<std::uint8_t, 256>> classMaps_;
    std::deque<std::vector<const Node*>> nextNodes_;
};

// The index of the rule chain, made on first use.
const ChainIndex& chainIndex();

}  // namespace mowa
