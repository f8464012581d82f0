/*
 * Checks the two byte maps over every byte value from 0 to 255, each against a table of exactly
 * the bytes it must change, with every other byte expected back unchanged; a last test chains the
 * two maps.
 */
#include "text/char_maps.h"

#include <gtest/gtest.h>

#include <map>

namespace mowa {
namespace {

TEST(CharMaps, Cp852ChangesExactlyTheEighteenPolishLetters) {
    const std::map<int, int> polish = {
        {0xA5, 0xB9}, {0xA4, 0xA5}, {0xA9, 0xEA}, {0xA8, 0xCA}, {0x98, 0x9C}, {0x97, 0x8C},
        {0x86, 0xE6}, {0x8F, 0xC6}, {0xE4, 0xF1}, {0xE3, 0xD1}, {0xAB, 0x9F}, {0x8D, 0x8F},
        {0xA2, 0xF3}, {0xE0, 0xD3}, {0x88, 0xB3}, {0x9D, 0xA3}, {0xBE, 0xBF}, {0xBD, 0xAF},
    };
    for (int b = 0; b < 256; ++b) {
        auto it = polish.find(b);
        int expected = it == polish.end() ? b : it->second;
        EXPECT_EQ(cp852ToCp1250(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
}

TEST(CharMaps, LowerPolishLowersAsciiAndTheNinePolishCapitalsOnly) {
    const std::map<int, int> capitals = {
        {0xA5, 0xB9}, {0xC6, 0xE6}, {0xCA, 0xEA}, {0xA3, 0xB3}, {0xD1, 0xF1},
        {0xD3, 0xF3}, {0x8C, 0x9C}, {0x8F, 0x9F}, {0xAF, 0xBF},
    };
    for (int b = 0; b < 256; ++b) {
        int expected = b;
        if (b >= 'A' && b <= 'Z') expected = b + 0x20;
        if (auto it = capitals.find(b); it != capitals.end()) expected = it->second;
        EXPECT_EQ(toLowerPolish(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
}

TEST(CharMaps, ConsoleCapitalZDotReachesTheRulesAsSmall) {
    // Traced through both tables: 0xBD converts to 0xAF, and 0xAF lowers to 0xBF, so a byte from
    // the console ends up as the lowered letter.
    EXPECT_EQ(toLowerPolish(cp852ToCp1250(0xBD)), 0xBF);
}

}  // namespace
}  // namespace mowa
