#include "normalize/tagger.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "normalize/char_classes.h"
#include "normalize/scan.h"

namespace mowa::normalize {

namespace {

// What the scan stops at, by byte, and what it looks for there (mayStopAt tells whether it may be
// there at all); it passes over everything else, most of a text. Its fast form is made from this table.
enum class Stop : unsigned char {
    none,
    digit,            // every run of digits is read
    symbol,           // & + = § may stand alone
    abbreviationEnd,  // a dot, or the last letter of an abbreviation without one
    at,               // the '@' of an e-mail address
    colon,            // the ':' of "http://"
    roman,            // a capital that may start a Roman numeral
    slash,            // a path's
};

// The last two letters of each abbreviation written without a dot ("wg", "dr", "mgr" ends in "gr"):
// the scan stops at their last letter only after their next to last.
struct LetterPair {
    unsigned char before, last;
};

constexpr auto dotlessEndings = [] {
    std::array<LetterPair, 8> pairs{};
    std::size_t count = 0;
    for (const Abbreviation& a : abbreviations) {
        const std::string_view written = a.written;
        if (written.back() == '.') continue;
        const LetterPair pair{static_cast<unsigned char>(written[written.size() - 2]),
                              static_cast<unsigned char>(written.back())};
        bool known = false;
        for (std::size_t i = 0; i < count; ++i)
            known = known || (pairs[i].before == pair.before && pairs[i].last == pair.last);
        if (known) continue;
        if (count == pairs.size() || pair.before >= 0x80 || pair.last >= 0x80)
            throw "too many endings for the scan";
        pairs[count++] = pair;
    }
    return std::pair{pairs, count};
}();

// `last` ends a dotless abbreviation after `before`, which may be a capital ("Dr", "Nr").
constexpr bool endsDotless(unsigned char before, unsigned char last) {
    for (std::size_t i = 0; i < dotlessEndings.second; ++i)
        if (dotlessEndings.first[i].last == last && dotlessEndings.first[i].before == (before | 0x20))
            return true;
    return false;
}

constexpr std::array<Stop, 256> stops = [] {
    std::array<Stop, 256> stop{};
    for (int b = '0'; b <= '9'; ++b) stop[b] = Stop::digit;
    for (int b = 0; b < 256; ++b)
        if (isSymbol(static_cast<unsigned char>(b))) stop[b] = Stop::symbol;
    for (const Abbreviation& a : abbreviations)
        stop[static_cast<unsigned char>(a.written.view().back())] = Stop::abbreviationEnd;
    stop['@'] = Stop::at;
    stop[':'] = Stop::colon;
    stop['/'] = Stop::slash;
    for (unsigned char c : std::string_view("IVXLCDM")) stop[c] = Stop::roman;
    return stop;
}();
static_assert(stops['.'] == Stop::abbreviationEnd && stops['r'] == Stop::abbreviationEnd &&
              stops['a'] == Stop::none && stops['X'] == Stop::roman);

// The most letters a word before a dot that means something has: an abbreviation's ("przyp.").
constexpr std::size_t longestDottedWord = [] {
    std::size_t longest = 0;
    for (const Abbreviation& a : abbreviations) {
        const std::string_view written = a.written;
        std::size_t letters = 0;
        for (std::size_t i = written.size(); i > 0 && written[i - 1] != '.'; --i) ++letters;
        // The letters before the last dot.
        std::size_t before = 0;
        const std::size_t dot = written.rfind('.');
        if (dot != std::string_view::npos)
            for (std::size_t i = dot; i > 0 && written[i - 1] != '.'; --i) ++before;
        longest = std::max({longest, letters, before});
    }
    return longest;
}();

// The token the scan finds where it stopped, if any, into `token`.
bool tagAt(Scan& s, std::size_t at, Stop stop, Token& token) {
    const Text& t = s.t;
    // Each class's token is moved into `token` only where one is found.
    const auto take = [&token](std::optional<Token>&& found) {
        if (!found) return false;
        token = std::move(*found);
        return true;
    };
    switch (stop) {
        case Stop::digit:
            tagDigits(s, at, token);
            return true;
        case Stop::symbol:
            return take(tagSymbol(s, at));
        case Stop::abbreviationEnd:
            if (t[at] == '.' && take(tagDottedName(s, at))) return true;
            if (take(tagAbbreviationEndingAt(s, at))) return true;
            return t[at] == '.' && take(tagTechnicalName(s, at));
        case Stop::at:
            return take(tagEmail(s, at));
        case Stop::colon:
            return take(tagSchemeAddress(s, at));
        case Stop::roman:
            return take(tagRoman(s, at));
        case Stop::slash:
            return take(tagPath(s, at));
        case Stop::none:
            break;
    }
    return false;
}

// A dot after no letter, an r or g inside a word, and a capital inside a word stop nothing: they are
// passed over at once.
bool mayStopAt(const unsigned char* bytes, std::size_t size, std::size_t at, Stop stop) {
    const auto letterAt = [&](std::size_t i) { return i < size && isLetter(bytes[i]); };
    switch (stop) {
        case Stop::abbreviationEnd:
            if (bytes[at] == '.') {
                // A dot before a name's next part (".lzma", "gnu.org", "POSIX.1") ...
                if (at + 1 < size && bytes[at + 1] < 0x80 &&
                    (isLetter(bytes[at + 1]) || isDigit(bytes[at + 1])))
                    return true;
                // ... or after a word no longer than an abbreviation, or after a number ("5.").
                std::size_t letters = 0;
                while (letters <= longestDottedWord && at > letters && isLetter(bytes[at - 1 - letters]))
                    ++letters;
                return (letters > 0 && letters <= longestDottedWord) || (at > 0 && isDigit(bytes[at - 1]));
            }
            // The last letter of "wg", "dr", "mgr" and the like, ending a word.
            return at > 0 && endsDotless(bytes[at - 1], bytes[at]) && !letterAt(at + 1);
        case Stop::colon:
            return at + 2 < size && bytes[at + 1] == '/' && bytes[at + 2] == '/';  // "http://"
        case Stop::roman:
            // A Roman numeral is a word of capitals: no letter before it, no small letter after its first.
            return (at == 0 || !isLetter(bytes[at - 1])) && !(letterAt(at + 1) && !isCapital(bytes[at + 1]));
        case Stop::none:
            return false;
        default:
            return true;
    }
}

// ---- The fast scan ---------------------------------------------------------------------------------

// The bytes the scan stops at, taken from its table by the test each needs: letters that end an
// abbreviation (dotlessEndings) stop only where no letter follows them, the capitals of Roman numerals
// only where none precedes them, every other byte always (the digits, a range of their own, are left
// out).
struct FastScanBytes {
    std::array<char, 16> always{};
    std::size_t alwaysCount = 0;
    std::array<char, 8> atWordStart{};
    std::size_t atWordStartCount = 0;
};

constexpr FastScanBytes fastScanBytes = [] {
    FastScanBytes fast;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (stops[c] == Stop::none || isDigit(c)) continue;
        if (stops[c] == Stop::abbreviationEnd && isLetter(c)) {
            continue;  // dotlessEndings
        } else if (stops[c] == Stop::roman) {
            if (fast.atWordStartCount == fast.atWordStart.size()) throw "the fast scan cannot test this byte";
            fast.atWordStart[fast.atWordStartCount++] = static_cast<char>(c);
        } else {
            if (fast.alwaysCount == fast.always.size()) throw "the fast scan cannot test this byte";
            fast.always[fast.alwaysCount++] = static_cast<char>(c);
        }
    }
    return fast;
}();

// The same bytes as two sixteen-entry tables, one for a byte's low four bits and one for its high four:
// a byte is in a class where both entries share one of the class's bits. Each class takes one bit per
// set of low halves its bytes have under one high half (the digits and ':' and '=' share one).
struct NibbleClasses {
    std::array<std::uint8_t, 16> low{}, high{};
    std::uint8_t always = 0, atWordStart = 0;  // the bits of each class
};

constexpr NibbleClasses nibbleClasses = [] {
    NibbleClasses classes;
    struct Bit {
        int kind;                // 0: always, 1: at a word's start
        std::uint16_t lows = 0;  // the low halves of its bytes
    };
    std::array<Bit, 8> bits{};
    std::size_t count = 0;
    const auto kindOf = [](unsigned char c) {
        if (isDigit(c)) return 0;
        for (std::size_t i = 0; i < fastScanBytes.alwaysCount; ++i)
            if (static_cast<unsigned char>(fastScanBytes.always[i]) == c) return 0;
        for (std::size_t i = 0; i < fastScanBytes.atWordStartCount; ++i)
            if (static_cast<unsigned char>(fastScanBytes.atWordStart[i]) == c) return 1;
        return -1;
    };
    for (int high = 0; high < 16; ++high) {
        for (int kind = 0; kind < 2; ++kind) {
            std::uint16_t lows = 0;
            for (int low = 0; low < 16; ++low)
                if (kindOf(static_cast<unsigned char>(high * 16 + low)) == kind) lows |= 1u << low;
            if (lows == 0) continue;
            std::size_t bit = 0;
            while (bit < count && !(bits[bit].kind == kind && bits[bit].lows == lows)) ++bit;
            if (bit == count) {
                if (count == bits.size()) throw "more kinds of bytes than the tables have bits";
                bits[count++] = {kind, lows};
            }
            const auto mask = static_cast<std::uint8_t>(1u << bit);
            classes.high[high] |= mask;
            for (int low = 0; low < 16; ++low)
                if (lows & (1u << low)) classes.low[low] |= mask;
            (kind == 0 ? classes.always : classes.atWordStart) |= mask;
        }
    }
    return classes;
}();

// What governed a number, an amount or an hour, for the one joined to it ("między 8:00 a 9:00").
std::optional<Government> governmentOfNumber(const TokenValue& value) {
    if (const auto* cardinal = std::get_if<CardinalToken>(&value)) return cardinal->context.governed;
    if (const auto* measure = std::get_if<MeasureToken>(&value)) return measure->context.governed;
    if (const auto* range = std::get_if<RangeToken>(&value)) return range->context.governed;
    if (const auto* time = std::get_if<TimeToken>(&value); time && time->grammaticalCase) {
        const Case c = *time->grammaticalCase;
        return Government{{c}, c, c, c};
    }
    return std::nullopt;
}

// The candidates in one block: a bit for each byte among the sixteen from `at` on (or thirty-two) that
// is a digit, one of fastScanBytes.always, a capital of fastScanBytes.atWordStart with no ASCII letter
// before it and no small one after it, or the last letter of one of dotlessEndings after its next to
// last and before no ASCII letter. The scan stops at no other byte (see mayStopAt); the bytes before and
// after the block must be there.
#if defined(__SSE2__)
std::uint32_t candidates16(const unsigned char* bytes, std::size_t at) {
    constexpr std::size_t alwaysCount = fastScanBytes.alwaysCount;
    constexpr std::size_t wordStartCount = fastScanBytes.atWordStartCount;
    constexpr std::size_t pairCount = dotlessEndings.second;
    // The bytes compared, each in all lanes, made once per run.
    struct Lanes {
        __m128i always[alwaysCount], wordStarts[wordStartCount], lasts[pairCount], befores[pairCount];
    };
    static const Lanes lanes = [] {
        Lanes made;
        for (std::size_t i = 0; i < alwaysCount; ++i) made.always[i] = _mm_set1_epi8(fastScanBytes.always[i]);
        for (std::size_t i = 0; i < wordStartCount; ++i)
            made.wordStarts[i] = _mm_set1_epi8(fastScanBytes.atWordStart[i]);
        for (std::size_t i = 0; i < pairCount; ++i) {
            made.lasts[i] = _mm_set1_epi8(static_cast<char>(dotlessEndings.first[i].last));
            made.befores[i] = _mm_set1_epi8(static_cast<char>(dotlessEndings.first[i].before));
        }
        return made;
    }();
    const auto inRange = [](__m128i x, char low, char high) {
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(low)), x),
                             _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(high)), x));
    };
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i smallBefore =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1)), _mm_set1_epi8(0x20));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
    __m128i stop = inRange(v, '0', '9'), wordStart = _mm_setzero_si128(), wordEnd = _mm_setzero_si128();
#pragma GCC unroll 16
    for (std::size_t i = 0; i < alwaysCount; ++i)
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, lanes.always[i]));
#pragma GCC unroll 16
    for (std::size_t i = 0; i < wordStartCount; ++i)
        wordStart = _mm_or_si128(wordStart, _mm_cmpeq_epi8(v, lanes.wordStarts[i]));
#pragma GCC unroll 16
    for (std::size_t i = 0; i < pairCount; ++i)
        wordEnd = _mm_or_si128(wordEnd, _mm_and_si128(_mm_cmpeq_epi8(v, lanes.lasts[i]),
                                                      _mm_cmpeq_epi8(smallBefore, lanes.befores[i])));
    const __m128i letterBefore = inRange(smallBefore, 'a', 'z');
    const __m128i letterAfter = inRange(_mm_or_si128(after, _mm_set1_epi8(0x20)), 'a', 'z');
    stop = _mm_or_si128(stop, _mm_andnot_si128(letterAfter, wordEnd));
    stop =
        _mm_or_si128(stop, _mm_andnot_si128(_mm_or_si128(letterBefore, inRange(after, 'a', 'z')), wordStart));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(stop));
}

// The classes the wider scan tests a byte's four high and four low bits for (a byte is in a class where
// the entries of both its halves share one of the class's bits), made from the tables above: besides
// nibbleClasses' two, the last letters of dotlessEndings; and, for the byte before, their next to last
// letters. The wider scan does not pair them: any next to last letter before any last one is a candidate,
// which lets a few more bytes through to mayStopAt (the "nt" of "moment") for far fewer steps a block.
struct EndingClasses {
    NibbleClasses byte;                                      // nibbleClasses and the last letters
    std::uint8_t last = 0;                                   // the bits of the last letters
    std::array<std::uint8_t, 16> beforeLow{}, beforeHigh{};  // the next to last letters, small
};

constexpr EndingClasses endingClasses = [] {
    EndingClasses classes;
    classes.byte = nibbleClasses;
    std::uint8_t used = nibbleClasses.always | nibbleClasses.atWordStart;
    std::array<std::uint16_t, 16> lastLows{}, beforeLows{};
    for (std::size_t i = 0; i < dotlessEndings.second; ++i) {
        const LetterPair pair = dotlessEndings.first[i];
        for (const unsigned char c : {pair.last, pair.before})
            if (c < 0x60 || c > 0x7F) throw "an ending that is not small letters";
        lastLows[pair.last >> 4] |= static_cast<std::uint16_t>(1u << (pair.last & 0x0F));
        beforeLows[pair.before >> 4] |= static_cast<std::uint16_t>(1u << (pair.before & 0x0F));
    }
    std::uint8_t beforeBit = 1;
    for (int high = 0; high < 16; ++high) {
        if (lastLows[high] != 0) {
            std::uint8_t bit = 1;
            while (bit != 0 && (used & bit) != 0) bit = static_cast<std::uint8_t>(bit << 1);
            if (bit == 0) throw "more kinds of bytes than the tables have bits";
            used |= bit;
            classes.last |= bit;
            classes.byte.high[high] |= bit;
            for (int low = 0; low < 16; ++low)
                if (lastLows[high] & (1u << low)) classes.byte.low[low] |= bit;
        }
        if (beforeLows[high] != 0) {
            if (beforeBit == 0) throw "more kinds of bytes than the tables have bits";
            classes.beforeHigh[high] |= beforeBit;
            for (int low = 0; low < 16; ++low)
                if (beforeLows[high] & (1u << low)) classes.beforeLow[low] |= beforeBit;
            beforeBit = static_cast<std::uint8_t>(beforeBit << 1);
        }
    }
    return classes;
}();

struct Lanes32 {
    __m256i low, high, beforeLow, beforeHigh;
};

// A sixteen-byte table in both halves of a register, as the byte shuffle looks it up.
__attribute__((target("avx2"), always_inline)) inline __m256i tableLanes(
    const std::array<std::uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

__attribute__((target("avx2"), always_inline)) inline Lanes32 makeLanes32() {
    return {tableLanes(endingClasses.byte.low), tableLanes(endingClasses.byte.high),
            tableLanes(endingClasses.beforeLow), tableLanes(endingClasses.beforeHigh)};
}

// Set where `x` lies in [low, high]: the bytes moved so that the range starts at -128, compared signed.
__attribute__((target("avx2"), always_inline)) inline __m256i inRange32(__m256i x, char low, char high) {
    const __m256i shifted = _mm256_add_epi8(x, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + (high - low) + 1)), shifted);
}

// The class bits of each byte of `x` in the tables `low` and `high`.
__attribute__((target("avx2"), always_inline)) inline __m256i classesOf(__m256i x, __m256i low,
                                                                        __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
                            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}

// Set where the classes of a byte hold none of `bits`.
__attribute__((target("avx2"), always_inline)) inline __m256i notInClass(__m256i classes, std::uint8_t bits) {
    return _mm256_cmpeq_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(static_cast<char>(bits))),
                             _mm256_setzero_si256());
}

// The candidates of thirty-two bytes, where the processor has AVX2, the classes found by endingClasses:
// worked out as the bytes that are none, so that each class's test is one comparison with zero.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t candidates32(const unsigned char* bytes,
                                                                                 std::size_t at,
                                                                                 const Lanes32& lanes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i smallBefore = _mm256_or_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at - 1)), _mm256_set1_epi8(0x20));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
    const __m256i classes = classesOf(v, lanes.low, lanes.high);
    const __m256i notAlways = notInClass(classes, nibbleClasses.always);
    const __m256i notWordStart = notInClass(classes, nibbleClasses.atWordStart);
    const __m256i notLast = notInClass(classes, endingClasses.last);
    const __m256i notBefore =
        _mm256_cmpeq_epi8(classesOf(smallBefore, lanes.beforeLow, lanes.beforeHigh), zero);
    const __m256i letterBefore = inRange32(smallBefore, 'a', 'z');
    const __m256i smallAfter = inRange32(after, 'a', 'z');
    const __m256i letterAfter = inRange32(_mm256_or_si256(after, _mm256_set1_epi8(0x20)), 'a', 'z');
    const __m256i notWordStartStop = _mm256_or_si256(_mm256_or_si256(notWordStart, letterBefore), smallAfter);
    const __m256i notEndingStop = _mm256_or_si256(_mm256_or_si256(notLast, notBefore), letterAfter);
    const __m256i none = _mm256_and_si256(_mm256_and_si256(notAlways, notWordStartStop), notEndingStop);
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

// How many blocks of `width` bytes from `from` on start before `limit` and lie, with the byte after them,
// in a text of `size` bytes; at most `room`.
constexpr std::size_t blocksFrom(std::size_t size, std::size_t limit, std::size_t from, std::size_t room,
                                 std::size_t width) {
    if (from >= limit || from + width + 1 > size) return 0;
    const std::size_t whole = (size - 1 - from) / width;  // blocks with the byte after them in the text
    const std::size_t beforeLimit = (limit - from + width - 1) / width;
    return std::min({whole, beforeLimit, room});
}
static_assert(blocksFrom(100, 100, 1, 64, 32) == 3 && blocksFrom(98, 100, 1, 64, 32) == 3 &&
              blocksFrom(97, 100, 1, 64, 32) == 2 && blocksFrom(1000, 34, 1, 64, 32) == 2 &&
              blocksFrom(1000, 33, 1, 64, 32) == 1 && blocksFrom(20, 100, 4, 64, 16) == 0);

// The candidates of the blocks of thirty-two bytes from `from` on, one mask a block into `masks`, while
// a block starts before `limit`, it and the byte after it are in the text and `masks` has room; gives
// how many blocks it looked at.
__attribute__((target("avx2"))) std::size_t scanBlocks32(const unsigned char* bytes, std::size_t size,
                                                         std::size_t limit, std::size_t from,
                                                         std::uint32_t* masks, std::size_t room) {
    const Lanes32 lanes = makeLanes32();
    const std::size_t count = blocksFrom(size, limit, from, room, 32);
    for (std::size_t k = 0; k < count; ++k, from += 32) masks[k] = candidates32(bytes, from, lanes);
    return count;
}

std::size_t scanBlocks16(const unsigned char* bytes, std::size_t size, std::size_t limit, std::size_t from,
                         std::uint32_t* masks, std::size_t room) {
    const std::size_t count = blocksFrom(size, limit, from, room, 16);
    for (std::size_t k = 0; k < count; ++k, from += 16) masks[k] = candidates16(bytes, from);
    return count;
}
#endif

}  // namespace

std::size_t candidateBlockWidth() {
#if defined(__SSE2__)
    static const std::size_t width = __builtin_cpu_supports("avx2") ? 32 : 16;
    return width;
#else
    return 1;
#endif
}

std::uint32_t candidatesAt(const unsigned char* bytes, std::size_t at) {
#if defined(__SSE2__)
    std::uint32_t mask = 0;
    if (candidateBlockWidth() == 32) {
        scanBlocks32(bytes, at + 33, at + 1, at, &mask, 1);
        return mask;
    }
    return candidates16(bytes, at);
#else
    return stops[bytes[at]] != Stop::none;
#endif
}

std::size_t Tagger::nextCandidate(const unsigned char* bytes, std::size_t size, std::size_t width) {
    const unsigned shift = width == 32 ? 5 : 4;
    for (;;) {
        if (at_ < masksEnd_) {
            // The first candidate from at_ on among the blocks scanned.
            const std::size_t offset = at_ > masksAt_ ? at_ - masksAt_ : 0;
            std::size_t block = offset >> shift;
            const std::size_t blocks = (masksEnd_ - masksAt_) >> shift;
            std::uint32_t mask = masks_[block] & (~std::uint32_t{0} << (offset & (width - 1)));
            for (;;) {
                if (mask != 0)
                    return masksAt_ + (block << shift) + static_cast<std::size_t>(__builtin_ctz(mask));
                if (++block == blocks) break;
                mask = masks_[block];
            }
        }
        const std::size_t from = at_ > masksEnd_ ? at_ : masksEnd_;
        // The first byte, and the last ones where no whole block is left, are looked at one by one.
        if (from == 0 || width == 1 || from + width + 1 > size) {
            masksAt_ = masksEnd_ = from + 1;
            return from;
        }
        std::size_t blocks = 0;
#if defined(__SSE2__)
        blocks = width == 32 ? scanBlocks32(bytes, size, end_, from, masks_.data(), masks_.size())
                             : scanBlocks16(bytes, size, end_, from, masks_.data(), masks_.size());
#endif
        if (blocks == 0) return from;  // at the end of the part
        masksAt_ = from;
        masksEnd_ = from + (blocks << shift);
    }
}

bool mayStop(const unsigned char* bytes, std::size_t size, std::size_t at) {
    return mayStopAt(bytes, size, at, stops[bytes[at]]);
}

bool Tagger::next(Token& token) {
    if (pending_) {
        token = std::move(*pending_);
        pending_.reset();
        at_ = lastEnd_ = token.end;
        return true;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    const Text text(text_);
    const std::size_t width = candidateBlockWidth();
    // What the classes read stays the same until a token is found, which ends the call.
    Scan scan{text, lexicon_, lastEnd_, numberEnd_, numberGovernment_, numberWasHour_};
    while (at_ < end_) {
        at_ = nextCandidate(bytes, size, width);
        if (at_ >= end_) break;
        const Stop stop = stops[bytes[at_]];
        if (!mayStopAt(bytes, size, at_, stop)) {
            ++at_;
            continue;
        }
        if (tagAt(scan, at_, stop, token)) {
            if (token.begin < lastEnd_) token.begin = lastEnd_;
            at_ = lastEnd_ = token.end;
            const bool number = std::holds_alternative<CardinalToken>(token.value) ||
                                std::holds_alternative<MeasureToken>(token.value) ||
                                std::holds_alternative<DecimalToken>(token.value);
            // A times sign after it, directly or past one space ("3 x 5"): looked for only where one is.
            const unsigned char next = isSpace(text[token.end]) ? text[token.end + 1] : text[token.end];
            if (number && !token.endsSentence && timesSigns.view().find(static_cast<char>(next)) != std::string_view::npos) {
                const bool hexadecimal = token.end - token.begin == 1 && bytes[token.begin] == '0';
                pending_ = timesAfter(text, token.end, hexadecimal);
            }
            if (const auto governed = governmentOfNumber(token.value)) {
                numberEnd_ = token.end;
                numberGovernment_ = *governed;
                numberWasHour_ = std::holds_alternative<TimeToken>(token.value);
            }
            return true;
        }
        ++at_;
    }
    return false;
}

std::optional<Token> Tagger::next() {
    Token token;
    if (!next(token)) return std::nullopt;
    return token;
}

}  // namespace mowa::normalize
