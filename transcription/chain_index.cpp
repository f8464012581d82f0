// The chain index's decision graphs, built from the rule rows' conditions: for each letter, the bytes at
// each offset are parted into classes by the sets its tests name, and a node is made for every state of
// knowledge (the rule reached, the classes known) in which a rule's condition still depends on a byte.

#include "transcription/chain_index.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

// The offsets from the position that whole windows reach, as slots 0, 1, ...
constexpr int firstOffset = [] {
    int first = 0;
    for (const WindowShape& shape : windowShapes) first = shape.offset < first ? shape.offset : first;
    return first;
}();
constexpr int lastOffset = [] {
    int last = 0;
    for (const WindowShape& shape : windowShapes) {
        const int end = shape.offset + shape.width - 1;
        last = end > last ? end : last;
    }
    return last;
}();
constexpr std::size_t slots = lastOffset - firstOffset + 1;

constexpr std::size_t slotOf(int offset) {
    return static_cast<std::size_t>(offset - firstOffset);
}

// What a test asks of whole windows: every byte it reads passes. It reads bytesRead() bytes, the i-th
// at slotRead(i); byte b passes there when passes(i, b).
struct WholeTest {
    const Condition::Node& test;

    std::size_t bytesRead() const {
        if (test.op == Condition::Op::oneOf) return 1;
        return std::min<std::size_t>(shapeOf(test.window).width, test.pattern.size);
    }
    std::size_t slotRead(std::size_t i) const {
        return slotOf(shapeOf(test.window).offset + static_cast<int>(i));
    }
    bool passes(std::size_t i, unsigned char b) const {
        return test.op == Condition::Op::oneOf ? test.letters.contains(b) : b == test.pattern.bytes[i];
    }
    LetterSet passing(std::size_t i) const {
        if (test.op == Condition::Op::oneOf) return test.letters;
        LetterSet one;
        one.add(test.pattern.bytes[i]);
        return one;
    }
};

constexpr bool isTest(const Condition::Node& node) {
    return node.op == Condition::Op::oneOf || node.op == Condition::Op::prefix;
}

// The classes of one slot: the class of every byte value, and a byte of every class.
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

// What is known of the bytes around a position: for every slot, the class of its byte, or unknown.
constexpr int unknown = -1;
using Known = std::array<int, slots>;

enum class Truth { no, yes, depends };
struct Evaluation {
    Truth truth;
    std::size_t slot = 0;  // for depends: a slot whose class would tell more
};

}  // namespace

// Makes the graph of one letter with conditions.
class ChainIndex::Builder {
public:
    Builder(ChainIndex& index, unsigned char letter) : index_(index), letter_(letter) {
        const Letter& l = index.letters_[letter];
        rules_ = std::span<const Firing>(index.firings_).subspan(l.first, l.count);
        leaves_ = std::span<Node* const>(index.leaves_).subspan(l.first, l.count);
        if (rules_.size() > 63) throw std::logic_error("a letter with too many rules");
        // The sets the letter's rules test at every slot, and the slots each rule tests.
        std::array<std::vector<LetterSet>, slots> tested;
        testedFrom_.assign(rules_.size() + 1, 0);
        for (std::size_t i = rules_.size(); i-- > 0;) {
            const Condition& condition = rules_[i].rule->condition;
            testedFrom_[i] = testedFrom_[i + 1];
            for (std::size_t at = 0; at < condition.size(); ++at) {
                if (!isTest(condition[at])) continue;
                const WholeTest test{condition[at]};
                for (std::size_t k = 0; k < test.bytesRead(); ++k) {
                    const LetterSet letters = test.passing(k);
                    testedFrom_[i] |= std::uint32_t{1} << test.slotRead(k);
                    std::vector<LetterSet>& sets = tested[test.slotRead(k)];
                    if (std::find(sets.begin(), sets.end(), letters) == sets.end()) sets.push_back(letters);
                }
            }
        }
        for (std::size_t slot = 0; slot < slots; ++slot) classes_[slot] = classesOf(tested[slot]);
    }

    const Node* root() {
        Known known;
        known.fill(unknown);
        known[slotOf(0)] = classes_[slotOf(0)].classOf[letter_];  // the letter itself is known
        return decide(0, known);
    }

private:
    // The node that decides among the letter's rules from the i-th on, the ones before it failing, given
    // what is known. Made once for every such state of knowledge.
    const Node* decide(std::size_t i, const Known& known) {
        Known relevant = known;
        for (std::size_t slot = 0; slot < slots; ++slot)
            if (!(testedFrom_[i] >> slot & 1)) relevant[slot] = unknown;
        // The rule and the classes known, seven bits each.
        std::uint64_t key = std::uint64_t{i} << (7 * slots);
        for (std::size_t slot = 0; slot < slots; ++slot)
            key |= static_cast<std::uint64_t>(relevant[slot] + 1) << (7 * slot);
        if (const auto made = decided_.find(key); made != decided_.end()) return made->second;

        const Node* result;
        const Evaluation e = evaluate(rules_[i].rule->condition, 0, relevant);
        if (e.truth == Truth::yes) {
            result = leaves_[i];
        } else if (e.truth == Truth::no) {
            result = decide(i + 1, relevant);
        } else {
            // The rule's condition depends on a byte not yet looked at: look at it.
            std::array<const Node*, Classes::most> next;
            const std::size_t count = classes_[e.slot].count;
            bool allSame = true;
            for (std::size_t cls = 0; cls < count; ++cls) {
                Known more = relevant;
                more[e.slot] = static_cast<int>(cls);
                next[cls] = decide(i, more);
                allSame = allSame && next[cls] == next[0];
            }
            result = allSame ? next[0] : branch(e.slot, {next.data(), count});
        }
        decided_.emplace(key, result);
        return result;
    }

    // Whether the condition (from its node `at`) holds for every byte the knowledge allows, for none,
    // or depends on a byte not yet known: the first such byte in the order the condition reads them.
    Evaluation evaluate(const Condition& condition, std::size_t at, const Known& known) const {
        using Op = Condition::Op;
        const Condition::Node& node = condition[at];
        switch (node.op) {
            case Op::always:
                return {Truth::yes};
            case Op::oneOf:
            case Op::prefix: {
                const WholeTest test{node};
                Evaluation result{Truth::yes};
                for (std::size_t k = 0; k < test.bytesRead(); ++k) {
                    const std::size_t slot = test.slotRead(k);
                    if (known[slot] == unknown) {
                        if (result.truth == Truth::yes) result = {Truth::depends, slot};
                    } else if (!test.passes(k, classes_[slot].representative[known[slot]])) {
                        return {Truth::no};
                    }
                }
                return result;
            }
            case Op::all:
            case Op::any: {
                const Truth decisive = node.op == Op::all ? Truth::no : Truth::yes;
                Evaluation result{node.op == Op::all ? Truth::yes : Truth::no};
                for (std::size_t part = at + 1; part < node.end; part = condition[part].end) {
                    const Evaluation e = evaluate(condition, part, known);
                    if (e.truth == decisive) return e;
                    if (e.truth == Truth::depends && result.truth != Truth::depends) result = e;
                }
                return result;
            }
            case Op::negation: {
                Evaluation e = evaluate(condition, at + 1, known);
                if (e.truth != Truth::depends) e.truth = e.truth == Truth::yes ? Truth::no : Truth::yes;
                return e;
            }
        }
        return {Truth::no};
    }

    // A node looking at the byte of a slot.
    const Node* branch(std::size_t slot, std::span<const Node* const> next) {
        if (classMaps_[slot] == nullptr)
            classMaps_[slot] = index_.classMaps_.emplace_back(classes_[slot].classOf).data();
        Node& n = index_.nodes_.emplace_back();
        n.classOf = classMaps_[slot];
        n.offset = static_cast<int>(slot) + firstOffset;
        n.next = index_.nextNodes_.emplace_back(next.begin(), next.end()).data();
        return &n;
    }

    ChainIndex& index_;
    unsigned char letter_;
    std::span<const Firing> rules_;
    std::span<Node* const> leaves_;  // of the letter's rules
    std::array<Classes, slots> classes_{};
    std::array<const std::uint8_t*, slots> classMaps_{};
    std::vector<std::uint32_t> testedFrom_;  // the slots the rules from the i-th on test, as bits
    std::unordered_map<std::uint64_t, const Node*> decided_;
};

ChainIndex::ChainIndex(std::span<const RuleGroup* const> chain) {
    // Every letter's rules in chain order, up to the first that always holds.
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        Letter& letter = letters_[c];
        letter.first = firings_.size();
        bool settled = false;
        for (const RuleGroup* group : chain) {
            for (const Rule& rule : group->rules()) {
                if (!rule.cur.contains(c)) continue;
                firings_.push_back({c, &rule});
                settled = rule.condition.isAlways();
                if (settled) break;
            }
            if (settled) break;
        }
        if (!settled) throw std::logic_error("a letter without a rule that always holds");
        letter.count = firings_.size() - letter.first;
    }
    for (std::size_t firing = 0; firing < firings_.size(); ++firing) {
        Node& leaf = nodes_.emplace_back();
        leaf.firing = firing;
        leaves_.push_back(&leaf);
    }
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const Letter& letter = letters_[c];
        // Where the windows the letter's conditions read are whole.
        WholeReach& reach = reach_[c];
        for (std::size_t i = letter.first; i < letter.first + letter.count; ++i) {
            const Condition& condition = firings_[i].rule->condition;
            for (std::size_t at = 0; at < condition.size(); ++at) {
                if (!isTest(condition[at])) continue;
                const WholeReach of = wholeReach(condition[at].window);
                reach.from = std::max(reach.from, of.from);
                reach.margin = std::max(reach.margin, of.margin);
            }
        }
        roots_[c] = letter.count == 1 ? leaves_[letter.first] : Builder(*this, c).root();
    }
}

std::size_t ChainIndex::firingByRules(const Windows& w) const {
    const Letter& letter = letters_[w.byte(WindowKind::cur)];
    for (std::size_t i = letter.first; i < letter.first + letter.count; ++i)
        if (holds(firings_[i].rule->condition, w)) return i;
    return letter.first + letter.count - 1;  // the last always holds
}

const ChainIndex& chainIndex() {
    static const ChainIndex index(ruleChain);
    return index;
}

}  // namespace mowa
