#include "text/char_maps.h"

#include <array>
#include <utility>

namespace mowa {

namespace {

using ByteMap = std::array<unsigned char, 256>;

constexpr ByteMap identity() {
    ByteMap map{};
    for (int b = 0; b < 256; ++b) map[b] = static_cast<unsigned char>(b);
    return map;
}

// {code page 852 byte, code page 1250 byte}
constexpr std::pair<unsigned char, unsigned char> polishLetters852[] = {
    {0xA5, 0xB9},  // ą
    {0xA4, 0xA5},  // Ą
    {0xA9, 0xEA},  // ę
    {0xA8, 0xCA},  // Ę
    {0x98, 0x9C},  // ś
    {0x97, 0x8C},  // Ś
    {0x86, 0xE6},  // ć
    {0x8F, 0xC6},  // Ć
    {0xE4, 0xF1},  // ń
    {0xE3, 0xD1},  // Ń
    {0xAB, 0x9F},  // ź
    {0x8D, 0x8F},  // Ź
    {0xA2, 0xF3},  // ó
    {0xE0, 0xD3},  // Ó
    {0x88, 0xB3},  // ł
    {0x9D, 0xA3},  // Ł
    {0xBE, 0xBF},  // ż
    {0xBD, 0xAF},  // Ż
};

// {capital, small} in code page 1250
constexpr std::pair<unsigned char, unsigned char> polishCapitals[] = {
    {0xA5, 0xB9},  // Ą ą
    {0xC6, 0xE6},  // Ć ć
    {0xCA, 0xEA},  // Ę ę
    {0xA3, 0xB3},  // Ł ł
    {0xD1, 0xF1},  // Ń ń
    {0xD3, 0xF3},  // Ó ó
    {0x8C, 0x9C},  // Ś ś
    {0x8F, 0x9F},  // Ź ź
    {0xAF, 0xBF},  // Ż ż
};

// Each byte is looked up once in a table built from the original bytes, so a result is never mapped again
// (852's ą, 0xA5, becomes 0xB9 even though Ą becomes 0xA5).
constexpr ByteMap fromCp852 = [] {
    ByteMap map = identity();
    for (auto [from, to] : polishLetters852) map[from] = to;
    return map;
}();

constexpr ByteMap toCp852 = [] {
    ByteMap map = identity();
    for (auto [to, from] : polishLetters852) map[from] = to;
    return map;
}();

constexpr ByteMap lowerCase = [] {
    ByteMap map = identity();
    for (int b = 'A'; b <= 'Z'; ++b) map[b] = static_cast<unsigned char>(b + 0x20);
    for (auto [capital, small] : polishCapitals) map[capital] = small;
    return map;
}();

static_assert(fromCp852[0xA4] == 0xA5 && fromCp852[0xA5] == 0xB9);
static_assert(toCp852[0xA5] == 0xA4 && toCp852[0xB9] == 0xA5);
static_assert(lowerCase[0xA5] == 0xB9 && lowerCase[0xB9] == 0xB9 && lowerCase[0xC4] == 0xC4);

}  // namespace

unsigned char cp852ToCp1250(unsigned char c) {
    return fromCp852[c];
}

unsigned char cp1250ToCp852(unsigned char c) {
    return toCp852[c];
}

unsigned char toLowerPolish(unsigned char c) {
    return lowerCase[c];
}

}  // namespace mowa
