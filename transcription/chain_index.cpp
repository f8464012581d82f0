#include "transcription/chain_index.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "transcription/rule_groups.h"
#include "transcription/window_probe.h"

namespace mowa {

namespace {

constexpr std::size_t offsetCount = lastWindowOffset - firstWindowOffset + 1;

constexpr std::size_t slotOf(int offset) {
    return static_cast<std::size_t>(offset - firstWindowOffset);
}

// A condition as a decision tree, found by running it on probe windows along every path: each node is a
// test, and the answer leads to the next node or to the result.
struct ConditionTree {
    static constexpr int isTrue = -1;
    static constexpr int isFalse = -2;
    struct Part {
        int offset;
        LetterSet set;
    };
    struct Test {
        std::array<Part, 4> parts;  // all of them hold
        std::size_t count = 0;
    };
    struct Node {
        Test test;
        int onTrue = isFalse;  // the next node, or a result
        int onFalse = isFalse;
    };
    std::vector<Node> nodes;  // node 0 is the first test, if the condition makes any
    bool alwaysResult = false;
    std::uint32_t windows = 0;  // the kinds of window it tests, as bits
};

// Answers every test from a script of answers, false once the script is used up, and notes the tests.
class ScriptedProbe final : public WindowProbe {
public:
    // `tests` is emptied and then holds the tests made, in order; test k got bit k of the script.
    ScriptedProbe(std::uint64_t script, std::vector<ConditionTree::Test>& tests)
        : tests(tests), script_(script) {
        tests.clear();
    }

    bool answer(const WindowTest& test) override {
        if (tests.size() == 64) throw std::logic_error("a condition with too many tests");
        windows |= std::uint32_t{1} << static_cast<unsigned>(test.window);
        ConditionTree::Test& made = tests.emplace_back();
        for (std::size_t i = 0; i < test.count; ++i) {
            const WindowTest::Part& part = test.parts[i];
            ConditionTree::Part& to = made.parts[made.count++];
            to.offset = part.offset;
            if (part.set != nullptr)
                to.set = *part.set;
            else
                to.set.add(part.byte);
        }
        return (script_ >> (tests.size() - 1)) & 1;
    }

    std::vector<ConditionTree::Test>& tests;
    std::uint32_t windows = 0;  // the kinds of window tested, as bits

private:
    std::uint64_t script_;
};

// Runs the condition with every script its tests lead to, which visits every path through it once.
ConditionTree treeOf(const Condition& condition) {
    ConditionTree tree;
    // A script is answers given (its bits) and how many of them are fixed. The scripts waiting are the
    // other answers along the path last run, at most one for each of its tests.
    struct Script {
        std::uint64_t answers;
        std::size_t fixed;
    };
    Script scripts[64];
    std::size_t pending = 0;
    scripts[pending++] = {0, 0};
    std::vector<ConditionTree::Test> tests;
    while (pending > 0) {
        const Script script = scripts[--pending];
        ScriptedProbe probe(script.answers, tests);
        const bool result = condition(ProbeWindows(probe));
        tree.windows |= probe.windows;
        if (probe.tests.empty()) {
            tree.alwaysResult = result;
            continue;
        }
        // The path into the tree: the node of every test, made where the path is new.
        if (tree.nodes.empty()) tree.nodes.push_back({probe.tests[0]});
        std::size_t at = 0;
        for (std::size_t k = 0;; ++k) {
            const bool answer = (script.answers >> k) & 1;
            const auto link = [&]() -> int& {
                return answer ? tree.nodes[at].onTrue : tree.nodes[at].onFalse;
            };
            if (k + 1 == probe.tests.size()) {
                link() = result ? ConditionTree::isTrue : ConditionTree::isFalse;
                break;
            }
            if (link() < 0) {
                const int made = static_cast<int>(tree.nodes.size());
                tree.nodes.push_back({probe.tests[k + 1]});
                link() = made;
            }
            at = static_cast<std::size_t>(link());
        }
        // Every test past the script was answered false; the other answer opens another path.
        for (std::size_t k = script.fixed; k < probe.tests.size(); ++k) {
            if (pending == std::size(scripts)) throw std::logic_error("a condition with too many tests");
            scripts[pending++] = {script.answers | std::uint64_t{1} << k, k + 1};
        }
    }
    return tree;
}

// What is known of the bytes around a position: for every offset, the class of its byte, or unknown.
constexpr int unknown = -1;
using Assignment = std::array<int, offsetCount>;

// The classes of one offset: the class of every byte value, and a byte of every class.
struct Classes {
    static constexpr std::size_t most = 64;
    std::array<std::uint8_t, 256> classOf{};
    std::array<unsigned char, most> representative{};
    std::size_t count = 1;
};

// Bytes in the same tested sets form a class: every set splits the classes made so far in two.
Classes classesOf(const std::vector<LetterSet>& tested) {
    std::array<LetterSet, Classes::most> parts;
    std::size_t count = 0;
    parts[count++] = LetterSet::anyByte();
    for (const LetterSet& set : tested) {
        for (std::size_t i = 0, before = count; i < before; ++i) {
            const LetterSet out = parts[i] - set;
            if (out.empty() || out == parts[i]) continue;
            if (count == parts.size()) throw std::logic_error("too many classes of bytes at one offset");
            parts[i] = parts[i] & set;
            parts[count++] = out;
        }
    }
    Classes classes;
    classes.count = count;
    for (std::size_t cls = 0; cls < count; ++cls) {
        classes.representative[cls] = parts[cls].first();
        parts[cls].forEach([&](unsigned char b) { classes.classOf[b] = static_cast<std::uint8_t>(cls); });
    }
    return classes;
}

// The nodes made so far, by a key of 64 bits (never 0): a table with open addressing, grown when three
// quarters full (the rule tables of today outgrow its first room of 4,096 once).
class Memo {
public:
    // The node of a key, null until it is set.
    const ChainIndexNode*& at(std::uint64_t key) {
        if (used_ == keys_.size() * 3 / 4) grow();
        std::size_t i = slotOf(key);
        while (keys_[i] != key && keys_[i] != 0) i = (i + 1) & (keys_.size() - 1);
        if (keys_[i] == 0) {
            ++used_;
            keys_[i] = key;
            nodes_[i] = nullptr;
        }
        return nodes_[i];
    }

private:
    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - std::countr_zero(keys_.size())));
    }

    // Twice the room, every key kept.
    void grow() {
        std::vector<std::uint64_t> keys(2 * keys_.size());
        std::vector<const ChainIndexNode*> nodes(keys.size());
        std::swap(keys, keys_);
        std::swap(nodes, nodes_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            std::size_t j = slotOf(keys[i]);
            while (keys_[j] != 0) j = (j + 1) & (keys_.size() - 1);
            keys_[j] = keys[i];
            nodes_[j] = nodes[i];
        }
    }

    std::vector<std::uint64_t> keys_ = std::vector<std::uint64_t>(4096);
    std::vector<const ChainIndexNode*> nodes_ = std::vector<const ChainIndexNode*>(4096);
    std::size_t used_ = 0;
};

enum class Outcome { holds, fails, depends };

struct Evaluation {
    Outcome outcome;
    int offset = 0;  // for depends: a byte whose class would tell more
};

// A condition tree with its tests made on classes: a part holds for the classes in its mask.
class ClassTree {
public:
    ClassTree(const ConditionTree& tree, const std::array<Classes, offsetCount>& classes)
        : alwaysResult_(tree.alwaysResult) {
        nodes_.reserve(tree.nodes.size());
        for (const ConditionTree::Node& node : tree.nodes) {
            Node& n = nodes_.emplace_back();
            n.onTrue = node.onTrue;
            n.onFalse = node.onFalse;
            for (std::size_t k = 0; k < node.test.count; ++k) {
                const auto& [offset, set] = node.test.parts[k];
                // Every byte of a class is in a tested set, or none is.
                const Classes& at = classes[slotOf(offset)];
                std::uint64_t mask = 0;
                for (std::size_t cls = 0; cls < at.count; ++cls)
                    mask |= std::uint64_t{set.contains(at.representative[cls])} << cls;
                n.parts[n.count++] = {slotOf(offset), mask};
            }
        }
    }

    // Whether the condition holds for every byte the assignment allows, for none, or depends.
    Evaluation evaluate(const Assignment& known) const {
        if (nodes_.empty()) return {alwaysResult_ ? Outcome::holds : Outcome::fails};
        return evaluate(0, known);
    }

private:
    struct Node {
        std::array<std::pair<std::size_t, std::uint64_t>, 4> parts;  // slot, the classes that pass
        std::size_t count = 0;
        int onTrue;
        int onFalse;
    };

    Evaluation evaluate(int at, const Assignment& known) const {
        if (at == ConditionTree::isTrue) return {Outcome::holds};
        if (at == ConditionTree::isFalse) return {Outcome::fails};
        const Node& node = nodes_[static_cast<std::size_t>(at)];
        std::size_t unknownSlot = offsetCount;
        for (std::size_t k = 0; k < node.count; ++k) {
            const auto [slot, mask] = node.parts[k];
            if (known[slot] == unknown) {
                if (unknownSlot == offsetCount) unknownSlot = slot;
            } else if (!(mask >> known[slot] & 1)) {
                return evaluate(node.onFalse, known);
            }
        }
        if (unknownSlot == offsetCount) return evaluate(node.onTrue, known);
        const Evaluation ifTrue = evaluate(node.onTrue, known), ifFalse = evaluate(node.onFalse, known);
        if (ifTrue.outcome == ifFalse.outcome && ifTrue.outcome != Outcome::depends) return ifTrue;
        return {Outcome::depends, static_cast<int>(unknownSlot) + firstWindowOffset};
    }

    std::vector<Node> nodes_;
    bool alwaysResult_;
};

}  // namespace

// Makes the graph of one letter with conditions.
class ChainIndex::Builder {
public:
    Builder(ChainIndex& index, unsigned char letter, const std::map<const Rule*, ConditionTree>& trees,
            Memo& memo)
        : index_(index), letter_(letter), decided_(memo) {
        if (index.letters_[letter].count > 63) throw std::logic_error("a letter with too many rules");
        const Letter& l = index.letters_[letter];
        const std::span<const Firing> rules =
            std::span<const Firing>(index.firings_).subspan(l.first, l.count);
        // The sets the letter's rules test at every offset, and the offsets each rule tests.
        std::array<std::vector<LetterSet>, offsetCount> tested;
        std::vector<std::uint32_t> testedBy;
        for (const Firing& firing : rules) {
            std::uint32_t offsets = 0;
            for (const ConditionTree::Node& node : trees.at(firing.rule).nodes)
                for (std::size_t k = 0; k < node.test.count; ++k) {
                    const auto& [offset, set] = node.test.parts[k];
                    offsets |= std::uint32_t{1} << slotOf(offset);
                    std::vector<LetterSet>& sets = tested[slotOf(offset)];
                    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
                }
            testedBy.push_back(offsets);
        }
        for (std::size_t slot = 0; slot < offsetCount; ++slot) classes_[slot] = classesOf(tested[slot]);
        for (const Firing& firing : rules) conditions_.emplace_back(trees.at(firing.rule), classes_);
        // A node deciding among the rules from one on depends on nothing they do not test.
        testedFrom_.assign(rules.size() + 1, 0);
        for (std::size_t i = rules.size(); i-- > 0;) testedFrom_[i] = testedFrom_[i + 1] | testedBy[i];
    }

    const Node* root() {
        Assignment known;
        known.fill(unknown);
        known[slotOf(0)] = classes_[slotOf(0)].classOf[letter_];  // the letter itself is known
        return decide(0, known);
    }

private:
    // The node that decides among the letter's rules from the i-th on, the ones before it failing, given
    // what is known. Made once for every such state of knowledge.
    const Node* decide(std::size_t i, const Assignment& known) {
        Assignment relevant = known;
        for (std::size_t slot = 0; slot < offsetCount; ++slot)
            if (!(testedFrom_[i] >> slot & 1)) relevant[slot] = unknown;
        // The letter, the rule and the classes known, seven bits each.
        std::uint64_t key = std::uint64_t{1} << 63 | std::uint64_t{letter_} << 55 | i << 49;
        for (std::size_t slot = 0; slot < offsetCount; ++slot)
            key |= static_cast<std::uint64_t>(relevant[slot] + 1) << (7 * slot);
        const Node*& memo = decided_.at(key);
        if (memo != nullptr) return memo;

        const Node* result;
        const Evaluation e = conditions_[i].evaluate(relevant);
        if (e.outcome == Outcome::holds) {
            result = index_.leaves_[index_.letters_[letter_].first + i];
        } else if (e.outcome == Outcome::fails) {
            result = decide(i + 1, relevant);
        } else {
            // The rule's condition depends on a byte not yet looked at: look at it.
            const std::size_t slot = slotOf(e.offset);
            std::array<const Node*, Classes::most> next;
            const std::size_t count = classes_[slot].count;
            bool allSame = true;
            for (std::size_t cls = 0; cls < count; ++cls) {
                Assignment more = relevant;
                more[slot] = static_cast<int>(cls);
                next[cls] = decide(i, more);
                allSame = allSame && next[cls] == next[0];
            }
            result = allSame ? next[0] : branch(e.offset, {next.data(), count});
        }
        decided_.at(key) = result;
        return result;
    }

    // A node looking at the byte at `offset`.
    const Node* branch(int offset, std::span<const Node* const> next) {
        const std::size_t slot = slotOf(offset);
        if (classMaps_[slot] == nullptr)
            classMaps_[slot] = index_.classMaps_.emplace_back(classes_[slot].classOf).data();
        Node& n = index_.nodes_.emplace_back();
        n.classOf = classMaps_[slot];
        n.offset = offset;
        n.next = index_.nextNodes_.emplace_back(next.begin(), next.end()).data();
        return &n;
    }

    ChainIndex& index_;
    unsigned char letter_;
    std::array<Classes, offsetCount> classes_{};
    std::vector<ClassTree> conditions_;
    std::array<const std::uint8_t*, offsetCount> classMaps_{};
    std::vector<std::uint32_t> testedFrom_;
    Memo& decided_;
};

ChainIndex::ChainIndex(const Maker& make) {
    // Every letter's rules in chain order, up to the first that always holds.
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        Letter& letter = letters_[c];
        letter.first = firings_.size();
        bool settled = false;
        for (const RuleGroup* group : ruleChain) {
            for (const std::uint8_t row : group->rowsFor(c)) {
                const Rule* rule = &group->rules()[row];
                firings_.push_back({c, rule});
                settled = rule->holds.isAlways();
                if (settled) break;
            }
            if (settled) break;
        }
        // The default letters end with a row that always holds for every byte.
        if (!settled) throw std::logic_error("a letter without a rule that always holds");
        letter.count = firings_.size() - letter.first;
    }
    for (std::size_t firing = 0; firing < firings_.size(); ++firing) {
        Node& leaf = nodes_.emplace_back();
        leaf.firing = firing;
        if (make) leaf.made = make(firings_[firing]);
        leaves_.push_back(&leaf);
    }
    // Every condition as a tree, once, and every letter with conditions as a graph.
    std::map<const Rule*, ConditionTree> trees;
    for (const Firing& firing : firings_)
        if (!trees.contains(firing.rule)) trees.emplace(firing.rule, treeOf(firing.rule->holds));
    Memo memo;
    for (int b = 0; b < 256; ++b) {
        // Where the letter's conditions read what they read in whole windows.
        const Letter& letter = letters_[static_cast<std::size_t>(b)];
        WindowReach& reach = reach_[static_cast<std::size_t>(b)];
        for (std::size_t i = letter.first; i < letter.first + letter.count; ++i)
            for (unsigned kind = 0; kind < 32; ++kind)
                if (trees.at(firings_[i].rule).windows >> kind & 1) {
                    const WindowReach of = wholeReach(static_cast<WindowKind>(kind));
                    reach.from = std::max(reach.from, of.from);
                    reach.margin = std::max(reach.margin, of.margin);
                }
    }
    for (int b = 0; b < 256; ++b) {
        const Letter& letter = letters_[static_cast<std::size_t>(b)];
        const Node* root = letter.count == 1
                               ? leaves_[letter.first]
                               : Builder(*this, static_cast<unsigned char>(b), trees, memo).root();
        roots_[static_cast<std::size_t>(b)] = root;
        if (root->classOf == nullptr) settledMade_[static_cast<std::size_t>(b)] = root->made;
    }
}

std::size_t ChainIndex::firingByRules(const Windows& w) const {
    const Letter& letter = letters_[w.cur];
    for (std::size_t i = letter.first; i < letter.first + letter.count; ++i)
        if (firings_[i].rule->holds(w)) return i;
    return letter.first + letter.count - 1;  // the last always holds
}

const ChainIndex& chainIndex() {
    static const ChainIndex index;
    return index;
}

}  // namespace mowa
