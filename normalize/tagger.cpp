#include "normalize/tagger.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "normalize/address_words.h"
#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"
#include "normalize/declension.h"
#include "normalize/governors.h"
#include "normalize/output_buffer.h"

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
    // One past the run of letters that starts at `from`.
    std::size_t lettersEnd(std::size_t from) const {
        while (isLetter((*this)[from])) ++from;
        return from;
    }

private:
    std::string_view text_;
};

// The value of a run of digits, the spaces or dots between groups skipped.
std::uint64_t valueOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (char d : digits)
        if (isDigit(static_cast<unsigned char>(d))) value = value * 10 + static_cast<unsigned>(d - '0');
    return value;
}

// `word` is `small` (written in small letters), its first letter perhaps a capital.
bool isWord(std::string_view word, std::string_view small) {
    return word.size() == small.size() && !word.empty() &&
           lowerCase(static_cast<unsigned char>(word[0])) == static_cast<unsigned char>(small[0]) &&
           word.substr(1) == small.substr(1);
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

// ---- Words around a token ----------------------------------------------------------------------------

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
    if (start > 0 && isDigit(t[start - 1])) return {};  // part of "MP3a"
    return t.slice(start, end);
}

// The word before `at` past one space, with its dot if it has one ("ok."); empty where there is none.
std::string_view wordBeforeSpace(const Text& t, std::size_t at, std::size_t longest = 24) {
    if (at < 2 || !isSpace(t[at - 1])) return {};
    std::size_t end = at - 1;
    if (t[end - 1] == '.') {
        const std::string_view word = wordBefore(t, end - 1, longest);
        return word.empty() ? word : t.slice(end - 1 - word.size(), end);
    }
    return wordBefore(t, end, longest);
}

// The word after `end` past one space; empty where there is none.
std::string_view wordAfterSpace(const Text& t, std::size_t end, std::size_t longest = 32) {
    if (!isSpace(t[end])) return {};
    const std::string_view word = wordAt(t, end + 1, longest);
    return word;
}

constexpr std::size_t longestGovernor = [] {
    std::size_t longest = 0;
    for (const Governor& g : governors) longest = g.word.view().size() > longest ? g.word.view().size() : longest;
    return longest;
}();

// What the word before `at` governs: a preposition such as "do" or "z", or "ok.".
Government governedBefore(const Text& t, std::size_t at, bool beforeNumber) {
    const std::string_view word = wordBeforeSpace(t, at, longestGovernor);
    if (word.empty()) return {};
    for (const Governor& g : governors)
        if ((!beforeNumber || !g.nounsOnly) && isWord(word, g.word)) return g.government;
    return {};
}

// The readings of the noun after `end` past one space, or of an adjective and the noun after it.
Readings readingsAfter(const Text& t, std::size_t end, Lexicon& lexicon) {
    if (!lexicon.hasDictionary()) return {};
    const std::string_view word = wordAfterSpace(t, end);
    if (word.empty() || isLetter(t[end + 1 + word.size()]) || isDigit(t[end + 1 + word.size()])) return {};
    const Readings readings = lexicon.readingsOf(word);
    if (readings.noun || !readings.adjective) return readings;
    const std::size_t wordEnd = end + 1 + word.size();
    const std::string_view next = wordAfterSpace(t, wordEnd);
    if (next.empty()) return readings;
    const Readings& noun = lexicon.readingsOf(next);
    return noun.noun ? readings.agreeingWith(noun) : readings;
}

// The readings of the word before `at` past one space.
Readings readingsBefore(const Text& t, std::size_t at, Lexicon& lexicon) {
    if (!lexicon.hasDictionary() || at < 2 || !isSpace(t[at - 1])) return {};
    const std::string_view word = wordBefore(t, at - 1, 32);
    return word.empty() ? Readings{} : lexicon.readingsOf(word);
}

// The month (1 to 12) whose genitive name is `word`, its first letter perhaps a capital; 0 for none.
int monthOf(std::string_view word) {
    for (int m = 0; m < 12; ++m)
        if (isWord(word, monthGenitives[m])) return m + 1;
    return 0;
}

constexpr std::size_t longestMonthName = [] {
    std::size_t longest = 0;
    for (std::string_view name : monthGenitives) longest = name.size() > longest ? name.size() : longest;
    return longest;
}();

// A month's genitive name, after one space, follows `end` ("15 maja").
bool monthNameAfter(const Text& t, std::size_t end) {
    return monthOf(wordAfterSpace(t, end, longestMonthName)) != 0;
}

// A month's genitive name, and one space, come before `at` ("maja 2026").
bool monthNameBefore(const Text& t, std::size_t at) {
    return at >= 2 && isSpace(t[at - 1]) && monthOf(wordBefore(t, at - 1, longestMonthName)) != 0;
}

// The dot before `end` closes a sentence as well: past spaces and line ends comes a capital, or nothing.
bool sentenceEndsAt(const Text& t, std::size_t end) {
    while (end < t.size() && isBlank(t[end])) ++end;
    return end == t.size() || isCapital(t[end]);
}

// Only white space stands between the start of the line and `at`: a list item's number.
bool startsLine(const Text& t, std::size_t at) {
    while (at > 0 && (t[at - 1] == ' ' || t[at - 1] == '\t')) --at;
    return at == 0 || t[at - 1] == '\n' || t[at - 1] == '\r';
}

// One decimal digit of a Roman numeral at `at`, spelt with the letters for one, five and ten of its
// order: I, V and X for the units, X, L and C for the tens, C, D and M for the hundreds.
unsigned romanDigit(std::string_view letters, std::size_t& at, char one, char five, char ten) {
    const auto is = [&](std::size_t i, char c) { return i < letters.size() && letters[i] == c; };
    if (is(at, one) && (is(at + 1, ten) || is(at + 1, five))) {
        const unsigned value = is(at + 1, ten) ? 9 : 4;
        at += 2;
        return value;
    }
    unsigned value = 0;
    if (is(at, five)) {
        value = 5;
        ++at;
    }
    for (int k = 0; k < 3 && is(at, one); ++k, ++at) ++value;
    return value;
}

// The value of a Roman numeral written in capitals in its one right spelling (MCMXCIX, not IM); 0 for
// anything else.
unsigned romanValue(std::string_view letters) {
    std::size_t at = 0;
    unsigned value = 0;
    for (int k = 0; k < 3 && at < letters.size() && letters[at] == 'M'; ++k, ++at) value += 1000;
    value += 100 * romanDigit(letters, at, 'C', 'D', 'M');
    value += 10 * romanDigit(letters, at, 'X', 'L', 'C');
    value += romanDigit(letters, at, 'I', 'V', 'X');
    return at == letters.size() ? value : 0;
}

bool isRomanLetter(unsigned char c) {
    return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M';
}

// ---- Time words ----------------------------------------------------------------------------------------

struct HourWord {
    Word word;
    CaseSet cases;  // empty: the case of "godz." comes from the word before it
};

// clang-format off
constexpr HourWord hourWords[] = {
    {"godz.",    {}},
    {"godzina",  {Case::nom}},
    {"godziny",  {Case::gen}},
    {"godzinie", {Case::loc, Case::dat}},
    {"godzinę",  {Case::acc}},
    {"godziną",  {Case::inst}},
};
// clang-format on

// The case of an hour after "godz." or a form of "godzina" before `at` ("o godz. 12": o godzinie
// dwunastej); none where there is no such word.
std::optional<Case> hourWordCase(const Text& t, std::size_t at) {
    const std::string_view word = wordBeforeSpace(t, at, 8);
    for (const HourWord& h : hourWords) {
        if (!isWord(word, h.word)) continue;
        if (!h.cases.empty()) {
            for (Case c : {Case::nom, Case::gen, Case::loc, Case::acc, Case::inst})
                if (h.cases.has(c)) return c;
        }
        return pointInTimeCase(governedBefore(t, at - 1 - word.size(), false), Case::nom);
    }
    return std::nullopt;
}

// The forms of "rok" (or "r.") after a year, with the cases each may be in.
struct YearWord {
    Word word;
    CaseSet cases;
};

// clang-format off
constexpr YearWord yearWords[] = {
    {"roku",   {Case::gen, Case::loc}},
    {"rokiem", {Case::inst}},
    {"rok",    {Case::nom, Case::acc}},
    {"rokowi", {Case::dat}},
};
// clang-format on

// The case of a year before or after one of the words of yearWords: the word's own, the one the
// preposition before it wants among them.
std::optional<Case> yearWordCase(std::string_view word, const Government& governed) {
    for (const YearWord& y : yearWords) {
        if (!isWord(word, y.word)) continue;
        const CaseSet both = governed.cases & y.cases;
        if (both.has(governed.when)) return governed.when;
        for (Case c : {Case::loc, Case::gen, Case::inst, Case::acc, Case::dat})
            if (both.has(c)) return c;
        for (Case c : {Case::gen, Case::nom, Case::inst, Case::loc, Case::acc, Case::dat})
            if (y.cases.has(c)) return c;
    }
    return std::nullopt;
}

// ---- The scan's state ------------------------------------------------------------------------------

struct Scan {
    const Text& t;
    Lexicon& lexicon;
    std::size_t lastEnd;  // the next token starts no earlier
};

Context contextOf(Scan& s, std::size_t begin, std::size_t end) {
    Context context;
    context.governed = governedBefore(s.t, begin, true);
    context.following = readingsAfter(s.t, end, s.lexicon);
    return context;
}

constexpr auto unitRows = indexByFirstByte<12>(units, [](const Unit& unit) { return unit.sign.view(); });

const Abbreviation* abbreviationWritten(std::string_view written) {
    for (const Abbreviation& a : abbreviations)
        if (a.written.view() == written) return &a;
    return nullptr;
}

// The unit at `at`, directly or after one space, with no letter after it; its end goes to `end`.
const Unit* unitAt(const Text& t, std::size_t at, std::size_t& end) {
    for (std::size_t from : {at, at + 1}) {
        if (from != at && !isSpace(t[at])) break;
        const unsigned char first = t[from];
        for (std::size_t k = 0; k < unitRows.count[first]; ++k) {
            const Unit& unit = units[unitRows.rows[first][k]];
            const std::string_view sign = unit.sign;
            if (!t.holdsAt(from, sign) || isLetter(t[from + sign.size()])) continue;
            // "5 m. 3" in an address is "mieszkanie trzy": the abbreviation read before a number wins.
            const std::size_t signEnd = from + sign.size();
            if (t[signEnd] == '.' && isSpace(t[signEnd + 1]) && isDigit(t[signEnd + 2])) {
                char dotted[8] = {};
                if (sign.size() < sizeof dotted - 1) {
                    sign.copy(dotted, sign.size());
                    dotted[sign.size()] = '.';
                    const Abbreviation* a = abbreviationWritten(std::string_view(dotted, sign.size() + 1));
                    if (a && a->onlyBeforeNumber) continue;
                }
            }
            end = signEnd;
            return &unit;
        }
    }
    return nullptr;
}

// A '-' before a number is a minus at the start of the text or after white space or '('.
bool minusBefore(const Text& t, std::size_t at) {
    return at >= 1 && t[at - 1] == '-' && (at == 1 || isBlank(t[at - 2]) || t[at - 2] == '(');
}

bool isDash(const Text& t, std::size_t at) {
    return t[at] == '-' || t[at] == 0x96;  // '-' and the en dash
}

// ---- The classes, each tried where a run of digits starts ------------------------------------------

// A telephone number: groups of digits after one space or '-' each. After a word such as "tel." any
// groups; elsewhere only groups no grouped number has (two digits after the first group: "12 345 67
// 89") or three groups and more joined by '-' ("600-700-800").
const Word phoneWords[] = {"tel.", "tel", "telefon", "telefonu", "telefonem", "telefonie", "fax",
                           "faks", "faksu", "kom.", "komórka", "komórki"};

bool phoneWordBefore(const Text& t, std::size_t at) {
    const std::string_view word = wordBeforeSpace(t, at, 10);
    for (const Word& w : phoneWords)
        if (isWord(word, w)) return true;
    return false;
}

bool tagPhone(const Text& t, std::size_t at, std::size_t runEnd, Token& token, bool plus) {
    const bool afterWord = plus || phoneWordBefore(t, at);
    std::size_t end = runEnd, groups = 1;
    bool shortGroup = false, dashes = false, spaces = false;
    if (runEnd - at > 4) return false;
    for (;;) {
        const unsigned char sep = t[end];
        if (!(isSpace(sep) || sep == '-') || !isDigit(t[end + 1])) break;
        const std::size_t groupEnd = t.digitsEnd(end + 1);
        const std::size_t length = groupEnd - (end + 1);
        if (length < 2 || length > 4) break;
        if (length != 3) shortGroup = true;
        (sep == '-' ? dashes : spaces) = true;
        end = groupEnd;
        ++groups;
    }
    const bool shape = groups >= 3 && ((spaces && shortGroup && !dashes) || (dashes && !spaces));
    if (groups < 2 || !(afterWord || shape)) return false;
    // Not the day, month and year of a date written with dashes.
    if (!afterWord && dashes && runEnd - at == 4) return false;
    token.value = PhoneToken{t.slice(at, end), plus};
    token.end = end;
    return true;
}

// H:MM or HH:MM, the hour 0 to 23 and the minutes 00 to 59; after "godz." also H.MM, or the hour alone.
bool tagTime(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at > 2) return false;
    const std::optional<Case> hourCase = hourWordCase(t, at);
    const unsigned hour = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (hour > 24) return false;
    TimeToken time;
    time.hour = hour;
    const unsigned char mark = t[runEnd];
    const std::size_t minutesEnd = t.digitsEnd(runEnd + 1);
    const bool minutes = (mark == ':' || (hourCase && mark == '.')) && minutesEnd - (runEnd + 1) == 2 &&
                         !isDigit(t[minutesEnd]) && valueOf(t.slice(runEnd + 1, minutesEnd)) <= 59;
    if (minutes) {
        if (hour > 23) return false;
        time.minutes = static_cast<unsigned>(valueOf(t.slice(runEnd + 1, minutesEnd)));
        token.end = minutesEnd;
    } else if (hourCase && hour >= 1 && !((mark == ':' || mark == '.' || mark == ',') && isDigit(t[runEnd + 1]))) {
        token.end = runEnd;
    } else {
        return false;
    }
    if (hourCase) {
        time.grammaticalCase = *hourCase;
    } else {
        const Government governed = governedBefore(t, at, true);
        if (governed.any()) time.grammaticalCase = governed.when;
    }
    token.value = time;
    return true;
}

// The month after a day: its number (1.12.) or Roman numeral (3.V), 1 to 12; 0 for none. `end` goes
// past it.
unsigned monthAt(const Text& t, std::size_t at, std::size_t& end) {
    if (isDigit(t[at])) {
        end = t.digitsEnd(at);
        if (end - at > 2) return 0;
        const auto month = static_cast<unsigned>(valueOf(t.slice(at, end)));
        return month >= 1 && month <= 12 ? month : 0;
    }
    end = at;
    while (isRomanLetter(t[end])) ++end;
    if (end == at || isLetter(t[end])) return 0;
    const unsigned month = romanValue(t.slice(at, end));
    return month >= 1 && month <= 12 ? month : 0;
}

// D.M.YYYY, D.M (Roman M only) and D.M.YYYY: the day 1 to 31, the month 1 to 12 in digits or in Roman
// numerals, the year four digits not starting with 0; an "r." after it is read too. YYYY-MM-DD too.
bool tagDate(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    DateToken date;
    std::size_t end = 0;
    if (runEnd - at == 4 && t[runEnd] == '-' && isDigit(t[runEnd + 1])) {
        // 2019-05-12
        const std::size_t monthEnd = t.digitsEnd(runEnd + 1);
        if (monthEnd - runEnd != 3 || t[monthEnd] != '-') return false;
        const std::size_t dayEnd = t.digitsEnd(monthEnd + 1);
        if (dayEnd - monthEnd != 3 || isDigit(t[dayEnd]) || t[dayEnd] == '-') return false;
        date.year = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
        date.month = static_cast<unsigned>(valueOf(t.slice(runEnd + 1, monthEnd)));
        date.day = static_cast<unsigned>(valueOf(t.slice(monthEnd + 1, dayEnd)));
        if (t[at] == '0' || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
        token.value = date;
        token.end = dayEnd;
        return true;
    }
    if (runEnd - at > 2 || t[runEnd] != '.') return false;
    date.day = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (date.day < 1 || date.day > 31) return false;
    const bool roman = isRomanLetter(t[runEnd + 1]);
    date.month = monthAt(t, runEnd + 1, end);
    if (date.month == 0) return false;
    const std::size_t yearEnd = t[end] == '.' ? t.digitsEnd(end + 1) : end;
    if (yearEnd - end == 5 && t[end + 1] != '0' && !isDigit(t[yearEnd])) {
        date.year = static_cast<unsigned>(valueOf(t.slice(end + 1, yearEnd)));
        end = yearEnd;
    } else if (!roman || yearEnd != end || isDigit(t[end])) {
        return false;  // "1.5" alone is a number, "3.V.20" no date
    }
    token.end = end;
    const std::size_t abbreviationAt = isSpace(t[end]) ? end + 1 : end;
    if (date.year != 0 && t.holdsAt(abbreviationAt, yearAbbreviation) && !isLetter(t[abbreviationAt + 2])) {
        date.withYearWord = true;
        token.end = abbreviationAt + 2;
        token.endsSentence = sentenceEndsAt(t, token.end);
    }
    token.value = date;
    return true;
}

// A year: four digits not starting with 0, and "r." or a form of "rok" after it, a month's name or a
// form of "rok" before it, or "w", "przed", "od" or "sprzed" before it and no noun after it.
bool tagYear(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at != 4 || t[at] == '0' || isDigit(t[runEnd])) return false;
    const unsigned year = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    const Government governed = governedBefore(t, at, true);
    YearToken value;
    value.year = year;
    token.end = runEnd;
    // "1410 r." and "1410r."
    const std::size_t abbreviationAt = isSpace(t[runEnd]) ? runEnd + 1 : runEnd;
    if (t.holdsAt(abbreviationAt, yearAbbreviation) && !isLetter(t[abbreviationAt + 2])) {
        value.withYearWord = true;
        value.grammaticalCase = pointInTimeCase(governed, Case::gen);
        token.end = abbreviationAt + 2;
        token.endsSentence = sentenceEndsAt(t, token.end);
        token.value = value;
        return true;
    }
    if (const auto c = yearWordCase(wordAfterSpace(t, runEnd, 8), governed)) {
        value.grammaticalCase = *c;
        token.value = value;
        return true;
    }
    if (monthNameBefore(t, at)) {
        token.value = value;
        return true;
    }
    const std::string_view before = wordBeforeSpace(t, at, 8);
    if (!before.empty()) {
        if (const auto c = yearWordCase(before, governedBefore(t, at - 1 - before.size(), false))) {
            value.grammaticalCase = *c;
            token.value = value;
            return true;
        }
    }
    static constexpr Word yearPrepositions[] = {"w", "we", "przed", "od", "sprzed"};
    bool afterPreposition = false;
    for (const Word& p : yearPrepositions) afterPreposition = afterPreposition || isWord(before, p);
    if (!afterPreposition || year < 1000 || year > 2199) return false;
    std::size_t unitEnd = 0;
    if (unitAt(t, runEnd, unitEnd) || !readingsAfter(t, runEnd, s.lexicon).empty()) return false;
    value.grammaticalCase = pointInTimeCase(governed, Case::gen);
    token.value = value;
    return true;
}

// A day 1 to 31 (one digit or two, a leading zero allowed) followed by one space and a month's name.
bool tagDayOfMonth(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at > 2) return false;
    const auto day = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (day < 1 || day > 31 || !monthNameAfter(t, runEnd)) return false;
    token.value = DayOfMonthToken{day};
    token.end = runEnd;
    return true;
}

// A number (or a Roman numeral) joined by '-' to letters: an ordinal's ending ("90-tych", "2-gi") or
// the rest of a compound adjective ("10-letni", "XX-wieczny").
bool tagJoinedWord(Scan& s, std::size_t numberEnd, std::uint64_t number, Token& token) {
    const Text& t = s.t;
    if (t[numberEnd] != '-' || !isLetter(t[numberEnd + 1]) || isCapital(t[numberEnd + 1])) return false;
    const std::size_t wordEnd = t.lettersEnd(numberEnd + 1);
    if (isDigit(t[wordEnd])) return false;
    const std::string_view word = t.slice(numberEnd + 1, wordEnd);
    if (word.size() <= 5 && number <= highestOrdinal && ordinalFormEndingIn(number, word)) {
        OrdinalToken ordinal;
        ordinal.number = number;
        ordinal.ending = word;
        token.value = ordinal;
        token.end = wordEnd;
        return true;
    }
    if (word.size() < 3 || number == 0 || (number > 999 && number != 1000)) return false;
    token.value = CompoundToken{static_cast<unsigned>(number), word};
    token.end = wordEnd;
    return true;
}

// "lata 70.", "w latach 90." (and "90-tych" above): a decade, an ordinal in the plural agreeing with
// the form of "lata" before it.
bool tagDecade(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at != 2 || t[runEnd] != '.' || t[runEnd - 1] != '0' || t[at] == '0') return false;
    const std::string_view before = wordBeforeSpace(t, at, 8);
    std::optional<Case> c;
    for (Case k : {Case::nom, Case::gen, Case::dat, Case::inst, Case::loc})
        if (!before.empty() && isWord(before, nouns::rok(k, Number::plural))) c = k;
    if (!c) return false;
    OrdinalToken ordinal;
    ordinal.number = valueOf(t.slice(at, runEnd));
    ordinal.context.preceding.cases[1][static_cast<int>(Gender::m3)] =
        CaseSet{*c, *c == Case::nom ? Case::acc : *c}.bits();
    ordinal.agreesWithPreceding = true;
    token.value = ordinal;
    token.end = runEnd + 1;
    token.endsSentence = sentenceEndsAt(t, token.end);
    return true;
}

// "5. klasie", "1. miejsce": a number and a dot before a noun (or an adjective), in small letters, is an
// ordinal; at the start of a line (a list's item) or before a capital it stays a number.
bool tagOrdinalWithDot(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at > 3 || t[at] == '0' || t[runEnd] != '.' || !isSpace(t[runEnd + 1])) return false;
    if (isCapital(t[runEnd + 2]) || !isLetter(t[runEnd + 2]) || startsLine(t, at)) return false;
    const Readings following = readingsAfter(t, runEnd + 1, s.lexicon);
    if (following.empty()) return false;
    OrdinalToken ordinal;
    ordinal.number = valueOf(t.slice(at, runEnd));
    ordinal.context.governed = governedBefore(t, at, true);
    ordinal.context.following = following;
    token.value = ordinal;
    token.end = runEnd + 1;
    return true;
}

// A span: "10-12", "20–30", the first less than the second, neither starting with 0, with a month's
// name, a unit or a noun after it or nothing.
bool tagRange(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (!isDash(t, runEnd) || !isDigit(t[runEnd + 1]) || t[at] == '0' || t[runEnd + 1] == '0') return false;
    if (minusBefore(t, at) || isLetter(t.before(at))) return false;
    const std::size_t toEnd = t.digitsEnd(runEnd + 1);
    if (runEnd - at > 4 || toEnd - (runEnd + 1) > 4) return false;
    if (isLetter(t[toEnd]) || t[toEnd] == '-' || ((t[toEnd] == '.' || t[toEnd] == ',') && isDigit(t[toEnd + 1])))
        return false;
    RangeToken range;
    range.from = valueOf(t.slice(at, runEnd));
    range.to = valueOf(t.slice(runEnd + 1, toEnd));
    if (range.from >= range.to) return false;
    // Two years: "1999-2005" is read as two numbers, as written.
    if (runEnd - at == 4 && toEnd - (runEnd + 1) == 4) return false;
    token.end = toEnd;
    std::size_t unitEnd = 0;
    if (range.to <= 31 && monthNameAfter(t, toEnd)) {
        range.days = true;
    } else if (const Unit* unit = unitAt(t, toEnd, unitEnd); unit && !unit->multiplier) {
        range.unit = unit;
        token.end = unitEnd;
        if (unit->mayEndSentence) token.endsSentence = sentenceEndsAt(t, unitEnd);
    }
    range.context = contextOf(s, at, token.end);
    token.value = range;
    return true;
}

// A fraction "1/2", "3/4": the numerator less than the denominator, at most 100, standing alone.
bool tagFraction(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (t[runEnd] != '/' || !isDigit(t[runEnd + 1]) || t[at] == '0' || t[runEnd + 1] == '0') return false;
    const unsigned char before = t.before(at);
    if (before == '/' || isLetter(before) || before == '.' || before == ':') return false;
    const std::size_t end = t.digitsEnd(runEnd + 1);
    if (t[end] == '/' || isLetter(t[end]) || ((t[end] == '.' || t[end] == ',') && isDigit(t[end + 1]))) return false;
    if (runEnd - at > 2 || end - (runEnd + 1) > 3) return false;
    FractionToken fraction;
    fraction.numerator = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    fraction.denominator = static_cast<unsigned>(valueOf(t.slice(runEnd + 1, end)));
    if (fraction.numerator >= fraction.denominator || fraction.denominator > 100) return false;
    fraction.context = contextOf(s, at, end);
    token.value = fraction;
    token.end = end;
    return true;
}

// Any other number: whole, grouped in thousands (by spaces or dots), with a fraction; a minus before it,
// a unit after it.
void tagNumber(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    NumberParts number;
    std::size_t end = runEnd;
    if (runEnd - at <= 3 && t[at] != '0') {
        // Groups of exactly three digits after one space each follow a first group of one to three.
        while (isSpace(t[end]) && t.digitsEnd(end + 1) - (end + 1) == 3) end += 4;
        // Or after a dot each: a chain of two groups at least ("1.500.000"), or one before a unit
        // ("2.500 zł").
        if (end == runEnd && t[end] == '.') {
            std::size_t groups = 0, chain = end;
            while (t[chain] == '.' && t.digitsEnd(chain + 1) - (chain + 1) == 3) {
                chain += 4;
                ++groups;
            }
            std::size_t unitEnd = 0;
            const bool grouped = !isDigit(t[chain]) && !(t[chain] == '.' && isDigit(t[chain + 1])) &&
                                 t[chain] != ',' &&
                                 (groups >= 2 || (groups == 1 && unitAt(t, chain, unitEnd)));
            if (grouped) end = chain;
        }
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
    if (minusBefore(t, at)) {
        number.minus = true;
        token.begin = at - 1;
    }
    // "$10": the sign before the number.
    const Unit* leading = nullptr;
    if (t.before(at) == '$') {
        for (const Unit& unit : units)
            if (unit.mayComeFirst) leading = &unit;
        token.begin = at - 1;
    }
    std::size_t unitEnd = 0;
    const Unit* unit = leading ? leading : unitAt(t, end, unitEnd);
    if (unit) {
        MeasureToken measure;
        measure.number = number;
        measure.unit = unit;
        if (!leading) end = unitEnd;
        std::size_t countedEnd = 0;
        const Unit* counted = unit->multiplier ? unitAt(t, end, countedEnd) : nullptr;
        if (counted && !counted->multiplier) {
            measure.counted = counted;
            end = countedEnd;
        } else if (unit->mayEndSentence) {
            token.endsSentence = sentenceEndsAt(t, end);
        }
        measure.context.governed = governedBefore(t, token.begin, true);
        token.value = measure;
    } else if (number.separator != 0) {
        token.value = DecimalToken{number};
    } else {
        token.value = CardinalToken{number, contextOf(s, token.begin, end)};
    }
    token.end = end;
}

bool tagDigits(Scan& s, std::size_t at, Token& token) {
    const Text& t = s.t;
    token.begin = at;
    const std::size_t runEnd = t.digitsEnd(at);
    const bool plus = t.before(at) == '+' && (at < 2 || !isLetter(t[at - 2])) && !isDigit(t[at - 2]);
    if (tagPhone(t, at, runEnd, token, plus)) {
        if (plus) token.begin = at - 1;
        return true;
    }
    if (tagTime(s, at, runEnd, token) || tagDate(s, at, runEnd, token)) return true;
    if (tagDecade(s, at, runEnd, token) || tagOrdinalWithDot(s, at, runEnd, token)) return true;
    const bool fractionFollows = (t[runEnd] == ',' || t[runEnd] == '.') && isDigit(t[runEnd + 1]);
    if (!fractionFollows) {
        if (tagJoinedWord(s, runEnd, valueOf(t.slice(at, runEnd)), token)) return true;
        if (tagRange(s, at, runEnd, token) || tagFraction(s, at, runEnd, token)) return true;
        if (tagYear(s, at, runEnd, token) || tagDayOfMonth(s, at, runEnd, token)) return true;
    }
    tagNumber(s, at, runEnd, token);
    return true;
}

// The times sign between two numbers, after the number that ended at `end`: "3 x 5", "3*5", "3×5";
// not the x of "0x1F".
std::optional<Token> timesAfter(const Text& t, std::size_t end, bool hexadecimal) {
    std::size_t at = end;
    const bool spaced = isSpace(t[at]);
    if (spaced) ++at;
    if (timesSigns.view().find(static_cast<char>(t[at])) == std::string_view::npos) return std::nullopt;
    if (t[at] == 'x' && hexadecimal && !spaced) return std::nullopt;
    const std::size_t next = at + 1 + (spaced ? 1 : 0);
    if (spaced && !isSpace(t[at + 1])) return std::nullopt;
    if (!isDigit(t[next])) return std::nullopt;
    Token times;
    times.begin = spaced ? end : at;
    times.end = next;
    times.value = SymbolToken{timesWord};
    return times;
}

// ---- Roman numerals ----------------------------------------------------------------------------------

// Capitals that spell a Roman numeral but are read as letters: acronyms.
constexpr std::string_view romanAcronyms[] = {"CD", "CC", "DC", "CM", "MC", "MM", "CV", "DI", "LI", "MI",
                                              "CL", "MD", "DIV", "MIX", "CIV", "MIL", "DCC", "LCD"};

constexpr Word centuryAbbreviation = "w.";

// A Roman numeral at `at`, the start of a word: read where the words around it show it is an ordinal:
// a century ("XIX w.", "XX wieku"), a name before it ("Karol IV"), a noun before or after it ("tom
// II", "III piętro"), or a compound ("XX-wieczny").
std::optional<Token> tagRoman(Scan& s, std::size_t at) {
    const Text& t = s.t;
    if (isLetter(t.before(at)) || isDigit(t.before(at)) || at < s.lastEnd) return std::nullopt;
    std::size_t end = at;
    while (isRomanLetter(t[end])) ++end;
    if (isLetter(t[end]) || isDigit(t[end])) return std::nullopt;
    const std::string_view letters = t.slice(at, end);
    for (std::string_view acronym : romanAcronyms)
        if (letters == acronym) return std::nullopt;
    const unsigned value = romanValue(letters);
    if (value == 0) return std::nullopt;
    const bool single = letters.size() == 1;
    if (single && (letters == "L" || letters == "C" || letters == "D" || letters == "M")) return std::nullopt;

    Token token;
    token.begin = at;
    token.end = end;
    if (tagJoinedWord(s, end, value, token)) return token;

    OrdinalToken ordinal;
    ordinal.number = value;
    ordinal.context.governed = governedBefore(t, at, true);
    // A century: "XIX w." (its abbreviation declined with it), "XX wieku" (agreeing with the word).
    const std::size_t centuryAt = isSpace(t[end]) ? end + 1 : end;
    if (t.holdsAt(centuryAt, centuryAbbreviation) && !isLetter(t[centuryAt + 2])) {
        ordinal.noun = &nouns::wiek;
        token.end = centuryAt + 2;
        token.endsSentence = sentenceEndsAt(t, token.end);
        token.value = ordinal;
        return token;
    }
    const std::string_view after = wordAfterSpace(t, end, 8);
    for (Case c : {Case::nom, Case::gen, Case::dat, Case::inst, Case::loc}) {
        for (Number n : {Number::singular, Number::plural}) {
            if (after.empty() || !isWord(after, nouns::wiek(c, n))) continue;
            ordinal.context.following.cases[static_cast<int>(n)][static_cast<int>(Gender::m3)] |=
                CaseSet{c, c == Case::nom ? Case::acc : c}.bits();
        }
    }
    if (!ordinal.context.following.empty()) {
        token.value = ordinal;
        return token;
    }
    // A ruler or a pope: "Karol IV", "Jana Pawła II".
    const Readings before = readingsBefore(t, at, s.lexicon);
    if (before.properName) {
        ordinal.context.preceding = before;
        ordinal.agreesWithPreceding = true;
        token.value = ordinal;
        return token;
    }
    if (single && letters == "I") return std::nullopt;  // the conjunction "I" at the start of a sentence
    const Readings following = readingsAfter(t, end, s.lexicon);
    if (!following.empty() && isLetter(t[end + 1]) && !isCapital(t[end + 1])) {
        ordinal.context.following = following;
        token.value = ordinal;
        return token;
    }
    if (!single && before.noun) {
        ordinal.context.preceding = before;
        ordinal.agreesWithPreceding = true;
        token.value = ordinal;
        return token;
    }
    return std::nullopt;
}

// ---- Addresses -----------------------------------------------------------------------------------------

bool isNameByte(unsigned char c) {
    return (c < 0x80 && (isLetter(c) || isDigit(c))) || c == '_' || c == '-';
}
bool isUrlByte(unsigned char c) {
    return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '\'' && c != '(' && c != ')' &&
           c != '[' && c != ']' && c != '{' && c != '}' && c != '\\' && c != '`' && c != '|';
}

// Drops the marks a sentence puts after an address: "(zob. www.gnu.org)." ends at "org".
std::size_t trimAddressEnd(const Text& t, std::size_t from, std::size_t end) {
    while (end > from && std::string_view(".,;:!?-").find(static_cast<char>(t[end - 1])) != std::string_view::npos)
        --end;
    return end;
}

bool endsInNameEnding(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view last = name.substr(dot + 1);
    for (std::string_view ending : nameEndings)
        if (last == ending) return true;
    return false;
}

// An e-mail address around the '@' at `at`.
std::optional<Token> tagEmail(Scan& s, std::size_t at) {
    const Text& t = s.t;
    std::size_t begin = at;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || t[begin - 1] == '.' || t[begin - 1] == '+')) --begin;
    while (begin < at && !(isLetter(t[begin]) || isDigit(t[begin]))) ++begin;
    if (begin == at) return std::nullopt;
    std::size_t end = at + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    const std::string_view domain = t.slice(at + 1, end);
    if (domain.find('.') == std::string_view::npos || !isLetter(t[end - 1])) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{t.slice(begin, end)};
    return token;
}

// A web address starting at `begin` ("http://...", "www...."): up to the first byte no address holds,
// less the marks a sentence puts after it.
std::optional<Token> tagWebAddress(Scan& s, std::size_t begin) {
    const Text& t = s.t;
    if (begin < s.lastEnd || isNameByte(t.before(begin)) || t.before(begin) == '.') return std::nullopt;
    std::size_t end = begin;
    while (isUrlByte(t[end])) ++end;
    end = trimAddressEnd(t, begin, end);
    if (end <= begin + 4) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{t.slice(begin, end)};
    return token;
}

// At a ':' of "http://" and the like.
std::optional<Token> tagSchemeAddress(Scan& s, std::size_t colon) {
    const Text& t = s.t;
    for (std::string_view scheme : unsaidSchemes) {
        const std::size_t name = scheme.find(':');
        if (colon < name || !t.holdsAt(colon - name, scheme)) continue;
        return tagWebAddress(s, colon - name);
    }
    return std::nullopt;
}

// At a dot: a host or file name ("www.gnu.org", "raport.pdf", "sejm.gov.pl") whose last part is one of
// nameEndings, and nothing but name bytes and dots in it.
std::optional<Token> tagDottedName(Scan& s, std::size_t dot) {
    const Text& t = s.t;
    if (!isNameByte(t[dot + 1]) || !isNameByte(t.before(dot))) return std::nullopt;
    std::size_t begin = dot;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || (t[begin - 1] == '.' && isNameByte(t.before(begin - 1)))))
        --begin;
    if (isLetter(t.before(begin)) || t.before(begin) == '@' || t.before(begin) == '/') return std::nullopt;
    const std::string_view first = t.slice(begin, t.lettersEnd(begin));
    if (first == wwwLetters || isWord(first, "www")) return tagWebAddress(s, begin);
    std::size_t end = dot + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    if (isLetter(t[end]) || t[end] == '/' || t[end] == '@') return std::nullopt;
    const std::string_view name = t.slice(begin, end);
    if (!endsInNameEnding(name) || !(isLetter(t[begin]) || isDigit(t[begin]))) return std::nullopt;
    // "np.pl" or "m.in" are no names: every part but the last has two letters at least, or a digit.
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{name};
    return token;
}

// ---- Abbreviations and symbols ---------------------------------------------------------------------

constexpr auto abbreviationRows =
    indexByFirstByte<6>(abbreviations, [](const Abbreviation& a) { return a.written.view(); });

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
std::optional<Token> tagAbbreviation(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const unsigned char before = t.before(at);
    if (isLetter(before)) return std::nullopt;
    if (before == '.' && at >= 2 && (isLetter(t[at - 2]) || isDigit(t[at - 2]))) return std::nullopt;
    const unsigned char first = lowerCase(t[at]);
    for (std::size_t k = 0; k < abbreviationRows.count[first]; ++k) {
        const Abbreviation& a = abbreviations[abbreviationRows.rows[first][k]];
        const std::string_view written = a.written;
        if (!t.holdsAt(at + 1, written.substr(1))) continue;
        const std::size_t end = at + written.size();
        if (written.back() != '.' && (isLetter(t[end]) || t[end] == '.')) continue;
        if (a.onlyBeforeNumber && !(isSpace(t[end]) && isDigit(t[end + 1]))) continue;
        // "s." and "m." are read only in small letters: "S." is an initial.
        if (a.onlyBeforeNumber && isCapital(t[at])) continue;
        Token token;
        token.begin = at;
        token.end = end;
        AbbreviationToken abbreviation{&a, {}};
        if (a.noun || a.adjective) {
            abbreviation.context.governed = governedBefore(t, at, false);
            abbreviation.context.following = readingsAfter(t, end, s.lexicon);
        }
        token.value = abbreviation;
        token.endsSentence = a.mayEndSentence && sentenceEndsAt(t, end);
        return token;
    }
    return std::nullopt;
}

// The abbreviation that ends at `at`, at its dot or at the last letter of one without a dot: its word
// is found by going back over at most as many letters as an abbreviation has, to no earlier than the end
// of the last token.
std::optional<Token> tagAbbreviationEndingAt(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const std::size_t wordEnd = t[at] == '.' ? at : at + 1;
    if (wordEnd != at && isLetter(t[wordEnd])) return std::nullopt;  // a g or r inside a word
    std::size_t start = wordEnd;
    while (start > s.lastEnd && isLetter(t[start - 1])) {
        if (wordEnd - --start > longestAbbreviationWord) return std::nullopt;
    }
    if (start == wordEnd) return std::nullopt;
    // "m.in.": the word may be the second of a dotted pair.
    if (start >= 2 && t[start - 1] == '.' && isLetter(t[start - 2]) && start - 2 >= s.lastEnd) {
        std::size_t pairStart = start - 1;
        while (pairStart > s.lastEnd && isLetter(t[pairStart - 1])) --pairStart;
        if (auto token = tagAbbreviation(s, pairStart); token && token->end == wordEnd + 1) return token;
    }
    return tagAbbreviation(s, start);
}

// A symbol with white space, or the text's start or end, on both sides; a '+' after a name ("C++").
std::optional<Token> tagSymbol(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const unsigned char c = t[at];
    const bool alone = (at == 0 || isBlank(t[at - 1])) && (at + 1 >= t.size() || isBlank(t[at + 1]));
    const bool inName = c == '+' && at > 0 &&
                        ((isLetter(t[at - 1]) && at - 1 >= s.lastEnd) || t[at - 1] == '+') &&
                        !isLetter(t[at + 1]) && !isDigit(t[at + 1]);
    if (!alone && !inName) return std::nullopt;
    for (const Symbol& symbol : symbols) {
        if (symbol.written.view() != t.slice(at, at + 1)) continue;
        Token token;
        token.begin = at;
        token.end = at + 1;
        token.value = SymbolToken{symbol.words};
        return token;
    }
    return std::nullopt;
}

// What the scan stops at; it passes over everything else, most of a text, one table lookup a byte.
enum class Stop : unsigned char {
    none,
    digit,            // every run of digits is read
    symbol,           // & + = § may stand alone
    abbreviationEnd,  // a dot, or the last letter of an abbreviation without one
    at,               // the '@' of an e-mail address
    colon,            // the ':' of "http://"
    roman,            // a capital that may start a Roman numeral
    dollar,           // a unit written before its number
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
    for (unsigned char c : std::string_view("IVXLCDM")) stop[c] = Stop::roman;
    for (const Unit& unit : units)
        if (unit.mayComeFirst) stop[static_cast<unsigned char>(unit.sign.view()[0])] = Stop::dollar;
    return stop;
}();
static_assert(stops['.'] == Stop::abbreviationEnd && stops['r'] == Stop::abbreviationEnd &&
              stops['a'] == Stop::none && stops['X'] == Stop::roman);

// The token the scan finds where it stopped, if any.
std::optional<Token> tagAt(Scan& s, std::size_t at, Stop stop) {
    const Text& t = s.t;
    switch (stop) {
        case Stop::digit: {
            Token token;
            tagDigits(s, at, token);
            return token;
        }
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
        case Stop::dollar:
            return std::nullopt;  // read with the number after it
        case Stop::none:
            break;
    }
    return std::nullopt;
}

// A dot after no letter, an r or g inside a word, and a capital inside a word stop nothing: they are
// passed over at once.
inline bool mayStopAt(const unsigned char* bytes, std::size_t size, std::size_t at, Stop stop) {
    switch (stop) {
        case Stop::abbreviationEnd:
            if (bytes[at] == '.') return at > 0 && (isLetter(bytes[at - 1]) || isDigit(bytes[at - 1]));
            return at + 1 == size || !isLetter(bytes[at + 1]);
        case Stop::roman:
            return at == 0 || !isLetter(bytes[at - 1]);
        case Stop::none:
            return false;
        default:
            return true;
    }
}

}  // namespace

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
        const Stop stop = stops[bytes[at_]];
        if (!mayStopAt(bytes, size, at_, stop)) {
            ++at_;
            continue;
        }
        Scan scan{text, lexicon_, lastEnd_};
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
            return token;
        }
        ++at_;
    }
    return std::nullopt;
}

}  // namespace mowa::normalize
