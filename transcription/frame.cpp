// The transcription of a sentence, position by position. The rule at a position comes from the chain
// index, a decision graph per letter over classes of the bytes around it (chain_index.h); the pitch from
// the contour automaton, one look-up per position (intonation.h). Every rule's lines are made up once,
// up to the pitch, so a position copies them and its pitch's eight bytes straight into the buffer that
// goes on to the phoneme file.

#include "transcription/frame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "transcription/chain_index.h"
#include "transcription/intonation.h"
#include "transcription/pre_scan.h"
#include "transcription/rule_groups.h"
#include "transcription/windows.h"

namespace mowa {

namespace {

// The two line forms. A phoneme line is its head, the symbol and the duration ("ts' 60"), and its tail,
// the pitch point (" 0 220 \n"); a pause line is the silence symbol, 50 ms, no pitch point.
std::string phonemeLineHead(std::string_view symbol, int duration) {
    return std::string(symbol) + ' ' + std::to_string(duration);
}
std::string phonemeLineTail(int pitch) {
    return " 0 " + std::to_string(pitch) + " \n";
}
constexpr std::string_view pauseLine = "_ 50\n";

}  // namespace

void PhoTextSink::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::span<char> room = this->room(1);
        const std::size_t take = std::min(room.size(), bytes.size());
        std::memcpy(room.data(), bytes.data(), take);
        took(take);
        bytes.remove_prefix(take);
    }
}

void PhoTextBuffer::reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    auto room = std::make_unique_for_overwrite<char[]>(bytes);
    if (fill_ > 0) std::memcpy(room.get(), room_.get(), fill_);
    room_ = std::move(room);
    capacity_ = bytes;
}

void PhoTextBuffer::grow(std::size_t more) {
    const std::size_t needed = fill_ + more;
    reserve(needed > 2 * capacity_ ? needed : 2 * capacity_);
}

namespace {

constexpr SentenceType typeOfMark(unsigned char c) {
    return c == '?'   ? SentenceType::question
           : c == '!' ? SentenceType::exclamation
           : c == '.' ? SentenceType::statement
                      : SentenceType::none;
}

// ---- The speed machinery of the position loop, made once from the rule tables and the contours. ----

// Eight bytes of text, written with one store: the first byte in the lowest bits.
static_assert(std::endian::native == std::endian::little);
using Eight = std::uint64_t;

constexpr Eight eightBytes(std::string_view text) {
    Eight bytes = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i)
        bytes |= Eight{static_cast<unsigned char>(text[i])} << (8 * i);
    return bytes;
}

// The end of a phoneme line, " 0 <pitch> \n", for every state of every contour: a position copies its
// pitch's eight bytes where the line would write the number. Contours keep to three-digit pitches.
class PitchTails {
public:
    PitchTails() {
        for (std::size_t state = 0; state < contourStates.count; ++state) {
            const int pitch = contourStates.pitch[state];
            const std::string tail = phonemeLineTail(pitch);
            if (tail.size() != 8) throw std::logic_error("a contour leaves the three-digit pitches");
            tails_[state] = eightBytes(tail);
        }
    }
    Eight operator[](std::size_t state) const { return tails_[state]; }

private:
    std::array<Eight, ContourStates::most> tails_{};
};

// A line of a rule as a position writes it: its text up to the pitch ("ts' 60", or the whole "_ 50\n" of
// a pause line), then the pitch tail, which only a phoneme line keeps.
struct LineText {
    Eight text = 0;
    std::uint8_t size = 0;
    std::uint8_t tailSize = 0;
};

}  // namespace

// A rule as it fires for one letter, made up once: the text of its lines (a line of the letter itself
// holds that letter), so only the pitch is left for the position; and what it does besides. A rule
// without lines has a first line of no size, so that the first line can always be written.
struct ChainRule {
    LineText first;
    std::uint8_t extraSkip = 0;
    // More lines, an extra skip, a new word or a console line: most positions test this flag alone, and
    // go on to the next position without waiting for anything of the rule.
    bool special = false;
    // What the rule does to the intonation key's phoneme bit (phonemesInWord > 0): kept or cleared, then
    // set. A pause mark starts a new word.
    std::size_t keyKept = ~std::size_t{0};
    std::size_t keySet = 0;
    std::uint8_t moreLines = 0;
    std::array<LineText, Rule::mostLines - 1> more{};
    bool newWord = false;
    std::string_view consoleLine;
    // The same lines as numbers, for a PhoLineSink.
    std::uint8_t lineCount = 0;
    std::array<PhoLine, Rule::mostLines> lines{};
};

namespace {

// The phoneme bit of the key, in the contour table's units (the key picks a row of `most` states).
constexpr std::size_t phonemeKeyBit = 8 * ContourStates::most;

// A phoneme line's symbol and duration as numbers. A reader of the text takes a line that starts with "_ "
// for a pause line, and reads a symbol of up to three bytes: a rule's symbol is kept to that.
PhoLine phoLineOf(std::string_view symbol, int duration) {
    if (symbol.empty() || symbol.size() > 3 || symbol == "_")
        throw std::logic_error("a rule's symbol is empty, longer than three bytes or the pause's");
    PhoLine line;
    for (std::size_t i = 0; i < symbol.size(); ++i)
        line.symbol |= std::uint32_t{static_cast<unsigned char>(symbol[i])} << (8 * i);
    line.symbolSize = static_cast<std::uint8_t>(symbol.size());
    line.duration = static_cast<std::uint16_t>(duration);
    return line;
}

ChainRule compile(const Firing& firing) {
    const Rule& rule = *firing.rule;
    ChainRule compiled;
    switch (rule.counts) {
        case Count::no:
            break;
        case Count::yes:
            compiled.keySet = phonemeKeyBit;
            break;
        case Count::newWord:
            compiled.keyKept = ~phonemeKeyBit;
            compiled.newWord = true;
            break;
        case Count::wordBreak:
            compiled.keyKept = ~phonemeKeyBit;
            break;
    }
    compiled.extraSkip = static_cast<std::uint8_t>(rule.extraSkip);
    compiled.consoleLine = rule.consoleLine;
    std::size_t count = 0;
    for (const Line& line : rule.lines) {
        std::string text;
        switch (line.kind) {
            case Line::Kind::none:
                continue;
            case Line::Kind::phoneme:
                text = phonemeLineHead(line.symbol, line.duration);
                break;
            case Line::Kind::itself:
                text = phonemeLineHead(std::string(1, static_cast<char>(firing.letter)), line.duration);
                break;
            case Line::Kind::pause:
                text = pauseLine;
                break;
        }
        // What a sink is promised: lines with neither a NUL nor a backslash.
        if (text.find_first_of(std::string_view("\\\0", 2)) != std::string::npos)
            throw std::logic_error("a line of a rule holds a backslash or a NUL");
        if (text.size() > sizeof(Eight)) throw std::logic_error("a line head longer than eight bytes");
        const bool pitched = line.kind != Line::Kind::pause;
        (count == 0 ? compiled.first : compiled.more[count - 1]) = {
            eightBytes(text), static_cast<std::uint8_t>(text.size()),
            static_cast<std::uint8_t>(pitched ? 8 : 0)};
        compiled.lines[count] =
            pitched ? phoLineOf(text.substr(0, text.find(' ')), line.duration) : PhoLine{'_', 1, true, 50};
        ++count;
    }
    compiled.moreLines = static_cast<std::uint8_t>(count == 0 ? 0 : count - 1);
    compiled.lineCount = static_cast<std::uint8_t>(count);
    compiled.special =
        compiled.moreLines > 0 || compiled.extraSkip > 0 || compiled.newWord || !compiled.consoleLine.empty();
    return compiled;
}

// The chain index of the transcription, its leaves handing out every rule as it fires for every letter,
// made up once.
class ChainRules {
public:
    ChainRules() : index_(ruleChain) {
        for (const Firing& firing : index_.firings()) rules_.push_back(compile(firing));
        index_.attach([this](std::size_t firing) { return &rules_[firing]; });
    }
    const ChainIndex& index() const { return index_; }

private:
    ChainIndex index_;
    std::vector<ChainRule> rules_;
};

const ChainIndex& transcriptionIndex() {
    static const ChainRules rules;
    return rules.index();
}

const PitchTails& pitchTails() {
    static const PitchTails tails;
    return tails;
}

// Writes one line at p, with the pitch tail if it is a phoneme line, and gives the end. The text and the
// tail are copied as eight bytes each, and the end moved on by their sizes: a line costs two stores.
[[gnu::always_inline]] inline char* writeLine(const LineText& line, Eight tail, char* p) {
    std::memcpy(p, &line.text, 8);
    p += line.size;
    std::memcpy(p, &tail, 8);
    return p + line.tailSize;
}

// The most one position writes: every line of a rule at its longest (a head and a tail of eight bytes
// each), and the 8 the last copy may pass.
constexpr std::size_t positionBytes = Rule::mostLines * 2 * sizeof(Eight) + sizeof(Eight);

// Where a sentence's lines are written, in place: in the room the sink gives.
class LineRoom {
public:
    using Cursor = char*;
    explicit LineRoom(PhoTextSink& sink) : sink_(sink) {}

    // Hands the sink the lines written up to p (none yet when p is null) and gives the next room at p:
    // how many positions may follow before the next look, each of them writing the most it can.
    std::size_t seeTo(char*& p) {
        if (p != nullptr) sink_.took(static_cast<std::size_t>(p - start_));
        const std::span<char> room = sink_.room(positionBytes);
        start_ = p = room.data();
        return room.size() / positionBytes;
    }

    // Writes the closing pause line after the lines up to p and hands them all on.
    void close(char* p) {
        seeTo(p);
        std::memcpy(p, pauseLine.data(), pauseLine.size());
        sink_.took(pauseLine.size());
    }

    // A rule's first line (a rule without lines writes one of no size), and the others.
    [[gnu::always_inline]] static char* writeFirst(const ChainRule& rule, Eight tail, char* p) {
        return writeLine(rule.first, tail, p);
    }
    [[gnu::always_inline]] static char* writeMore(const ChainRule& rule, Eight tail, char* p) {
        for (std::size_t i = 0; i < rule.moreLines; ++i) p = writeLine(rule.more[i], tail, p);
        return p;
    }

private:
    PhoTextSink& sink_;
    char* start_ = nullptr;  // of the room it gave last
};

// The same for the lines as numbers: a line is one PhoLine, the pitch left out.
class PhoLineRoom {
public:
    using Cursor = PhoLine*;
    explicit PhoLineRoom(PhoLineSink& sink) : sink_(sink) {}

    std::size_t seeTo(PhoLine*& p) {
        if (p != nullptr) sink_.took(static_cast<std::size_t>(p - start_));
        const std::span<PhoLine> room = sink_.room(Rule::mostLines);
        start_ = p = room.data();
        return room.size() / Rule::mostLines;
    }

    void close(PhoLine* p) {
        seeTo(p);
        *p = PhoLine{'_', 1, true, 50};
        sink_.took(1);
    }

    [[gnu::always_inline]] static PhoLine* writeFirst(const ChainRule& rule, Eight, PhoLine* p) {
        *p = rule.lines[0];
        return p + (rule.lineCount != 0);
    }
    [[gnu::always_inline]] static PhoLine* writeMore(const ChainRule& rule, Eight, PhoLine* p) {
        for (std::size_t i = 1; i < rule.lineCount; ++i) *p++ = rule.lines[i];
        return p;
    }

private:
    PhoLineSink& sink_;
    PhoLine* start_ = nullptr;
};

template <class Room>
void transcribeInto(std::string& sentence, Room& room, Console& console) {
    const std::size_t m = sentence.size();
    auto* s = reinterpret_cast<unsigned char*>(sentence.data());  // s[m] is the string's terminating NUL

    SentenceState state;
    // Pre-scan: lower-case in place and count the pause marks; the type comes from the last '.', '!'
    // or '?'.
    const PreScan scanned = preScan(s, m);
    state.pauseCount = scanned.pauseCount;
    for (std::size_t p = m; p-- > 0 && state.sentenceType == SentenceType::none;)
        state.sentenceType = typeOfMark(s[p]);

    // The lines are written in place, room seen to before every run of positions.
    typename Room::Cursor p = nullptr;

    if (state.sentenceType == SentenceType::none) {
        intonationStep(state, console);  // the message; the sentence ends at its first position
    } else {
        const ChainIndex& index = transcriptionIndex();
        const PitchTails& tails = pitchTails();
        // The intonation step is the contour automaton's move for the position's key. The key's word
        // bits change only where a word begins, and of phonemesInWord the step asks only whether it is
        // above 0, so the loop keeps that bit instead of the count.
        std::size_t contour = contourStates.start[static_cast<std::size_t>(state.sentenceType)];
        std::size_t key = contourWordKey(state.wordIndex, state.pauseCount) * ContourStates::most;
        std::int64_t wordIndex = state.wordIndex;
        // One position: the intonation step, the rule, its lines, the counters. A rule's console line ends
        // the stretch of positions under way (`end`), to be written before the next one starts. Always in
        // line, so that the loops below keep its values in registers.
        std::string_view consoleLine;
        const auto position = [&]<bool whole>(std::size_t & j, std::size_t & end)
            __attribute__((always_inline)) {
            contour = contourStates.next[key + contour];
            const Eight tail = tails[contour];
            const ChainRule& fired =
                whole ? index.madeAtWhole(s, j) : *index.leafAt(s, m, j, !scanned.anyNul).made;
            p = Room::writeFirst(fired, tail, p);
            key = (key & fired.keyKept) | fired.keySet;
            ++j;
            if (fired.special) {
                j += fired.extraSkip;
                p = Room::writeMore(fired, tail, p);
                if (fired.newWord) key = contourWordKey(++wordIndex, state.pauseCount) * ContourStates::most;
                if (!fired.consoleLine.empty()) {
                    consoleLine = fired.consoleLine;
                    end = j;
                }
            }
        };
        // The positions whose windows are whole, 3 to m - 5, unless a NUL lies in the sentence. These find
        // their rule without a call, so the stretch of them between two console lines calls nothing and
        // keeps its values in registers.
        const std::size_t wholeFrom = allWindowsWhole.from;
        const std::size_t wholeEnd =
            !scanned.anyNul && m >= wholeFrom + allWindowsWhole.margin ? m - allWindowsWhole.margin + 1 : 0;

        for (std::size_t j = 0; j <= m;) {
            const std::size_t runEnd = std::min(m + 1, j + room.seeTo(p));
            while (j < runEnd) {
                if (j >= wholeFrom && j < wholeEnd) {
                    for (std::size_t end = std::min(runEnd, wholeEnd); j < end;)
                        position.template operator()<true>(j, end);
                } else {
                    std::size_t end = j + 1;
                    position.template operator()<false>(j, end);
                }
                if (!consoleLine.empty()) console.writeLine(std::exchange(consoleLine, {}));
            }
        }
    }
    room.close(p);
}

}  // namespace

// Kept a function of its own: its callers' registers stay theirs and the loop keeps its own (made part of
// its caller, the loop takes 3% more instructions).
[[gnu::noinline]] void transcribeSentence(std::string& sentence, PhoTextSink& sink, Console& console) {
    LineRoom room(sink);
    transcribeInto(sentence, room, console);
}

void transcribeSentence(std::string& sentence, PhoLineSink& sink, Console& console) {
    PhoLineRoom room(sink);
    transcribeInto(sentence, room, console);
}

}  // namespace mowa
