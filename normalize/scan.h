#pragma once
// What the tagger's classes share: the text read without care for its ends, the words around a token
// (the preposition before it, the noun after it, a month's name), and the state of the scan. Only the
// tagger's sources include this.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "normalize/agreement.h"
#include "normalize/char_classes.h"
#include "normalize/lexicon.h"
#include "normalize/tagger.h"
#include "normalize/units.h"

namespace mowa::normalize {

inline constexpr std::size_t none = std::string_view::npos;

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
inline std::uint64_t valueOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (char d : digits)
        if (isDigit(static_cast<unsigned char>(d))) value = value * 10 + static_cast<unsigned>(d - '0');
    return value;
}

// `word` is `small` (written in small letters), its first letter perhaps a capital.
inline bool isWord(std::string_view word, std::string_view small) {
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

// The state of the scan that the classes read.
struct Scan {
    const Text& t;
    Lexicon& lexicon;
    std::size_t lastEnd;  // the next token starts no earlier
    // The last number read and what governed it: a number joined to it by "i", "a", "lub" or a comma
    // is governed the same ("w wieku 9 i 11 lat", w wieku dziewięciu i jedenastu lat).
    std::size_t numberEnd;
    Government numberGovernment;
    bool numberWasHour;  // it was an hour: "od godz. 9 do 17" reads 17 as an hour too
    // What governs the number looked at last, and where it starts: the classes ask it more than once.
    std::size_t governedAt = none;
    Government governed = {};
};

// ---- Words around a token ----------------------------------------------------------------------------

// The whole word that starts at `at`, if it is at most `longest` letters long.
std::string_view wordAt(const Text& t, std::size_t at, std::size_t longest);
// The whole word that ends just before `end`, if it is at most `longest` letters long.
std::string_view wordBefore(const Text& t, std::size_t end, std::size_t longest);
// The word before `at` past one space, with its dot if it has one ("ok."); empty where there is none.
std::string_view wordBeforeSpace(const Text& t, std::size_t at, std::size_t longest = 24);
// The word after `end` past one space; empty where there is none.
std::string_view wordAfterSpace(const Text& t, std::size_t end, std::size_t longest = 32);

// What the word before `at` governs: a preposition such as "do" or "z", or "ok.".
Government governedBefore(const Text& t, std::size_t at, bool beforeNumber);
// What governs a number at `begin`: the preposition before it, or the one before the number it is
// joined to ("9 i 11 lat").
Government numberGovernedBefore(Scan& s, std::size_t begin);
// The context of a number from `begin` to `end`: what governs it and the noun after it.
Context contextOf(Scan& s, std::size_t begin, std::size_t end);
// The readings of the noun after `end` past one space, or of an adjective and the noun after it.
Readings readingsAfter(const Text& t, std::size_t end, Lexicon& lexicon);
// The readings of the word before `at` past one space.
Readings readingsBefore(const Text& t, std::size_t at, Lexicon& lexicon);

// The forms of one of the numberedParts before the number at `at` ("Sekcja 8.", "tom II"), or before the
// number with a dot that this one is joined to ("sekcjach 1. i 8."), as one part: its cases in the
// singular. Empty where there is none.
Readings numberedPartBefore(const Text& t, std::size_t at);

// The month (1 to 12) whose name is `word` (in the genitive, or in the nominative where `nominative`
// is given and set for it), its first letter perhaps a capital; 0 for none.
int monthOf(std::string_view word, bool* nominative = nullptr);
// A month's name, after one space, follows `end` ("15 maja"); `nominative` tells its case.
bool monthNameAfter(const Text& t, std::size_t end, bool* nominative = nullptr);
// A month's name, and one space, come before `at` ("maja 2026").
bool monthNameBefore(const Text& t, std::size_t at);

// The dot before `end` closes a sentence as well: past spaces and line ends comes a capital, or nothing.
bool sentenceEndsAt(const Text& t, std::size_t end);
// Only blanks and line ends follow `end` to the end of the text.
bool textEndsAt(const Text& t, std::size_t end);

// The value of a Roman numeral written in capitals in its one right spelling (MCMXCIX, not IM); 0 for
// anything else.
unsigned romanValue(std::string_view letters);
bool isRomanLetter(unsigned char c);

// The case of an hour after "godz." or a form of "godzina" before `at` ("o godz. 12": o godzinie
// dwunastej); none where there is no such word.
std::optional<Case> hourWordCase(const Text& t, std::size_t at);
// The case of a year before or after a form of "rok": the word's own, the one the preposition before it
// wants among them.
std::optional<Case> yearWordCase(std::string_view word, const Government& governed);

// The unit at `at`, directly or after one space, with no letter after it; its end goes to `end`.
const Unit* unitAt(const Text& t, std::size_t at, std::size_t& end);
// A '-' before a number is a minus at the start of the text or after white space, '(', '[', '=' or a quote.
bool minusBefore(const Text& t, std::size_t at);
// '-' or the en dash.
bool isDash(const Text& t, std::size_t at);

// ---- The classes -------------------------------------------------------------------------------------

// The token that starts at the digit at `at` (every run of digits is in one).
void tagDigits(Scan& s, std::size_t at, Token& token);
// A number (or a Roman numeral) ending at `numberEnd` joined by '-' to letters: an ordinal's ending
// ("90-tych") or the rest of a compound adjective ("10-letni").
bool tagJoinedWord(Scan& s, std::size_t numberEnd, std::uint64_t number, Token& token);
// The times sign between two numbers after the number that ended at `end`: "3 x 5", "3*5".
std::optional<Token> timesAfter(const Text& t, std::size_t end, bool hexadecimal);
// A Roman numeral at `at`, where the words around it show it is one.
std::optional<Token> tagRoman(Scan& s, std::size_t at);
// Addresses and file names around the '@', ':', '.' or '/' at `at`.
std::optional<Token> tagEmail(Scan& s, std::size_t at);
std::optional<Token> tagSchemeAddress(Scan& s, std::size_t colon);
std::optional<Token> tagDottedName(Scan& s, std::size_t dot);
std::optional<Token> tagTechnicalName(Scan& s, std::size_t dot);
std::optional<Token> tagPath(Scan& s, std::size_t slash);
// The abbreviation that ends at `at`: at its dot, or at the last letter of one without a dot.
std::optional<Token> tagAbbreviationEndingAt(Scan& s, std::size_t at);
// A symbol standing alone, or the '+' of "C++".
std::optional<Token> tagSymbol(Scan& s, std::size_t at);

}  // namespace mowa::normalize
