#include "normalize/tagger.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"

namespace mowa::normalize {

namespace {

constexpr std::size_t none = std::string_view::npos;

// The text, read without care for its ends: a position past the end gives byte 0, which is in no class
// (a NUL inside the text is in none either, so both read the same).
class Text {
public:
    explicit Text(std::string_view text) : text_(text) {}
    std::size_t size() const { return text_.size(); }
    unsigned char operator[](std::size_t at) const {
        return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0;
    }
    unsigned char before(std::size_t at) const { return at > 0 ? (*this)[at - 1] : 0; }
    std::string_view slice(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }
    // The signs compared are a few bytes long: a plain loop beats a call to memcmp.
    bool holdsAt(std::size_t at, std::string_view bytes) const {
        if (at > text_.size() || bytes.size() > text_.size() - at) return false;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (text_[at + i] != bytes[i]) return false;
        return true;
    }
    // One past the run of digits that starts at `from` (`from` itself when there is none there).
    std::size_t digitsEnd(std::size_t from) const {
        while (isDigit((*this)[from])) ++from;
        return from;
    }

private:
    std::string_view text_;
};

// The value of a run of at most four digits.
unsigned valueOf(std::string_view digits) {
    unsigned value = 0;
    for (char d : digits) value = value * 10 + static_cast<unsigned>(d - '0');
    return value;
}

// The rows of a table whose key starts with each byte, in table order, so a lookup compares a few rows
// at most (and a longer sign still comes before its beginning).
template <std::size_t Most>
struct RowsByFirstByte {
    std::array<std::array<std::uint8_t, Most>, 256> rows{};
    std::array<std::uint8_t, 256> count{};
};

template <std::size_t Most, class Table, class Key>
constexpr RowsByFirstByte<Most> indexByFirstByte(const Table& table, Key key) {
    RowsByFirstByte<Most> index;
    for (std::size_t row = 0; row < std::size(table); ++row) {
        const auto first = static_cast<unsigned char>(key(table[row])[0]);
        if (index.count[first] == Most) throw "more rows start with one byte than the index holds";
        index.rows[first][index.count[first]++] = static_cast<std::uint8_t>(row);
    }
    return index;
}

// ---- Words around a number -------------------------------------------------------------------------

// The month (1 to 12) whose genitive name is `word`, its first letter perhaps a capital; 0 for none.
int monthOf(std::string_view word) {
    for (int m = 0; m < 12; ++m) {
        const std::string_view name = monthGenitives[m];
        if (word.size() == name.size() &&
            lowerCase(static_cast<unsigned char>(word[0])) == static_cast<unsigned char>(name[0]) &&
            word.substr(1) == name.substr(1))
            return m + 1;
    }
    return 0;
}

constexpr std::size_t longestMonthName = [] {
    std::size_t longest = 0;
    for (std::string_view name : monthGenitives) longest = name.size() > longest ? name.size() : longest;
    return longest;
}();

// The whole word that starts at `at`, if it is at most `longest` letters long.
std::string_view wordAt(const Text& t, std::size_t at, std::size_t longest) {
    std::size_t end = at;
    while (isLetter(t[end])) {
        if (++end - at > longest) return {};
    }
    return t.slice(at, end);
}

// The whole word that ends just before `end`, if it is at most `longest` letters long.
std::string_view wordBefore(const Text& t, std::size_t end, std::size_t longest) {
    std::size_t start = end;
    while (start > 0 && isLetter(t[start - 1])) {
        if (end - --start > longest) return {};
    }
    return t.slice(start, end);
}

// A month's genitive name, after one space, follows `end` ("15 maja").
bool monthNameAfter(const Text& t, std::size_t end) {
    return isSpace(t[end]) && monthOf(wordAt(t, end + 1, longestMonthName)) != 0;
}

// A month's genitive name, and one space, come before `at` ("maja 2026").
bool monthNameBefore(const Text& t, std::size_t at) {
    return at >= 2 && isSpace(t[at - 1]) && monthOf(wordBefore(t, at - 1, longestMonthName)) != 0;
}

// The word before `at`, past one space, is "w" or "we": the year that follows is in the locative.
bool afterPrepositionW(const Text& t, std::size_t at) {
    if (at < 2 || !isSpace(t[at - 1])) return false;
    const std::string_view word = wordBefore(t, at - 1, 2);
    return !word.empty() && lowerCase(static_cast<unsigned char>(word[0])) == 'w' &&
           (word.size() == 1 || word[1] == 'e');
}

// The end of the "r." that follows a year at `end`, directly or after one space; `none` without one.
std::size_t yearAbbreviationEnd(const Text& t, std::size_t end) {
    if (isSpace(t[end])) ++end;
    return t.holdsAt(end, yearAbbreviation) ? end + yearAbbreviation.view().size() : none;
}

// The dot before `end` closes a sentence as well: past spaces and line ends comes a capital, or nothing.
bool sentenceEndsAt(const Text& t, std::size_t end) {
    while (end < t.size() && isBlank(t[end])) ++end;
    return end == t.size() || isCapital(t[end]);
}

constexpr auto unitRows = indexByFirstByte<4>(units, [](const Unit& unit) { return unit.sign.view(); });

// The unit at `at`, directly or after one space, with no letter after it; its end goes to `end`.
const Unit* unitAt(const Text& t, std::size_t at, std::size_t& end) {
    for (std::size_t from : {at, at + 1}) {
        if (from != at && !isSpace(t[at])) break;
        const unsigned char first = t[from];
        for (std::size_t k = 0; k < unitRows.count[first]; ++k) {
            const Unit& unit = units[unitRows.rows[first][k]];
            const std::string_view sign = unit.sign;
            if (t.holdsAt(from, sign) && !isLetter(t[from + sign.size()])) {
                end = from + sign.size();
                return &unit;
            }
        }
    }
    return nullptr;
}

// A '-' before a number is a minus at the start of the text or after white space or '('.
bool minusBefore(const Text& t, std::size_t at) {
    return at >= 1 && t[at - 1] == '-' && (at == 1 || isBlank(t[at - 2]) || t[at - 2] == '(');
}

// ---- The classes, each tried where a run of digits starts ------------------------------------------

// H:MM or HH:MM, the hour 0 to 23 and the minutes 00 to 59.
bool tagTime(const Text& t, std::size_t at, std::size_t runEnd, Token& token) {
    if (runEnd - at > 2 || t[runEnd] != ':') return false;
    const std::size_t minutesEnd = t.digitsEnd(runEnd + 1);
    if (minutesEnd - (runEnd + 1) != 2) return false;
    const std::string_view hour = t.slice(at, runEnd), minutes = t.slice(runEnd + 1, minutesEnd);
    if (valueOf(hour) > 23 || valueOf(minutes) > 59) return false;
    token.kind = TokenClass::time;
    token.hour = hour;
    token.minutes = minutes;
    token.end = minutesEnd;
    return true;
}

// D.M.YYYY, each of day and month one or two digits: the day 1 to 31, the month 1 to 12, the year four
// digits not starting with 0; an "r." after it is read too.
bool tagDate(const Text& t, std::size_t at, std::size_t runEnd, Token& token) {
    if (runEnd - at > 2 || t[runEnd] != '.') return false;
    const std::size_t monthEnd = t.digitsEnd(runEnd + 1);
    const std::size_t monthLength = monthEnd - (runEnd + 1);
    if (monthLength < 1 || monthLength > 2 || t[monthEnd] != '.') return false;
    const std::size_t yearEnd = t.digitsEnd(monthEnd + 1);
    if (yearEnd - (monthEnd + 1) != 4 || t[monthEnd + 1] == '0') return false;
    const std::string_view day = t.slice(at, runEnd), month = t.slice(runEnd + 1, monthEnd);
    if (valueOf(day) < 1 || valueOf(day) > 31 || valueOf(month) < 1 || valueOf(month) > 12) return false;
    token.kind = TokenClass::date;
    token.day = day;
    token.month = month;
    token.year = t.slice(monthEnd + 1, yearEnd);
    token.end = yearEnd;
    if (const std::size_t wordEnd = yearAbbreviationEnd(t, yearEnd); wordEnd != none) {
        token.withYearWord = true;
        token.end = wordEnd;
        token.endsSentence = sentenceEndsAt(t, wordEnd);
    }
    return true;
}

// A four-digit number not starting with 0, followed by "r." or following a month's name.
bool tagYear(const Text& t, std::size_t at, std::size_t runEnd, Token& token) {
    if (runEnd - at != 4 || t[at] == '0') return false;
    const std::size_t wordEnd = yearAbbreviationEnd(t, runEnd);
    if (wordEnd == none && !monthNameBefore(t, at)) return false;
    token.kind = TokenClass::year;
    token.year = t.slice(at, runEnd);
    token.end = runEnd;
    if (wordEnd != none) {
        token.withYearWord = true;
        token.end = wordEnd;
        token.endsSentence = sentenceEndsAt(t, wordEnd);
        if (afterPrepositionW(t, at)) token.yearCase = OrdinalCase::masculineLocative;
    }
    return true;
}

// A day 1 to 31 (one digit or two, a leading zero allowed) followed by one space and a month's name.
bool tagDayOfMonth(const Text& t, std::size_t at, std::size_t runEnd, Token& token) {
    if (runEnd - at > 2) return false;
    const std::string_view day = t.slice(at, runEnd);
    if (valueOf(day) < 1 || valueOf(day) > 31 || !monthNameAfter(t, runEnd)) return false;
    token.kind = TokenClass::dayOfMonth;
    token.day = day;
    token.end = runEnd;
    return true;
}

// Any other number: whole, grouped in thousands, with a fraction; a minus before it, a unit after it.
void tagNumber(const Text& t, std::size_t at, std::size_t runEnd, Token& token) {
    NumberParts& number = token.number;
    std::size_t end = runEnd;
    // Groups of exactly three digits after one space each follow a first group of one to three.
    if (runEnd - at <= 3 && t[at] != '0') {
        while (isSpace(t[end]) && t.digitsEnd(end + 1) - (end + 1) == 3) end += 4;
    }
    number.whole = t.slice(at, end);
    if ((t[end] == ',' || t[end] == '.') && isDigit(t[end + 1])) {
        number.separator = static_cast<char>(t[end]);
        const std::size_t fractionStart = end + 1;
        end = t.digitsEnd(fractionStart);
        // After a dot, every further ".digits" is read with "kropka" too (1.2.3, 192.168.0.1): a dot
        // between digits never ends a sentence.
        if (number.separator == '.') {
            while (t[end] == '.' && isDigit(t[end + 1])) end = t.digitsEnd(end + 1);
        }
        number.fraction = t.slice(fractionStart, end);
    }
    token.kind = number.separator ? TokenClass::decimal : TokenClass::cardinal;
    if (minusBefore(t, at)) {
        number.minus = true;
        token.begin = at - 1;
    }
    std::size_t unitEnd = 0;
    if (const Unit* unit = unitAt(t, end, unitEnd)) {
        token.kind = TokenClass::measure;
        token.unit = unit;
        end = unitEnd;
        std::size_t countedEnd = 0;
        const Unit* counted = unit->multiplier ? unitAt(t, end, countedEnd) : nullptr;
        if (counted && !counted->multiplier) {
            token.countedUnit = counted;
            end = countedEnd;
        } else if (unit->mayEndSentence) {
            token.endsSentence = sentenceEndsAt(t, end);
        }
    }
    token.end = end;
}

Token tagDigits(const Text& t, std::size_t at) {
    Token token;
    token.begin = at;
    const std::size_t runEnd = t.digitsEnd(at);
    // A fraction after the run makes it a number whatever else it could be.
    const bool fractionFollows = (t[runEnd] == ',' || t[runEnd] == '.') && isDigit(t[runEnd + 1]);
    if (tagTime(t, at, runEnd, token) || tagDate(t, at, runEnd, token)) return token;
    if (!fractionFollows && (tagYear(t, at, runEnd, token) || tagDayOfMonth(t, at, runEnd, token)))
        return token;
    tagNumber(t, at, runEnd, token);
    return token;
}

// ---- Abbreviations and symbols ---------------------------------------------------------------------

constexpr auto abbreviationRows =
    indexByFirstByte<4>(abbreviations, [](const Abbreviation& a) { return a.written.view(); });

// The most letters an abbreviation has before its first dot, or in all.
constexpr std::size_t longestAbbreviationWord = [] {
    std::size_t longest = 0;
    for (const Abbreviation& a : abbreviations) {
        const std::string_view written = a.written;
        std::size_t letters = 0;
        while (letters < written.size() && isLetter(static_cast<unsigned char>(written[letters]))) ++letters;
        longest = letters > longest ? letters : longest;
    }
    return longest;
}();

// The abbreviation whose word starts at `at`. A whole word only: no letter before it, and no dot that
// ends a word or a number either ("www.ok.pl", "onet.pl." hold no abbreviation); a dotless one has no
// letter after it.
std::optional<Token> tagAbbreviation(const Text& t, std::size_t at) {
    const unsigned char before = t.before(at);
    if (isLetter(before)) return std::nullopt;
    if (before == '.' && at >= 2 && (isLetter(t[at - 2]) || isDigit(t[at - 2]))) return std::nullopt;
    const unsigned char first = lowerCase(t[at]);
    for (std::size_t k = 0; k < abbreviationRows.count[first]; ++k) {
        const Abbreviation& a = abbreviations[abbreviationRows.rows[first][k]];
        const std::string_view written = a.written;
        if (!t.holdsAt(at + 1, written.substr(1))) continue;
        const std::size_t end = at + written.size();
        if (written.back() != '.' && isLetter(t[end])) continue;
        Token token;
        token.kind = TokenClass::abbreviation;
        token.begin = at;
        token.end = end;
        token.abbreviation = &a;
        token.endsSentence = a.mayEndSentence && sentenceEndsAt(t, end);
        return token;
    }
    return std::nullopt;
}

// The abbreviation that ends at `at`, at its dot or at the last letter of one without a dot: its word
// is found by going back over at most as many letters as an abbreviation has, to no earlier than `from`.
std::optional<Token> tagAbbreviationEndingAt(const Text& t, std::size_t at, std::size_t from) {
    const std::size_t wordEnd = t[at] == '.' ? at : at + 1;
    if (wordEnd != at && isLetter(t[wordEnd])) return std::nullopt;  // a g or r inside a word
    std::size_t start = wordEnd;
    while (start > from && isLetter(t[start - 1])) {
        if (wordEnd - --start > longestAbbreviationWord) return std::nullopt;
    }
    if (start == wordEnd) return std::nullopt;
    return tagAbbreviation(t, start);
}

// A symbol with white space, or the text's start or end, on both sides.
std::optional<Token> tagSymbol(const Text& t, std::size_t at) {
    if (at > 0 && !isBlank(t[at - 1])) return std::nullopt;
    if (at + 1 < t.size() && !isBlank(t[at + 1])) return std::nullopt;
    for (const Symbol& s : symbols) {
        if (s.written.view() != t.slice(at, at + 1)) continue;
        Token token;
        token.kind = TokenClass::symbol;
        token.begin = at;
        token.end = at + 1;
        token.symbol = &s;
        return token;
    }
    return std::nullopt;
}

// What the scan stops at; it passes over everything else, most of a text, one table lookup a byte. A
// digit starts a number (and every run of digits is read); a symbol may stand alone; a dot, or the last
// letter of an abbreviation without one, may end an abbreviation.
enum class Stop : unsigned char { none, digit, symbol, abbreviationEnd };

constexpr std::array<Stop, 256> stops = [] {
    std::array<Stop, 256> stop{};
    for (int b = '0'; b <= '9'; ++b) stop[b] = Stop::digit;
    for (int b = 0; b < 256; ++b)
        if (isSymbol(static_cast<unsigned char>(b))) stop[b] = Stop::symbol;
    for (const Abbreviation& a : abbreviations)
        stop[static_cast<unsigned char>(a.written.view().back())] = Stop::abbreviationEnd;
    return stop;
}();
static_assert(stops['.'] == Stop::abbreviationEnd && stops['r'] == Stop::abbreviationEnd &&
              stops['a'] == Stop::none);

// Most dots and most r's and g's end no abbreviation: a dot after no letter, or a letter inside a word,
// is passed over at once.
inline bool mayEndAbbreviation(const unsigned char* bytes, std::size_t size, std::size_t at) {
    if (bytes[at] == '.') return at > 0 && isLetter(bytes[at - 1]);
    return at + 1 == size || !isLetter(bytes[at + 1]);
}

// The token the scan finds where it stopped, if any; `lastEnd` is where the last token ended.
[[gnu::noinline]] std::optional<Token> tagAt(const Text& t, std::size_t at, Stop stop, std::size_t lastEnd) {
    switch (stop) {
        case Stop::digit:
            return tagDigits(t, at);
        case Stop::symbol:
            return tagSymbol(t, at);
        case Stop::abbreviationEnd:
            return tagAbbreviationEndingAt(t, at, lastEnd);
        case Stop::none:
            break;
    }
    return std::nullopt;
}

}  // namespace

// The scan passes over sixteen bytes at a time while none of them can stop it: no digit, no symbol, no
// dot, no r or g before a byte that is not an ASCII letter (the abbreviations without a dot end in r or
// g). Most of a text is passed over so; a byte it stops at is then looked at one by one as before.
constexpr bool stopsAreTheFastScansBytes = [] {
    for (int b = 0; b < 256; ++b) {
        const bool fast = (b >= '0' && b <= '9') || b == '.' || b == '&' || b == '+' || b == '=' ||
                          b == 0xA7 || b == 'r' || b == 'g';
        if (fast != (stops[b] != Stop::none)) return false;
    }
    return true;
}();
static_assert(stopsAreTheFastScansBytes, "the sixteen-byte scan must stop at every byte the table stops at");

std::size_t skipQuietBytes(const unsigned char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8('9');
    const __m128i a = _mm_set1_epi8('a'), z = _mm_set1_epi8('z'), caseBit = _mm_set1_epi8(0x20);
    // Sixteen bytes and the byte after each: the next byte tells whether an r or a g ends its word.
    for (; at + 17 <= size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const auto inRange = [](__m128i x, __m128i low, __m128i high) {
            return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, low), x),
                                 _mm_cmpeq_epi8(_mm_min_epu8(x, high), x));
        };
        const __m128i digit = inRange(v, zero, nine);
        const __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(v, _mm_set1_epi8('='))),
                _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA7)))));
        const __m128i rOrG =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('g')));
        const __m128i asciiLetterAfter = inRange(_mm_or_si128(after, caseBit), a, z);
        const __m128i wordEnd = _mm_andnot_si128(asciiLetterAfter, rOrG);
        const int stop = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, marks), wordEnd));
        if (stop != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(stop)));
    }
#endif
    return at;
}

std::optional<Token> Tagger::next() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    while (at_ < size) {
        at_ = skipQuietBytes(bytes, at_, size);
        if (at_ == size) break;
        const Stop stop = stops[bytes[at_]];
        if (stop == Stop::none || (stop == Stop::abbreviationEnd && !mayEndAbbreviation(bytes, size, at_))) {
            ++at_;
            continue;
        }
        if (std::optional<Token> token = tagAt(Text(text_), at_, stop, lastEnd_)) {
            at_ = lastEnd_ = token->end;
            return token;
        }
        ++at_;
    }
    return std::nullopt;
}

}  // namespace mowa::normalize
