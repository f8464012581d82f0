#pragma once
// Which rule fires at a position: the rule chain made once, at start-up, into a decision graph per
// letter over classes of the bytes around the position.
//
// For every letter the chain holds its rules in chain order, up to the first that always holds; read
// row by row, the first whose condition holds fires. Where the windows a letter's conditions read are
// whole (windows.h), each of their tests asks whether the byte at a fixed offset from the position is
// one of a set of letters. At each offset, the bytes that no test of the letter tells apart form one
// class; a node of the letter's graph looks up the class of one byte and goes on to the next node,
// until a leaf names the rule. Elsewhere (near the ends of a sentence, and in a sentence with a NUL)
// the rules are read row by row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "transcription/rule_table.h"
#include "transcription/windows.h"

namespace mowa {

// A rule as it fires for one letter.
struct Firing {
    unsigned char letter;
    const Rule* rule;
};

// What the transcription makes of a firing, once, for the leaves to hand out (frame.cpp).
struct ChainRule;

class ChainIndex {
public:
    // The index of a chain of rule groups; the last group must end with a row that always holds for
    // every byte.
    explicit ChainIndex(std::span<const RuleGroup* const> chain);
    ChainIndex(const ChainIndex&) = delete;
    ChainIndex& operator=(const ChainIndex&) = delete;

    // Every rule as it can fire for every letter, numbered: a letter's rules in chain order.
    std::span<const Firing> firings() const { return firings_; }

    // Gives every leaf what was made of its firing: madeOf(firing), a const ChainRule*.
    template <class MadeOf>
    void attach(MadeOf&& madeOf) {
        for (Node* leaf : leaves_) leaf->made = madeOf(leaf->firing);
        for (std::size_t c = 0; c < roots_.size(); ++c)
            settledMade_[c] = roots_[c]->classOf == nullptr ? roots_[c]->made : nullptr;
    }

    // A node of a letter's graph: a branch looks at the byte at `offset` from the position, a leaf (no
    // classOf) names the firing.
    struct Node {
        const std::uint8_t* classOf = nullptr;  // the class of every byte value at `offset`
        std::ptrdiff_t offset = 0;
        const Node* const* next = nullptr;  // the node for every class
        std::size_t firing = 0;
        const ChainRule* made = nullptr;  // attached
    };

    // The leaf at position j of s[0..m]; `noNul` tells that no NUL lies before m. The letter's graph is
    // walked where the windows its conditions read are whole (all of them from position 3 to m - 5,
    // some nearer the ends); elsewhere its rules are read.
    [[gnu::always_inline]] const Node& leafAt(const unsigned char* s, std::size_t m, std::size_t j,
                                              bool noNul) const {
        if (roots_[s[j]]->classOf == nullptr) return *roots_[s[j]];  // settled by the letter alone
        const WholeReach reach = reach_[s[j]];
        if (!noNul || j < reach.from || j + reach.margin > m)
            return *leaves_[firingByRules(windowsAt(s, m, j))];
        return walk(s, j);
    }
    // What was made of the firing at position j of a sentence where every window is whole. A letter
    // settled by itself has it in a table of its own: one look-up, no node.
    [[gnu::always_inline]] const ChainRule& madeAtWhole(const unsigned char* s, std::size_t j) const {
        if (const ChainRule* made = settledMade_[s[j]]) return *made;
        return *walk(s, j).made;
    }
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
    class Builder;

    [[gnu::always_inline]] const Node& walk(const unsigned char* s, std::size_t j) const {
        const Node* node = roots_[s[j]];
        while (node->classOf != nullptr)
            node = node->next[node->classOf[s[static_cast<std::ptrdiff_t>(j) + node->offset]]];
        return *node;
    }

    struct Letter {
        std::size_t first = 0;  // its firings, in chain order
        std::size_t count = 0;
    };
    std::vector<Firing> firings_;
    std::array<Letter, 256> letters_{};
    std::array<WholeReach, 256> reach_{};  // where a letter's conditions read whole windows
    std::array<const Node*, 256> roots_{};
    std::array<const ChainRule*, 256> settledMade_{};  // for a letter settled by itself, once attached
    std::vector<Node*> leaves_;                        // by firing
    std::deque<Node> nodes_;
    std::deque<std::array<std::uint8_t, 256>> classMaps_;
    std::deque<std::vector<const Node*>> nextNodes_;
};

// The index of the transcription's rule chain, made on first use.
const ChainIndex& chainIndex();

}  // namespace mowa
