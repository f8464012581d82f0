#pragma once
// The byte classes of code page 1250 that the normalisation reads text by, each a 256-entry table.

#include <array>
#include <string_view>

#include "normalize/abbreviations.h"
#include "normalize/cp1250.h"

namespace mowa::normalize {

// The letters of the code page, capitals and small letters in the same order; ß has no capital.
inline constexpr Cp1250String<96> capitalLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "ĄĆĘŁŃÓŚŹŻ"
    "ŠŤŽŞĽŔÁÂĂÄĹÇČÉËĚÍÎĎĐŇÔŐÖŘŮÚŰÜÝŢ";
inline constexpr Cp1250String<96> smallLetters =
    "abcdefghijklmnopqrstuvwxyz"
    "ąćęłńóśźż"
    "šťžşľŕáâăäĺçčéëěíîďđňôőöřůúűüýţ";
inline constexpr Word smallLettersWithoutCapital = "ß";
static_assert(capitalLetters.view().size() == smallLetters.view().size());

inline constexpr unsigned char noBreakSpace = 0xA0;

namespace detail {

struct ByteTables {
    std::array<bool, 256> letter{};
    std::array<bool, 256> capital{};
    std::array<bool, 256> symbol{};
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
};

constexpr ByteTables makeByteTables() {
    ByteTables t;
    for (int b = 0; b < 256; ++b) t.lower[b] = t.upper[b] = static_cast<unsigned char>(b);
    for (std::size_t i = 0; i < capitalLetters.view().size(); ++i) {
        const auto capital = static_cast<unsigned char>(capitalLetters.view()[i]);
        const auto small = static_cast<unsigned char>(smallLetters.view()[i]);
        t.letter[capital] = t.letter[small] = true;
        t.capital[capital] = true;
        t.lower[capital] = small;
        t.upper[small] = capital;
    }
    for (char c : smallLettersWithoutCapital.view()) t.letter[static_cast<unsigned char>(c)] = true;
    for (const Symbol& symbol : symbols)
        t.symbol[static_cast<unsigned char>(symbol.written.view()[0])] = true;
    return t;
}

inline constexpr ByteTables byteTables = makeByteTables();

}  // namespace detail

constexpr bool isLetter(unsigned char c) {
    return detail::byteTables.letter[c];
}
constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isCapital(unsigned char c) {
    return detail::byteTables.capital[c];
}
// & + = §, read where they stand alone.
constexpr bool isSymbol(unsigned char c) {
    return detail::byteTables.symbol[c];
}
// The small letter of a capital; every other byte as it is.
constexpr unsigned char lowerCase(unsigned char c) {
    return detail::byteTables.lower[c];
}
// The capital of a small letter; every other byte as it is.
constexpr unsigned char upperCase(unsigned char c) {
    return detail::byteTables.upper[c];
}
// The one space a token may hold between its parts ("5 zł", "1 500"): a space or a no-break space.
constexpr bool isSpace(unsigned char c) {
    return c == ' ' || c == noBreakSpace;
}
// White space between words: spaces, tabs and line ends.
constexpr bool isBlank(unsigned char c) {
    return isSpace(c) || c == '\t' || c == '\n' || c == '\r';
}

static_assert(isLetter(0xB9) && isLetter(0xA5) && isLetter(0xDF) && !isLetter(0xD7) && !isLetter(0xB5));
static_assert(lowerCase(0x8C) == 0x9C && lowerCase('N') == 'n' && isCapital(0xAF) && !isCapital(0xBF));
static_assert(isSymbol(0xA7) && isSymbol('+') && !isSymbol('-') && !isLetter('7'));

}  // namespace mowa::normalize
