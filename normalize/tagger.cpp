#include "normalize/tagger.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "normalize/char_classes.h"
#include "normalize/scan.h"

namespace mowa::normalize {

namespace {

// What the scan stops at; it passes over everything else, most of a text, one table lookup a byte.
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

// The token the scan finds where it stopped, if any.
std::optional<Token> tagAt(Scan& s, std::size_t at, Stop stop) {
    const Text& t = s.t;
    switch (stop) {
        case Stop::digit:
            return tagDigits(s, at);
        case Stop::symbol:
            return tagSymbol(s, at);
        case Stop::abbreviationEnd:
            if (t[at] == '.') {
                if (auto name = tagDottedName(s, at)) return name;
            }
            return tagAbbreviationEndingAt(s, at);
        case Stop::at:
            return tagEmail(s, at);
        case Stop::colon:
            return tagSchemeAddress(s, at);
        case Stop::roman:
            return tagRoman(s, at);
        case Stop::slash:
            return tagPath(s, at);
        case Stop::none:
            break;
    }
    return std::nullopt;
}

// A dot after no letter, an r or g inside a word, and a capital inside a word stop nothing: they are
// passed over at once.
bool mayStopAt(const unsigned char* bytes, std::size_t size, std::size_t at, Stop stop) {
    switch (stop) {
        case Stop::abbreviationEnd:
            // A dot after a word or a number, or before one (".lzma").
            if (bytes[at] == '.')
                return (at > 0 && (isLetter(bytes[at - 1]) || isDigit(bytes[at - 1]))) ||
                       (at + 1 < size && isLetter(bytes[at + 1]) && bytes[at + 1] < 0x80);
            return at + 1 == size || !isLetter(bytes[at + 1]);
        case Stop::roman:
            return at == 0 || !isLetter(bytes[at - 1]);
        case Stop::none:
            return false;
        default:
            return true;
    }
}

// ---- The fast scan ---------------------------------------------------------------------------------

// The bytes the scan stops at, taken from its table by the test each needs: letters that end an
// abbreviation stop only where no letter follows them, the capitals of Roman numerals only where none
// precedes them, every other byte always (the digits, a range of their own, are left out).
struct FastScanBytes {
    std::array<char, 16> always{};
    std::size_t alwaysCount = 0;
    std::array<char, 8> atWordEnd{};
    std::size_t atWordEndCount = 0;
    std::array<char, 8> atWordStart{};
    std::size_t atWordStartCount = 0;
};

constexpr FastScanBytes fastScanBytes = [] {
    FastScanBytes fast;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (stops[c] == Stop::none || isDigit(c)) continue;
        if (stops[c] == Stop::abbreviationEnd && isLetter(c)) {
            if (c >= 0x80 || fast.atWordEndCount == fast.atWordEnd.size()) throw "the fast scan cannot test this byte";
            fast.atWordEnd[fast.atWordEndCount++] = static_cast<char>(c);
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

// The context of a token that counts something, for the number joined to it.
const Context* contextOfNumber(const TokenValue& value) {
    if (const auto* cardinal = std::get_if<CardinalToken>(&value)) return &cardinal->context;
    if (const auto* measure = std::get_if<MeasureToken>(&value)) return &measure->context;
    if (const auto* range = std::get_if<RangeToken>(&value)) return &range->context;
    return nullptr;
}

}  // namespace

std::size_t skipQuietBytes(const unsigned char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
    const auto inRange = [](__m128i x, char low, char high) {
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(low)), x),
                             _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(high)), x));
    };
    // An ASCII letter, either case.
    const auto asciiLetter = [&](__m128i x) { return inRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'z'); };
    if (at == 0) {
        if (size == 0 || stops[bytes[0]] != Stop::none) return 0;
        at = 1;
    }
    // Sixteen bytes with the byte before and the byte after each.
    for (; at + 17 <= size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        __m128i stop = inRange(v, '0', '9');
        for (std::size_t i = 0; i < fastScanBytes.alwaysCount; ++i)
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(fastScanBytes.always[i])));
        __m128i wordEnd = _mm_setzero_si128(), wordStart = _mm_setzero_si128();
        for (std::size_t i = 0; i < fastScanBytes.atWordEndCount; ++i)
            wordEnd = _mm_or_si128(wordEnd, _mm_cmpeq_epi8(v, _mm_set1_epi8(fastScanBytes.atWordEnd[i])));
        for (std::size_t i = 0; i < fastScanBytes.atWordStartCount; ++i)
            wordStart = _mm_or_si128(wordStart, _mm_cmpeq_epi8(v, _mm_set1_epi8(fastScanBytes.atWordStart[i])));
        stop = _mm_or_si128(stop, _mm_andnot_si128(asciiLetter(after), wordEnd));
        stop = _mm_or_si128(stop, _mm_andnot_si128(asciiLetter(before), wordStart));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    return at;
}

bool mayStop(const unsigned char* bytes, std::size_t size, std::size_t at) {
    return mayStopAt(bytes, size, at, stops[bytes[at]]);
}

std::optional<Token> Tagger::next() {
    if (pending_) {
        std::optional<Token> token = std::move(pending_);
        pending_.reset();
        at_ = lastEnd_ = token->end;
        return token;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    const Text text(text_);
    while (at_ < size) {
        at_ = skipQuietBytes(bytes, at_, size);
        if (at_ == size) break;
        const Stop stop = stops[bytes[at_]];
        if (!mayStopAt(bytes, size, at_, stop)) {
            ++at_;
            continue;
        }
        Scan scan{text, lexicon_, lastEnd_, numberEnd_, numberGovernment_};
        if (std::optional<Token> token = tagAt(scan, at_, stop)) {
            if (token->begin < lastEnd_) token->begin = lastEnd_;
            at_ = lastEnd_ = token->end;
            const bool number = std::holds_alternative<CardinalToken>(token->value) ||
                                std::holds_alternative<MeasureToken>(token->value) ||
                                std::holds_alternative<DecimalToken>(token->value);
            if (number && !token->endsSentence) {
                const bool hexadecimal = token->end - token->begin == 1 && bytes[token->begin] == '0';
                pending_ = timesAfter(text, token->end, hexadecimal);
            }
            if (const Context* context = contextOfNumber(token->value)) {
                numberEnd_ = token->end;
                numberGovernment_ = context->governed;
            }
            return token;
        }
        ++at_;
    }
    return std::nullopt;
}

}  // namespace mowa::normalize
