#include "transcription/frame.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "prep/char_maps.h"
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

namespace {

// Moves the buffer's lines onto the phoneme text, or on to the run's sink, and empties it. The lines
// never hold a NUL: every symbol is a letter or a fixed text.
void moveOn(SentenceBuffer& buffer, Transcript& transcript) {
    if (transcript.sink != nullptr)
        transcript.sink->append(buffer.content());
    else
        appendToPhoText(transcript.phoText, buffer.content());
    buffer.empty();
}

}  // namespace

namespace {

// A rule of the chain as a position tries it: the rule, and how many of its lines to look at (up to
// its last line that writes something).
struct ChainRule {
    const Rule* rule;
    std::uint8_t lineCount;
};

// For every byte value, the rules of the whole chain for that letter in chain order (the groups in
// order, each group's rows in table order): what trying the groups one after another tries, found with
// one look-up per position.
class ChainIndex {
public:
    ChainIndex() {
        for (const RuleGroup* group : ruleChain)
            for (const Rule& rule : group->rules()) {
                std::uint8_t lineCount = 0;
                for (std::size_t i = 0; i < rule.lines.size(); ++i)
                    if (rule.lines[i].kind != Line::Kind::none) lineCount = static_cast<std::uint8_t>(i + 1);
                for (int b = 0; b < 256; ++b)
                    if (rule.cur.contains(static_cast<unsigned char>(b)))
                        rules_[static_cast<std::size_t>(b)].push_back({&rule, lineCount});
            }
    }
    const std::vector<ChainRule>& rulesFor(unsigned char c) const { return rules_[c]; }

private:
    std::array<std::vector<ChainRule>, 256> rules_;
};

const ChainIndex& chainIndex() {
    static const ChainIndex index;
    return index;
}

// Writes the lines of a fired rule, updates the word counters, and gives the rule's extra skip.
int fire(const ChainRule& fired, const Windows& w, SentenceState& state, SentenceBuffer& buffer,
         Console& console) {
    const Rule& rule = *fired.rule;
    for (std::size_t i = 0; i < fired.lineCount; ++i) {
        const Line& line = rule.lines[i];
        switch (line.kind) {
            case Line::Kind::none:
                break;
            case Line::Kind::phoneme:
                writePhonemeLine(buffer, line.symbol, line.duration, state.pitch);
                break;
            case Line::Kind::itself: {
                const char symbol = static_cast<char>(w.cur);
                writePhonemeLine(buffer, {&symbol, 1}, line.duration, state.pitch);
                break;
            }
            case Line::Kind::pause:
                emitPause(buffer);
                break;
        }
    }
    switch (rule.counts) {
        case Count::no:
            break;
        case Count::yes:
            ++state.phonemesInWord;
            break;
        case Count::newWord:
            state.phonemesInWord = 0;
            ++state.wordIndex;
            break;
        case Count::wordBreak:
            state.phonemesInWord = 0;
            break;
    }
    if (!rule.consoleLine.empty()) console.writeLine(rule.consoleLine);
    return rule.extraSkip;
}

const ChainRule& firstRuleThatHolds(const ChainIndex& index, const Windows& w) {
    for (const ChainRule& candidate : index.rulesFor(w.cur))
        if (candidate.rule->holds(w)) return candidate;
    // The default letters end with a row for every byte, so the chain always fires.
    __builtin_unreachable();
}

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
    for (std::size_t p = 0; p < m; ++p) {
        s[p] = toLowerPolish(s[p]);
        if (!isPauseMark(s[p])) continue;
        ++state.pauseCount;
        if (s[p] == '?') state.sentenceType = SentenceType::question;
        if (s[p] == '!') state.sentenceType = SentenceType::exclamation;
        if (s[p] == '.') state.sentenceType = SentenceType::statement;
    }

    for (std::size_t j = 0; j <= m;) {
        const Windows w = windowsAtInline(s, m, j);
        if (intonationStep(state, console) == Intonation::ends) break;
        j += 1 + static_cast<std::size_t>(fire(firstRuleThatHolds(index, w), w, state, buffer, console));
        // A long sentence hands its lines on as it goes, so it never holds them twice.
        if (buffer.fillCount() >= moveOnBytes) moveOn(buffer, transcript);
    }

    emitPause(buffer);
    moveOn(buffer, transcript);
}

}  // namespace mowa
