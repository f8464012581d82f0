#include "normalize/morphology.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "normalize/cp1250.h"
#include "text/char_maps.h"

namespace mowa {

// ---- Tags ------------------------------------------------------------------------------------------
// A tag is the class, then fields joined by ':', each field one value or several joined by '.'
// ("adj:sg:nom.voc:m1.m2.m3:pos"). A value is known by its name wherever it stands; names not listed
// here (aspect, person, "wok", "pun", ...) say nothing the readings keep.

namespace {

struct ClassName {
    std::string_view name;
    WordClass wordClass;
};

constexpr ClassName classNames[] = {
    {"subst", WordClass::noun},        {"depr", WordClass::noun},        {"ger", WordClass::noun},
    {"adj", WordClass::adjective},     {"adja", WordClass::adjective},   {"adjc", WordClass::adjective},
    {"adjp", WordClass::adjective},    {"pact", WordClass::adjective},   {"ppas", WordClass::adjective},
    {"num", WordClass::numeral},       {"prep", WordClass::preposition}, {"verb", WordClass::verb},
    {"fin", WordClass::verb},          {"praet", WordClass::verb},       {"impt", WordClass::verb},
    {"inf", WordClass::verb},          {"imps", WordClass::verb},        {"bedzie", WordClass::verb},
    {"pot", WordClass::verb},          {"winien", WordClass::verb},      {"pcon", WordClass::verb},
    {"pant", WordClass::verb},         {"pred", WordClass::verb},        {"adv", WordClass::adverb},
    {"brev", WordClass::abbreviation}, {"ppron12", WordClass::pronoun},  {"ppron3", WordClass::pronoun},
    {"siebie", WordClass::pronoun},
};

constexpr std::string_view caseNames[] = {"nom", "gen", "dat", "acc", "inst", "loc", "voc"};  // Case order

struct GenderName {
    std::string_view name;
    Gender gender;
    bool pluralOnly;
    bool collective;
};

// n1 is the neuter that counts with collective numerals ("dwoje dzieci"), n2 the one that does not
// ("dwa okna"); p1 and p2 count so too ("dwoje państwa", "dwoje drzwi"), p3 does not ("dwie pary spodni").
constexpr GenderName genderNames[] = {
    {"m1", Gender::m1, false, false}, {"m2", Gender::m2, false, false}, {"m3", Gender::m3, false, false},
    {"f", Gender::f, false, false},   {"n1", Gender::n, false, true},   {"n2", Gender::n, false, false},
    {"n", Gender::n, false, false},   {"p1", Gender::m1, true, true},   {"p2", Gender::n, true, true},
    {"p3", Gender::n, true, false},
};

struct DegreeName {
    std::string_view name;
    Degree degree;
};

constexpr DegreeName degreeNames[] = {
    {"pos", Degree::positive}, {"com", Degree::comparative}, {"sup", Degree::superlative}};

// A numeral that agrees with its noun's case.
constexpr std::string_view congruentName = "congr";

// The tables above as one list of what each value says, found by a number made of the value's bytes
// (every name is at most eight bytes): one look-up decodes a few dozen values, so no name is compared
// byte by byte.
constexpr std::uint64_t nameKey(std::string_view name) {
    if (name.size() > 8) return ~std::uint64_t{0};  // no name of the tables
    std::uint64_t key = 0;
    for (char c : name) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

struct ValueMeaning {
    std::uint64_t key = 0;
    std::uint8_t numbers = 0, cases = 0, genders = 0;
    Degree degree = Degree::none;
    bool pluralOnly = false, collectiveGender = false, otherGender = false, congruent = false;
};

constexpr auto valueMeanings = [] {
    std::array<ValueMeaning, 2 + std::size(caseNames) + std::size(genderNames) + std::size(degreeNames) + 1>
        all{};
    std::size_t n = 0;
    all[n].key = nameKey("sg"), all[n++].numbers = singular;
    all[n].key = nameKey("pl"), all[n++].numbers = plural;
    for (std::size_t i = 0; i < std::size(caseNames); ++i)
        all[n].key = nameKey(caseNames[i]), all[n++].cases = bit(static_cast<Case>(i));
    for (const GenderName& g : genderNames) {
        all[n].key = nameKey(g.name), all[n].genders = bit(g.gender), all[n].pluralOnly = g.pluralOnly;
        (g.collective ? all[n].collectiveGender : all[n].otherGender) = true;
        ++n;
    }
    for (const DegreeName& d : degreeNames) all[n].key = nameKey(d.name), all[n++].degree = d.degree;
    all[n].key = nameKey(congruentName), all[n++].congruent = true;
    for (const ValueMeaning& v : all)
        if (v.key == 0 || v.key == ~std::uint64_t{0})
            throw "a value name that is empty or longer than eight bytes";
    return all;
}();

struct ClassKey {
    std::uint64_t key;
    WordClass wordClass;
};

constexpr auto classKeys = [] {
    std::array<ClassKey, std::size(classNames)> all{};
    for (std::size_t i = 0; i < std::size(classNames); ++i) {
        all[i] = {nameKey(classNames[i].name), classNames[i].wordClass};
        if (classNames[i].name.size() > 8) throw "a class name longer than eight bytes";
    }
    return all;
}();

// Where each row of a table of keys lies: 64 slots indexed by the top six bits of key * multiplier, with
// a multiplier found while compiling that gives every row a slot of its own. A name not in the table
// lands on an empty slot or on one whose key differs.
struct Slots {
    std::uint64_t multiplier = 0;
    std::array<std::uint8_t, 64> row{};  // index + 1 into the table; 0: none
    constexpr unsigned of(std::uint64_t key) const { return static_cast<unsigned>((key * multiplier) >> 58); }
};

template <class Table>
constexpr Slots slotsFor(const Table& table) {
    // Candidates from the splitmix64 sequence, whose multipliers differ in every bit.
    for (std::uint64_t state = 0;;) {
        std::uint64_t multiplier = (state += 0x9E3779B97F4A7C15u);
        multiplier = (multiplier ^ (multiplier >> 30)) * 0xBF58476D1CE4E5B9u;
        multiplier = ((multiplier ^ (multiplier >> 27)) * 0x94D049BB133111EBu) | 1;
        Slots slots;
        slots.multiplier = multiplier;
        bool clash = false;
        for (std::size_t i = 0; i < table.size() && !clash; ++i) {
            std::uint8_t& slot = slots.row[slots.of(table[i].key)];
            clash = slot != 0;
            slot = static_cast<std::uint8_t>(i + 1);
        }
        if (!clash) return slots;
    }
}

constexpr Slots valueSlots = slotsFor(valueMeanings);
constexpr Slots classSlots = slotsFor(classKeys);

// The row of `table` whose name is `name`, or none.
template <class Table>
const typename Table::value_type* rowOf(const Table& table, const Slots& slots, std::string_view name) {
    const std::uint64_t key = nameKey(name);
    const std::uint8_t slot = slots.row[slots.of(key)];
    if (slot == 0 || table[slot - 1].key != key) return nullptr;
    return &table[slot - 1];
}

}  // namespace

WordReading decodeTag(std::string_view tag) {
    WordReading reading;
    reading.tag = tag;
    // The class, up to the first ':'; then the values, each ended by ':', '.' or the end.
    std::size_t at = 0;
    while (at < tag.size() && tag[at] != ':') ++at;
    if (const ClassKey* c = rowOf(classKeys, classSlots, tag.substr(0, at))) reading.wordClass = c->wordClass;
    bool collectiveGender = false, otherGender = false, congruent = false;
    while (at < tag.size()) {
        const std::size_t start = ++at;
        while (at < tag.size() && tag[at] != ':' && tag[at] != '.') ++at;
        const ValueMeaning* v = rowOf(valueMeanings, valueSlots, tag.substr(start, at - start));
        if (v == nullptr) continue;
        reading.numbers |= v->numbers;
        reading.cases |= v->cases;
        reading.genders |= v->genders;
        if (v->degree != Degree::none) reading.degree = v->degree;
        reading.pluralOnly |= v->pluralOnly;
        collectiveGender |= v->collectiveGender;
        otherGender |= v->otherGender;
        congruent |= v->congruent;
    }
    // A noun has one gender of its own, and a collective numeral ("dwoje") lists only the genders it
    // counts; an adjective or a pronoun lists every gender it agrees with, which says nothing of either.
    if (reading.wordClass == WordClass::noun || reading.wordClass == WordClass::numeral)
        reading.collective = collectiveGender && !otherGender;
    if (reading.wordClass != WordClass::noun) reading.pluralOnly = false;
    reading.congruent = reading.wordClass == WordClass::numeral && congruent;
    return reading;
}

// ---- The automaton ---------------------------------------------------------------------------------
// After a header ("\fsa", the version byte 0xC6, two bytes of flags, the count and bytes of a label
// table), the file is a row of nodes, each a list of arcs. An arc is a flags byte, then the label when
// the flags byte does not index it in the table, then the target node's offset as a variable-length
// number (seven bits a byte, least significant first, the top bit set on all bytes but the last) unless
// the target is the node that follows this node's last arc. Offset 0 is the empty node before the root,
// and as a target it means "no node": the arc ends every sequence through it.
// Every read below is checked against the mapping and every walk is bounded, so a damaged or hostile
// file gives fewer readings, never a read outside the file or a walk without end.

namespace {

constexpr unsigned char fsaVersion = 0xC6;
constexpr unsigned char targetNextBit = 0x80;   // the target is the node after this node's last arc
constexpr unsigned char lastArcBit = 0x40;      // the node's last arc
constexpr unsigned char finalArcBit = 0x20;     // a sequence ends with this arc's label
constexpr unsigned char labelIndexMask = 0x1F;  // an index into the label table; 0: the label follows

// The flags the format knows: flexible, stop bit, next bit, tails, numbers, separators.
constexpr unsigned knownFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x100 | 0x200;
constexpr unsigned numbersFlag = 0x100;

constexpr std::size_t noArc = static_cast<std::size_t>(-1);

// The longest sequence followed after a word (its lemma and tag), and the longest word looked up.
constexpr std::size_t maxTail = 256;
constexpr std::size_t maxWordUtf8 = 192;
// Arcs one look-up may read: a word of real text takes about a hundred, nine hundred at the most,
// so only a damaged file reaches it.
constexpr long stepBudget = 1 << 16;

// One arc, its bytes read once.
struct Arc {
    std::size_t end = 0;     // where the next arc of its node starts
    std::size_t target = 0;  // the node it leads to, when written out (not the "next node" bit)
    int label = -1;          // -1: an index into the label table where the table has no label
    unsigned char flags = 0;

    bool last() const { return (flags & lastArcBit) != 0; }
    bool final() const { return (flags & finalArcBit) != 0; }
};

// Reads one automaton. Every read is checked against the bytes and counted against the look-up's
// budget; a read that fails says so, and the look-up ends with what it found.
class Walk {
public:
    Walk(const unsigned char* arcs, std::size_t size, const std::int16_t* labels, bool numbered)
        : arcs_(arcs), size_(size), labels_(labels), numbered_(numbered) {}

    // The first arc of `node`, or noArc.
    std::size_t firstArc(std::size_t node) const {
        std::size_t at = node;
        if (numbered_) {
            std::size_t count = 0;
            if (!readNumber(at, count)) return noArc;
        }
        return at < size_ ? at : noArc;
    }

    // Reads the arc at `at`; false when its bytes run past the end or the budget is spent. The target's
    // offset is read only when asked for: most arcs read are passed over.
    bool read(std::size_t at, Arc& arc, bool withTarget = true) {
        if (at >= size_ || --budget_ < 0) return false;
        arc.flags = arcs_[at++];
        const unsigned index = arc.flags & labelIndexMask;
        if (index != 0) {
            arc.label = labels_[index];
        } else {
            if (at >= size_) return false;
            arc.label = arcs_[at++];
        }
        arc.target = 0;
        if ((arc.flags & targetNextBit) == 0) {
            if (!withTarget) return skipNumber(at, arc.end);
            if (!readNumber(at, arc.target) || arc.target >= size_) return false;
        }
        arc.end = at;
        return true;
    }

    // The node `arc` leads to; 0 when the sequences through it end with it; noArc when it cannot be read.
    std::size_t target(const Arc& arc) {
        if ((arc.flags & targetNextBit) == 0) return arc.target;
        // The node right after the last arc of this one's node.
        Arc after = arc;
        while (!after.last())
            if (!read(after.end, after, false)) return noArc;
        return after.end < size_ ? after.end : noArc;
    }

    // Reads the arc of `node` labelled `byte` into `arc`; false when there is none.
    bool findArc(std::size_t node, unsigned char byte, Arc& arc) {
        for (std::size_t at = firstArc(node); at != noArc && read(at, arc, false); at = arc.end) {
            if (arc.label == byte) return read(at, arc);
            if (arc.last()) return false;
        }
        return false;
    }

private:
    // Sets `end` past the number at `at`; false when it runs past the end.
    bool skipNumber(std::size_t at, std::size_t& end) const {
        for (const std::size_t last = std::min(size_, at + 5); at < last;)
            if ((arcs_[at++] & 0x80) == 0) {
                end = at;
                return true;
            }
        return false;
    }
    // Reads the number at `at` into `value` and moves `at` past it; false when it runs past the end.
    bool readNumber(std::size_t& at, std::size_t& value) const {
        value = 0;
        for (unsigned shift = 0; shift < 35 && at < size_; shift += 7) {
            const unsigned char byte = arcs_[at++];
            value |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }

    const unsigned char* arcs_;
    std::size_t size_;
    const std::int16_t* labels_;
    bool numbered_;
    long budget_ = stepBudget;
};

// The lemma a sequence's coded part gives for `word`: two letters say how many bytes to cut from the
// word's front and back ('A' for none; '@', which wraps to 255, for the whole word), the rest is
// appended. Written into `out`; gives its length, or -1 when the code does not fit the word.
int decodeLemma(std::string_view word, std::string_view code, char* out, std::size_t room) {
    if (code.size() < 2) return -1;
    std::size_t front = static_cast<unsigned char>(code[0] - 'A');
    std::size_t back = static_cast<unsigned char>(code[1] - 'A');
    if (front == 255 || back == 255) front = word.size(), back = 0;
    if (front + back > word.size()) return -1;
    const std::string_view kept = word.substr(front, word.size() - front - back);
    const std::string_view added = code.substr(2);
    if (kept.size() + added.size() > room) return -1;
    std::memcpy(out, kept.data(), kept.size());
    std::memcpy(out + kept.size(), added.data(), added.size());
    return static_cast<int>(kept.size() + added.size());
}

}  // namespace

int Morphology::analyseUtf8(std::string_view word, Visitor visitor) const {
    Walk walk(arcs_, arcsSize_, labels_, nodesNumbered_);
    std::size_t node = root_;
    Arc arc;
    // The word, then the separator; the root's arcs are known by their labels.
    for (std::size_t i = 0; i <= word.size(); ++i) {
        const unsigned char byte = i < word.size() ? static_cast<unsigned char>(word[i]) : separator_;
        const bool found = i == 0 ? walk.read(rootArcs_[byte], arc) : walk.findArc(node, byte, arc);
        if (!found) return 0;
        node = walk.target(arc);
        if (node == noArc || node == 0) return 0;
    }

    // Every sequence after "word;", depth first: stack[d] is the next arc to take at depth d.
    std::size_t stack[maxTail];
    char tail[maxTail];
    char lemma[maxWordUtf8 + maxTail];
    std::size_t depth = 0;
    stack[depth++] = walk.firstArc(node);
    // "LLlemma-end;tag": where the tail's first separator after the two letters (which may be any byte)
    // lies, kept as the tail grows and shrinks.
    std::size_t separatorAt = maxTail;
    int readings = 0;
    while (depth > 0) {
        const std::size_t at = stack[depth - 1];
        if (at == noArc) {
            --depth;
            continue;
        }
        if (!walk.read(at, arc) || arc.label < 0) return readings;
        stack[depth - 1] = arc.last() ? noArc : arc.end;
        const std::size_t length = depth;
        tail[length - 1] = static_cast<char>(arc.label);
        if (separatorAt >= length - 1)
            separatorAt = length - 1 >= 2 && arc.label == separator_ ? length - 1 : maxTail;
        const std::size_t next = walk.target(arc);
        if (next == noArc) return readings;
        if (next != 0) {
            if (depth == maxTail) return readings;
            stack[depth++] = walk.firstArc(next);
        }
        if (!arc.final()) continue;

        const std::string_view sequence(tail, length);
        const std::string_view code = sequence.substr(0, separatorAt);
        const std::string_view tag =
            separatorAt < length ? sequence.substr(separatorAt + 1) : std::string_view();
        const int lemmaSize = decodeLemma(word, code, lemma, sizeof lemma);
        if (lemmaSize < 0) continue;
        const std::string_view lemmaText(lemma, static_cast<std::size_t>(lemmaSize));
        readings += forEachTagReading(
            tag, [&](const WordReading& reading) { visitor.call(visitor.target, reading, lemmaText); });
    }
    return readings;
}

namespace {

// `word` in UTF-8, lower-cased first when asked; gives its length, or -1 when a byte has no character,
// is the dictionary's separator, or the word does not fit.
int toUtf8(std::string_view word, bool lowerCase, unsigned char separator, char (&out)[maxWordUtf8]) {
    std::size_t size = 0;
    for (char c : word) {
        auto byte = static_cast<unsigned char>(c);
        if (lowerCase) byte = toLowerPolish(byte);
        if (byte == separator) return -1;
        const char32_t character = byte < 0x80 ? byte : cp1250::upperHalf[byte - 0x80];
        if (character == 0 && byte != 0) return -1;
        if (character < 0x80) {
            if (size + 1 > maxWordUtf8) return -1;
            out[size++] = static_cast<char>(character);
        } else if (character < 0x800) {
            if (size + 2 > maxWordUtf8) return -1;
            out[size++] = static_cast<char>(0xC0 | (character >> 6));
            out[size++] = static_cast<char>(0x80 | (character & 0x3F));
        } else {
            if (size + 3 > maxWordUtf8) return -1;
            out[size++] = static_cast<char>(0xE0 | (character >> 12));
            out[size++] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            out[size++] = static_cast<char>(0x80 | (character & 0x3F));
        }
    }
    return static_cast<int>(size);
}

}  // namespace

int Morphology::analyseWith(std::string_view cp1250Word, Visitor visitor) const {
    if (cp1250Word.empty() || arcs_ == nullptr) return 0;
    char utf8[maxWordUtf8];
    int size = toUtf8(cp1250Word, false, separator_, utf8);
    if (size > 0) {
        const int found = analyseUtf8({utf8, static_cast<std::size_t>(size)}, visitor);
        if (found > 0) return found;
    }
    bool hasCapital = false;
    for (char c : cp1250Word)
        hasCapital |= toLowerPolish(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c);
    if (!hasCapital) return 0;
    size = toUtf8(cp1250Word, true, separator_, utf8);
    if (size <= 0) return 0;
    return analyseUtf8({utf8, static_cast<std::size_t>(size)}, visitor);
}

// ---- Opening ---------------------------------------------------------------------------------------

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A value from the metadata file as an error message shows it: at most 40 bytes, control bytes as '?'.
std::string printable(std::string_view value) {
    std::string shown(value.substr(0, 40));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The metadata file's text into `text`; gives an empty string or why it cannot be read.
std::string readInfoFile(const std::filesystem::path& infoFile, std::string& text) {
    std::ifstream file(infoFile, std::ios::binary);
    if (!file) return std::strerror(errno);
    constexpr std::size_t maxInfo = 1 << 16;
    text.resize(maxInfo + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) return "cannot be read";
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > maxInfo) return "longer than a dictionary's metadata file can be";
    return {};
}

// Reads the metadata ("key=value" lines, '#' comments): the separator byte, and that the words are UTF-8
// and the lemmas coded as this reader decodes them. Gives an empty string or what is wrong.
std::string readInfo(std::string_view text, unsigned char& separator) {
    std::string_view encoder, encoding, separatorText;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "fsa.dict.encoder") encoder = value;
        if (key == "fsa.dict.encoding") encoding = value;
        if (key == "fsa.dict.separator") separatorText = value;
    }
    if (!equalsIgnoringCase(encoder, "PREFIX"))
        return "lemmas coded as '" + printable(encoder) + "', not PREFIX";
    if (!equalsIgnoringCase(encoding, "UTF-8")) return "words in '" + printable(encoding) + "', not UTF-8";
    if (separatorText.size() != 1 || static_cast<unsigned char>(separatorText[0]) >= 0x80 ||
        static_cast<unsigned char>(separatorText[0]) < 0x20)
        return "the separator '" + printable(separatorText) + "' is not one printable ASCII character";
    separator = static_cast<unsigned char>(separatorText[0]);
    return {};
}

}  // namespace

std::string Morphology::readAutomaton(const unsigned char* bytes, std::size_t size) {
    constexpr std::size_t headerSize = 8;  // "\fsa", version, two bytes of flags, label count
    if (size < headerSize) return "too short to be a dictionary";
    if (std::memcmp(bytes, "\\fsa", 4) != 0) return "not a dictionary automaton (no \\fsa header)";
    if (bytes[4] != fsaVersion) return "automaton format " + std::to_string(bytes[4]) + ", not CFSA2 (198)";
    const unsigned flags = (unsigned{bytes[5]} << 8) | bytes[6];
    if ((flags & ~knownFlags) != 0) return "unknown automaton flags " + std::to_string(flags);
    const std::size_t labelCount = bytes[7];
    if (headerSize + labelCount >= size) return "the label table runs past the end of the file";
    for (std::size_t i = 0; i < std::size(labels_); ++i)
        labels_[i] = static_cast<std::int16_t>(i > 0 && i < labelCount ? bytes[headerSize + i] : -1);
    arcs_ = bytes + headerSize + labelCount;
    arcsSize_ = size - headerSize - labelCount;
    nodesNumbered_ = (flags & numbersFlag) != 0;

    // The root is the target of the empty node's first arc.
    Walk walk(arcs_, arcsSize_, labels_, nodesNumbered_);
    Arc arc;
    const std::size_t root = walk.read(walk.firstArc(0), arc) ? walk.target(arc) : noArc;
    if (root == noArc || root == 0) {
        arcs_ = nullptr;
        return "the automaton has no root node";
    }
    root_ = root;
    std::fill(std::begin(rootArcs_), std::end(rootArcs_), noArc);
    for (std::size_t at = walk.firstArc(root); at != noArc && walk.read(at, arc);
         at = arc.last() ? noArc : arc.end)
        if (arc.label >= 0 && rootArcs_[arc.label] == noArc) rootArcs_[arc.label] = at;
    return {};
}

std::optional<Morphology> Morphology::open(const std::filesystem::path& dictFile, std::string& error) {
    const std::string name = dictFile.string();
    Morphology morphology;
    std::filesystem::path infoFile = dictFile;
    infoFile.replace_extension(".info");
    std::string info;
    if (std::string wrong = readInfoFile(infoFile, info); !wrong.empty()) {
        error = infoFile.string() + ": " + wrong;
        return std::nullopt;
    }
    if (std::string wrong = readInfo(info, morphology.separator_); !wrong.empty()) {
        error = infoFile.string() + ": " + wrong;
        return std::nullopt;
    }

    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::string wrong;
    if (::fstat(fd, &status) != 0)
        wrong = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        wrong = "not a regular file";
    else if (status.st_size == 0)
        wrong = "an empty file";
    if (!wrong.empty()) {
        ::close(fd);
        error = name + ": " + wrong;
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapErrno = errno;
    ::close(fd);
    if (map == MAP_FAILED) {
        error = name + ": " + std::strerror(mapErrno);
        return std::nullopt;
    }
    morphology.map_ = map;
    morphology.mapSize_ = size;
    if (std::string wrong = morphology.readAutomaton(static_cast<const unsigned char*>(map), size);
        !wrong.empty()) {
        error = name + ": " + wrong;
        return std::nullopt;
    }
    return morphology;
}

std::optional<Morphology> Morphology::overMemory(std::string_view dict, std::string_view info,
                                                 std::string& error) {
    Morphology morphology;
    if (std::string wrong = readInfo(info, morphology.separator_); !wrong.empty()) {
        error = "metadata: " + wrong;
        return std::nullopt;
    }
    if (std::string wrong =
            morphology.readAutomaton(reinterpret_cast<const unsigned char*>(dict.data()), dict.size());
        !wrong.empty()) {
        error = "automaton: " + wrong;
        return std::nullopt;
    }
    return morphology;
}

Morphology::~Morphology() {
    if (map_ != nullptr) ::munmap(map_, mapSize_);
}

void Morphology::swap(Morphology& other) noexcept {
    std::swap(map_, other.map_);
    std::swap(mapSize_, other.mapSize_);
    std::swap(arcs_, other.arcs_);
    std::swap(arcsSize_, other.arcsSize_);
    std::swap(labels_, other.labels_);
    std::swap(root_, other.root_);
    std::swap(rootArcs_, other.rootArcs_);
    std::swap(nodesNumbered_, other.nodesNumbered_);
    std::swap(separator_, other.separator_);
}

// ---- Where the dictionary is -----------------------------------------------------------------------

std::filesystem::path dictionaryPath(const std::filesystem::path& fromProgramFolder) {
    if (const char* chosen = std::getenv("MOWA_DICTIONARY"); chosen != nullptr && *chosen != '\0')
        return chosen;
    std::error_code failed;
    std::filesystem::path installed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        installed = (program.parent_path() / fromProgramFolder).lexically_normal();
        if (std::filesystem::is_regular_file(installed, failed)) return installed;
    }
#ifdef MOWA_BUILD_DICTIONARY
    const std::filesystem::path built = MOWA_BUILD_DICTIONARY;
    if (std::filesystem::is_regular_file(built, failed)) return built;
#endif
    return installed.empty() ? std::filesystem::path("/usr/share/mowa/polish.dict") : installed;
}

}  // namespace mowa
