#include "tests/small_dictionary.h"

#include <map>
#include <memory>

namespace mowa::testing {
namespace {

// The lemma coded against the word: cut nothing from the front ('A'), cut from the back what the two
// do not share ('A' plus the count), append the rest of the lemma.
std::string sequenceOf(const DictionaryEntry& entry) {
    std::size_t shared = 0;
    while (shared < entry.word.size() && shared < entry.lemma.size() &&
           entry.word[shared] == entry.lemma[shared])
        ++shared;
    std::string sequence = entry.word + ";";
    sequence += 'A';
    sequence += static_cast<char>('A' + (entry.word.size() - shared));
    sequence += entry.lemma.substr(shared) + ";" + entry.tag;
    return sequence;
}

struct Node {
    std::map<unsigned char, std::unique_ptr<Node>> children;
    std::map<unsigned char, bool> finals;  // labels whose arc ends a sequence
    std::size_t sequences = 0;             // sequences below, for numbered nodes
    std::size_t offset = 0;
};

void add(Node& node, std::string_view sequence) {
    ++node.sequences;
    const auto label = static_cast<unsigned char>(sequence.front());
    if (sequence.size() == 1) {
        node.finals[label] = true;
        node.children.try_emplace(label);  // an arc, perhaps without a node behind it
        return;
    }
    auto& child = node.children[label];
    if (!child) child = std::make_unique<Node>();
    add(*child, sequence.substr(1));
}

// Offsets are written in three bytes whatever their value, so that a node's size is known before the
// offsets are: seven bits a byte, the top bit set on the first two.
void putOffset(std::size_t value, std::string& out) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    out.push_back(static_cast<char>(((value >> 7) & 0x7F) | 0x80));
    out.push_back(static_cast<char>((value >> 14) & 0x7F));
}

class Writer {
public:
    Writer(std::string_view indexed, bool numbered) : indexed_(indexed), numbered_(numbered) {}

    // Lays out `node` and the nodes below it, first child first, from `offset`; gives the offset after.
    std::size_t layOut(Node& node, std::size_t offset) const {
        node.offset = offset;
        offset += nodeSize(node);
        for (auto& [label, child] : node.children)
            if (child) offset = layOut(*child, offset);
        return offset;
    }

    void write(const Node& node, std::string& out) const {
        if (numbered_) putNumber(node.sequences, out);
        bool first = true;
        std::size_t left = node.children.size();
        for (const auto& [label, child] : node.children) {
            const bool next = child && first;  // the first child's node comes right after this node
            unsigned char flags = 0;
            if (next) flags |= 0x80;
            if (--left == 0) flags |= 0x40;
            if (node.finals.count(label)) flags |= 0x20;
            const std::size_t index = indexed_.find(static_cast<char>(label));
            if (index != std::string_view::npos) flags |= static_cast<unsigned char>(index + 1);
            out.push_back(static_cast<char>(flags));
            if (index == std::string_view::npos) out.push_back(static_cast<char>(label));
            if (!next) {
                if (child)
                    putOffset(child->offset, out);
                else
                    out.push_back('\0');  // no node: the sequences through this arc end with it
            }
            if (child) first = false;
        }
        for (const auto& [label, child] : node.children)
            if (child) write(*child, out);
    }

    // A number in as few bytes as it takes: seven bits a byte, least significant first, the top bit set
    // on all bytes but the last.
    static void putNumber(std::size_t value, std::string& out) {
        do {
            const auto low = static_cast<unsigned char>(value & 0x7F);
            value >>= 7;
            out.push_back(static_cast<char>(value != 0 ? low | 0x80 : low));
        } while (value != 0);
    }

private:
    std::size_t nodeSize(const Node& node) const {
        std::string bytes;
        if (numbered_) putNumber(node.sequences, bytes);
        bool first = true;
        std::size_t size = bytes.size();
        for (const auto& [label, child] : node.children) {
            size += 1;
            if (indexed_.find(static_cast<char>(label)) == std::string_view::npos) size += 1;
            if (!(child && first)) size += child ? 3 : 1;
            if (child) first = false;
        }
        return size;
    }

    std::string_view indexed_;
    bool numbered_;
};

}  // namespace

std::string buildDictionary(const std::vector<DictionaryEntry>& entries, std::string_view indexedLabels,
                            bool numbered) {
    Node root;
    for (const DictionaryEntry& entry : entries) add(root, sequenceOf(entry));

    std::string out = "\\fsa";
    out.push_back(static_cast<char>(0xC6));
    const unsigned flags = 0x1 | 0x2 | 0x4 | (numbered ? 0x100 : 0);
    out.push_back(static_cast<char>(flags >> 8));
    out.push_back(static_cast<char>(flags & 0xFF));
    out.push_back(static_cast<char>(indexedLabels.size() + 1));  // entry 0 is never used
    out.push_back('\0');
    out += indexedLabels;

    // The empty node at offset 0: one arc, to the root.
    std::string automaton;
    if (numbered) Writer::putNumber(root.sequences, automaton);
    automaton.push_back(static_cast<char>(0x40));
    automaton.push_back('^');
    const std::size_t rootOffset = automaton.size() + 3;
    putOffset(rootOffset, automaton);

    Writer writer(indexedLabels, numbered);
    writer.layOut(root, rootOffset);
    std::string nodes;
    writer.write(root, nodes);
    return out + automaton + nodes;
}

const std::vector<DictionaryEntry>& smallDictionaryEntries() {
    static const std::vector<DictionaryEntry> entries = {
        {"kot", "kot", "subst:sg:nom:m2"},
        {"kota", "kot", "subst:sg:gen:m2+subst:sg:acc:m2"},
        {"kotami", "kot", "subst:pl:inst:m2"},
        {"koty", "kot", "subst:pl:nom.acc.voc:m2"},
        {"do", "do", "prep:gen"},
        {"dwie", "dwa", "num:pl:nom.acc.voc:f:congr"},
        {"zł", "złoty", "brev:npun"},
        {"złote", "złoty", "adj:pl:nom.acc.voc:m2.m3.f.n1.n2.p2.p3:pos|adj:sg:nom.acc.voc:n1.n2:pos"},
        {"Polska", "Polska", "subst:sg:nom:f"},
        {"polnej", "polny", "adj:sg:gen.dat.loc:f:pos"},
    };
    return entries;
}

}  // namespace mowa::testing
