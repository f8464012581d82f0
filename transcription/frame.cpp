#include "transcription/frame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "text/char_maps.h"
#include "transcription/intonation.h"
#include "transcription/rule_groups.h"
#include "transcription/windows.h"

namespace mowa {

namespace {

// The windows are read several bytes at a time, the first byte in the lowest bits.
static_assert(std::endian::native == std::endian::little);

// A flag in the top bit of the lowest byte of v that is 0 (flags above the lowest may be false; the
// lowest never is); no flag at all when no byte is 0.
constexpr std::uint32_t zeroByteFlags(std::uint32_t v) {
    return (v - 0x01010101u) & ~v & 0x80808080u;
}

// Fills `w` (all zero) with up to `width` bytes starting at `from`, cut before the first terminator.
// `readable` bytes from `from` on lie within the sentence and its terminator, at least one of them; the
// bytes are read whole and cut without a branch per byte, and nothing past the readable ones is read.
template <std::uint8_t width>
inline void cutWindow(const unsigned char* from, std::size_t readable, Window& w) {
    std::uint32_t v = 0;
    if (readable >= width) {
        std::memcpy(&v, from, width);
    } else {
        for (std::size_t i = 0; i < readable; ++i) v |= std::uint32_t{from[i]} << (8 * i);
    }
    // The lowest byte of v that is 0 ends the window. Bytes past the width were not read and are 0.
    const std::uint32_t zeroFlags = zeroByteFlags(v);
    const unsigned size = zeroFlags ? static_cast<unsigned>(__builtin_ctz(zeroFlags)) / 8 : 4;
    const unsigned kept = size < width ? size : width;
    if (kept < 4) v &= (1u << (8 * kept)) - 1;
    std::memcpy(w.bytes.data(), &v, 4);
    w.size = static_cast<std::uint8_t>(kept);
}

// Fills `w` with the filler "00" or "0000".
template <std::uint8_t width>
inline void zeros(Window& w) {
    for (std::uint8_t i = 0; i < width; ++i) w.bytes[i] = '0';
    w.size = width;
}

// windowsAt, inlined into the position loop: it runs once for every character of the text. Byte m is
// the terminator, so from position j on, m - j + 1 bytes are readable.
[[gnu::always_inline]] inline Windows windowsAtInline(const unsigned char* s, std::size_t m, std::size_t j) {
    Windows w;
    w.cur = s[j];
    w.prev = j >= 1 ? s[j - 1] : '0';
    w.next = j < m ? s[j + 1] : '0';
    // Inside the sentence, with no terminator among the two bytes before and the four after: every
    // window is whole, and all of them come from two loads.
    if (j >= 3 && j + 3 < m) {
        std::uint32_t after;
        std::uint16_t before;
        std::memcpy(&after, s + j + 1, 4);
        std::memcpy(&before, s + j - 2, 2);
        if (zeroByteFlags(after) == 0 && (before & 0xFF) != 0 && (before >> 8) != 0) {
            const std::uint32_t nextPair = after & 0xFFFF, afterPair = (after >> 8) & 0xFFFF;
            std::memcpy(w.prevPair.bytes.data(), &before, 2);
            std::memcpy(w.nextPair.bytes.data(), &nextPair, 4);
            std::memcpy(w.afterPair.bytes.data(), &afterPair, 4);
            std::memcpy(w.nextFour.bytes.data(), &after, 4);
            w.prevPair.size = w.nextPair.size = w.afterPair.size = 2;
            w.nextFour.size = 4;
            return w;
        }
    }
    // Two characters precede position 2, yet its prevPair is still the filler.
    if (j >= 3)
        cutWindow<2>(s + j - 2, 2, w.prevPair);
    else
        zeros<2>(w.prevPair);
    if (j < m)
        cutWindow<2>(s + j + 1, m - j, w.nextPair);
    else
        zeros<2>(w.nextPair);
    if (j + 1 < m)
        cutWindow<2>(s + j + 2, m - j - 1, w.afterPair);
    else
        zeros<2>(w.afterPair);
    if (j + 3 < m)
        cutWindow<4>(s + j + 1, m - j, w.nextFour);
    else
        zeros<4>(w.nextFour);
    return w;
}

bool isPauseMark(unsigned char c) {
    return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// What the pre-scan makes of a byte, in one entry: its lower-case form in the low byte and, above it,
// 0 for a byte that is no pause mark, 1 for a space or ',', and 1 + the type for '.', '!' and '?'.
class ScanTable {
public:
    ScanTable() {
        for (int b = 0; b < 256; ++b) {
            const unsigned char lower = toLowerPolish(static_cast<unsigned char>(b));
            const SentenceType type = lower == '?'   ? SentenceType::question
                                      : lower == '!' ? SentenceType::exclamation
                                      : lower == '.' ? SentenceType::statement
                                                     : SentenceType::none;
            const unsigned mark = isPauseMark(lower) ? 1 + static_cast<unsigned>(type) : 0;
            entries_[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(lower | mark << 8);
        }
    }
    std::uint16_t operator[](unsigned char c) const { return entries_[c]; }

private:
    std::array<std::uint16_t, 256> entries_{};
};

const ScanTable& scanTable() {
    static const ScanTable table;
    return table;
}

// The room of the sentence buffer: 16 bytes for every character of the sentence, and never more than
// twice the amount at which its lines move on to the phoneme text (one rule writes far less than that).
constexpr std::size_t roomPerCharacter = 16;
constexpr std::size_t moveOnBytes = 64 * 1024;
constexpr std::size_t largestRoom = 2 * moveOnBytes;

// Writes n in decimal at p (at most 11 characters) and returns the end. Durations and pitches are
// two or three digits, written without the general conversion.
[[gnu::always_inline]] inline char* writeDecimal(char* p, int n) {
    if (n >= 100 && n <= 999) {
        p[0] = static_cast<char>('0' + n / 100);
        p[1] = static_cast<char>('0' + n / 10 % 10);
        p[2] = static_cast<char>('0' + n % 10);
        return p + 3;
    }
    if (n >= 10 && n <= 99) {
        p[0] = static_cast<char>('0' + n / 10);
        p[1] = static_cast<char>('0' + n % 10);
        return p + 2;
    }
    return std::to_chars(p, p + 11, n).ptr;
}

// Appends a phoneme line: "symbol duration 0 pitch \n". Inlined where the rules fire.
[[gnu::always_inline]] inline void writePhonemeLine(SentenceBuffer& buffer, std::string_view symbol,
                                                    int duration, int pitch) {
    // Symbols are one to three characters and numbers at most eleven; the line always fits.
    char line[64];
    char* p = line;
    const std::size_t symbolSize = symbol.size() < 8 ? symbol.size() : 8;
    std::memcpy(p, symbol.data(), symbolSize);
    p += symbolSize;
    *p++ = ' ';
    p = writeDecimal(p, duration);
    *p++ = ' ';
    *p++ = '0';
    *p++ = ' ';
    p = writeDecimal(p, pitch);
    *p++ = ' ';
    *p++ = '\n';
    buffer.append({line, static_cast<std::size_t>(p - line)});
}

}  // namespace

Windows windowsAt(const unsigned char* s, std::size_t m, std::size_t j) {
    return windowsAtInline(s, m, j);
}

void SentenceBuffer::giveRoom(std::size_t bytes) {
    if (bytes < fill_) bytes = fill_;
    auto room = std::make_unique_for_overwrite<char[]>(bytes);
    if (fill_ > 0) std::memcpy(room.get(), room_.get(), fill_);
    room_ = std::move(room);
    capacity_ = bytes;
}

void SentenceBuffer::grow(std::size_t more) {
    std::size_t needed = fill_ + more;
    giveRoom(needed > 2 * capacity_ ? needed : 2 * capacity_);
}

void emitPhoneme(SentenceBuffer& buffer, std::string_view symbol, int duration, int pitch) {
    writePhonemeLine(buffer, symbol, duration, pitch);
}

void emitPause(SentenceBuffer& buffer) {
    buffer.append("_ 50\n");
}

void appendToPhoText(CharList& phoText, std::string_view bytes) {
    phoText.append(bytes.substr(0, bytes.find('\0')));
}

void passOnLines(Transcript& transcript, std::string_view lines) {
    if (transcript.sink != nullptr)
        transcript.sink->append(lines);
    else
        appendToPhoText(transcript.phoText, lines);
}

namespace {

// Moves the buffer's lines onto the phoneme text, or on to the run's sink, and empties it. The lines
// never hold a NUL: every symbol is a letter or a fixed text.
void moveOn(SentenceBuffer& buffer, Transcript& transcript) {
    passOnLines(transcript, buffer.content());
    buffer.empty();
}

// The most a pitch tail " 0 <pitch> \n" takes: eleven characters of the number and five around it.
constexpr std::size_t tailRoom = 16;

// " 0 <pitch> \n", the end of every phoneme line, for the current pitch.
struct PitchTail {
    std::array<char, tailRoom> text;
    std::size_t size;
};

// The tails of the three-digit pitches, eight bytes each: a position looks its tail up rather than
// writing the number. Contours keep the pitch within this range; any other pitch is written out.
constexpr int firstTabledPitch = 100;
constexpr int tabledPitches = 900;
constexpr auto pitchTails = [] {
    std::array<std::array<char, 8>, tabledPitches> tails{};
    for (int i = 0; i < tabledPitches; ++i) {
        const int pitch = firstTabledPitch + i;
        tails[static_cast<std::size_t>(i)] = {' ',
                                              '0',
                                              ' ',
                                              static_cast<char>('0' + pitch / 100),
                                              static_cast<char>('0' + pitch / 10 % 10),
                                              static_cast<char>('0' + pitch % 10),
                                              ' ',
                                              '\n'};
    }
    return tails;
}();
static_assert(pitchTails[220 - firstTabledPitch][3] == '2' && pitchTails[999 - firstTabledPitch][5] == '9');

[[gnu::always_inline]] inline PitchTail pitchTail(int pitch) {
    PitchTail tail;
    const unsigned tabled = static_cast<unsigned>(pitch - firstTabledPitch);
    if (tabled < static_cast<unsigned>(tabledPitches)) {
        std::memcpy(tail.text.data(), pitchTails[tabled].data(), 8);
        tail.size = 8;
        return tail;
    }
    char* p = tail.text.data();
    *p++ = ' ';
    *p++ = '0';
    *p++ = ' ';
    p = writeDecimal(p, pitch);
    *p++ = ' ';
    *p++ = '\n';
    tail.size = static_cast<std::size_t>(p - tail.text.data());
    return tail;
}

// A line of a rule as a position writes it: its text up to the pitch ("ts' 60", or the whole "_ 50\n"
// of a pause), then the pitch tail if it is a phoneme line.
struct LineText {
    std::array<char, 8> text{};
    std::uint8_t size = 0;
    bool pitched = false;
};

// A rule of the chain as it fires for one letter, made up once: the text of its lines (symbols have at
// most three characters, durations at most three digits, and a line of the letter itself holds that
// letter), so only the pitch is left for the position; and what the rule does besides.
struct ChainRule {
    Condition holds = always;
    std::array<LineText, 5> lines{};
    std::uint8_t lineCount = 0;
    bool pitched = false;  // some line takes the pitch tail
    // The word counters as the rule leaves them: phonemesInWord kept (all bits) or reset (none), then
    // increased; wordIndex increased.
    std::int64_t phonemesKept = -1;
    std::int64_t phonemesAdded = 0;
    std::int64_t wordsAdded = 0;
    int extraSkip = 0;
    std::string_view consoleLine;
};

ChainRule compile(const Rule& rule, unsigned char letter) {
    ChainRule compiled;
    compiled.holds = rule.holds;
    switch (rule.counts) {
        case Count::no:
            break;
        case Count::yes:
            compiled.phonemesAdded = 1;
            break;
        case Count::newWord:
            compiled.phonemesKept = 0;
            compiled.wordsAdded = 1;
            break;
        case Count::wordBreak:
            compiled.phonemesKept = 0;
            break;
    }
    compiled.extraSkip = rule.extraSkip;
    compiled.consoleLine = rule.consoleLine;
    for (const Line& line : rule.lines) {
        LineText text;
        char* p = text.text.data();
        switch (line.kind) {
            case Line::Kind::none:
                continue;
            case Line::Kind::phoneme:
                std::memcpy(p, line.symbol.data(), line.symbol.size());
                p += line.symbol.size();
                text.pitched = true;
                break;
            case Line::Kind::itself:
                *p++ = static_cast<char>(letter);
                text.pitched = true;
                break;
            case Line::Kind::pause:
                std::memcpy(p, "_ 50\n", 5);
                p += 5;
                break;
        }
        if (text.pitched) {
            *p++ = ' ';
            p = writeDecimal(p, line.duration);
        }
        text.size = static_cast<std::uint8_t>(p - text.text.data());
        compiled.pitched = compiled.pitched || text.pitched;
        compiled.lines[compiled.lineCount++] = text;
    }
    return compiled;
}

// For every byte value, the rules of the whole chain for that letter in chain order (the groups in
// order, each group's rows in table order), found with one look-up per position: those with a
// condition, then the first that always holds. The rows after that one can never fire, and a position
// whose letter has no conditional rule needs neither its windows nor a condition call.
class ChainIndex {
public:
    struct Letter {
        const ChainRule* conditional = nullptr;  // its rules with a condition, in chain order
        std::size_t conditionalCount = 0;
        const ChainRule* unconditional = nullptr;
    };

    ChainIndex() {
        // Every letter's rules with a condition, then its unconditional one, letter after letter.
        std::array<std::size_t, 256> first{};
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            first[c] = rules_.size();
            bool closed = false;
            for (const RuleGroup* group : ruleChain) {
                for (const Rule& rule : group->rules()) {
                    if (!rule.cur.contains(c)) continue;
                    rules_.push_back(compile(rule, c));
                    closed = rule.holds == always;
                    if (closed) break;
                }
                if (closed) break;
            }
            // The default letters end with a row that always holds for every byte.
            if (!closed) throw std::logic_error("a letter without a rule that always holds");
        }
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            const std::size_t end = b == 255 ? rules_.size() : first[c + 1];
            letters_[c] = {rules_.data() + first[c], end - 1 - first[c], rules_.data() + end - 1};
        }
    }

    const Letter& letterFor(unsigned char c) const { return letters_[c]; }

private:
    std::vector<ChainRule> rules_;  // every letter's rules, letter after letter
    std::array<Letter, 256> letters_{};
};

const ChainIndex& chainIndex() {
    static const ChainIndex index;
    return index;
}

// The rule that fires at position j: the first conditional rule of its letter that holds, else the
// letter's unconditional one.
[[gnu::always_inline]] inline const ChainRule& firstRuleThatHolds(const ChainIndex& index,
                                                                  const unsigned char* s, std::size_t m,
                                                                  std::size_t j) {
    const ChainIndex::Letter& letter = index.letterFor(s[j]);
    if (letter.conditionalCount != 0) {
        const Windows w = windowsAtInline(s, m, j);
        for (std::size_t i = 0; i < letter.conditionalCount; ++i)
            if (letter.conditional[i].holds(w)) return letter.conditional[i];
    }
    return *letter.unconditional;
}

// Writes the lines of a fired rule at p, updates the word counters, and gives the rule's extra skip.
// p has room for the most lines one rule writes, and 16 bytes more.
[[gnu::always_inline]] inline int fire(const ChainRule& fired, SentenceState& state, char*& p,
                                       Console& console) {
    // The tail is looked up only for rules with phoneme lines; pause lines take none.
    PitchTail tail;
    if (fired.pitched) tail = pitchTail(state.pitch);
    for (const LineText* line = fired.lines.data(); line != fired.lines.data() + fired.lineCount; ++line) {
        std::memcpy(p, line->text.data(), line->text.size());
        p += line->size;
        if (line->pitched) {
            std::memcpy(p, tail.text.data(), tail.text.size());
            p += tail.size;
        }
    }
    state.phonemesInWord = (state.phonemesInWord & fired.phonemesKept) + fired.phonemesAdded;
    state.wordIndex += fired.wordsAdded;
    if (!fired.consoleLine.empty()) console.writeLine(fired.consoleLine);
    return fired.extraSkip;
}

// The lines of a few hundred positions are gathered here and join the sentence buffer together.
constexpr std::size_t stageBytes = 4096;
// The most one position writes: five lines of 8 bytes and a tail each, and the 16 a tail copy may pass.
constexpr std::size_t positionBytes = 5 * (8 + tailRoom) + tailRoom;

}  // namespace

void transcribeSentence(std::string& sentence, Transcript& transcript, Console& console) {
    const std::size_t m = sentence.size();
    auto* s = reinterpret_cast<unsigned char*>(sentence.data());  // s[m] is the string's terminating NUL

    SentenceState state;
    state.basePitch = state.pitch;
    SentenceBuffer& buffer = transcript.sentenceBuffer;
    const std::size_t room = m < largestRoom / roomPerCharacter ? roomPerCharacter * m : largestRoom;
    if (buffer.room() < room) buffer.giveRoom(room);
    const ChainIndex& index = chainIndex();

    // Pre-scan: lower-case in place, count the pause marks, and take the type from the last mark.
    const ScanTable& scan = scanTable();
    for (std::size_t p = 0; p < m; ++p) {
        const std::uint16_t e = scan[s[p]];
        s[p] = static_cast<unsigned char>(e);
        if (e <= 0xFF) continue;
        ++state.pauseCount;
        if (e >= 0x200) state.sentenceType = static_cast<SentenceType>((e >> 8) - 1);
    }

    // The lines go to the stage first. It is handed to the buffer when it fills up, or when the buffer
    // and the stage together reach moveOnBytes: then the buffer moves on just as if every line had gone
    // to it straight away.
    char stage[stageBytes + positionBytes];
    char* p = stage;
    const auto handAt = [&] {
        const std::size_t fill = buffer.fillCount();
        return stage + (fill >= moveOnBytes ? 0 : std::min(stageBytes, moveOnBytes - fill));
    };
    const char* handOver = handAt();
    for (std::size_t j = 0; j <= m;) {
        if (intonationStep(state, console) == Intonation::ends) break;
        j += 1 + static_cast<std::size_t>(fire(firstRuleThatHolds(index, s, m, j), state, p, console));
        if (p >= handOver) {
            buffer.append({stage, static_cast<std::size_t>(p - stage)});
            p = stage;
            // A long sentence hands its lines on as it goes, so it never holds them twice.
            if (buffer.fillCount() >= moveOnBytes) moveOn(buffer, transcript);
            handOver = handAt();
        }
    }
    buffer.append({stage, static_cast<std::size_t>(p - stage)});

    emitPause(buffer);
    moveOn(buffer, transcript);
}

}  // namespace mowa
