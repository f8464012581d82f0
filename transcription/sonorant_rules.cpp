// ł, ń, n (velar before k and g), the rz of r, and the d family: dzi, drz, devoiced dz, dż, dź and d.
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

using namespace window;

// rz after a voiceless consonant: the letters of voicelessPrev but t, since every trz is taken before.
constexpr Condition rzAfterVoiceless = next == 'z' && (in(prev, "spkcśh") || prefixMatch(prevPair, "ch") ||
                                                       prefixMatch(prevPair, "cz") || prev == letter("ć"));

// rz before a voiceless consonant.
constexpr Condition rzBeforeVoiceless =
    next == 'z' &&
    (prefixMatch(nextPair, "zs") || prefixMatch(nextPair, "zp") || prefixMatch(nextPair, "zk") ||
     prefixMatch(nextPair, "zt") || prefixMatch(nextPair, "zc") || prefixMatch(nextPair, "zś") ||
     prefixMatch(nextPair, "zh") || prefixMatch(nextPair, "zć") || prefixMatch(afterPair, "ch") ||
     prefixMatch(afterPair, "cz"));

// dzi before a vowel or s: the i only softens the dz and gives no line of its own.
constexpr Condition dziBeforeVowelOrS =
    next == 'z' &&
    (prefixMatch(afterPair, "ia") || prefixMatch(afterPair, "io") || prefixMatch(afterPair, "iu") ||
     prefixMatch(afterPair, "ie") || prefixMatch(afterPair, "ió") || prefixMatch(afterPair, "ii") ||
     prefixMatch(afterPair, "iy") || prefixMatch(afterPair, "ię") || prefixMatch(afterPair, "ią") ||
     prefixMatch(afterPair, "is"));

// ch or cz right after the z, ż or ź that follows the d.
constexpr Condition chOrCzAfter = prefixMatch(afterPair, "ch") || prefixMatch(afterPair, "cz");

// A voiceless consonant before the d, sz included.
constexpr Condition voicelessOrSzPrev = voicelessPrev || prefixMatch(prevPair, "sz");

// After the space that ends the word, the next word begins with a voiceless consonant.
constexpr Condition voicelessAfterSpace = prefixMatch(afterPair, " s") || prefixMatch(afterPair, " p") ||
                                          prefixMatch(afterPair, " k") || prefixMatch(afterPair, " t") ||
                                          prefixMatch(afterPair, " c") || prefixMatch(afterPair, " ś") ||
                                          prefixMatch(afterPair, " h") || prefixMatch(afterPair, " ć");

// clang-format off
constexpr Rule rows[] = {
    // # cur  condition                                           lines                                                 skip, counts
    {1,  "ł", always,                                             {phoneme("w", durNormal)},                            0, Count::yes},
    {2,  "ń", always,                                             {phoneme("n'", durMedium)},                           0, Count::yes},
    {3,  "n", next == 'k' || next == 'g',                         {phoneme("N", durMedium)},                            0, Count::yes},
    {4,  "n", always,                                             {phoneme("n", durLong)},                              0, Count::yes},
    // Only an r before z has rows here; every other r goes on to the default letters.
    {5,  "r", prefixMatch(nextPair, "zn"),                        {phoneme("r", durShort), phoneme("z", durLong)},      1, Count::yes},
    {6,  "r", next == 'z' && prev == 't',                         {phoneme("S", durNormal), phoneme("S", durNormal)},   1, Count::yes},
    {7,  "r", rzBeforeVoiceless,                                  {phoneme("S", durNormal)},                            1, Count::yes},
    {8,  "r", rzAfterVoiceless,                                   {phoneme("S", durNormal)},                            1, Count::yes},
    {9,  "r", next == 'z',                                        {phoneme("Z", durNormal)},                            1, Count::yes},
    {10, "d", dziBeforeVowelOrS,                                  {phoneme("dz'", durMedium)},                          2, Count::yes},
    {11, "d", prefixMatch(nextPair, "zi"),                        {phoneme("dz'", durMedium), phoneme("i", durNormal)}, 2, Count::yes, "Tu"},
    {12, "d", prefixMatch(nextPair, "rz"),                        {phoneme("d", durShort), phoneme("Z", durNormal)},    2, Count::yes},
    {13, "d", next == 'z' && chOrCzAfter,                         {phoneme("ts", durMedium)},                           1, Count::yes},
    {14, "d", next == 'z' && voicelessOrSzPrev,                   {phoneme("ts", durMedium)},                           1, Count::yes},
    {15, "d", prefixMatch(nextPair, "z ") && voicelessAfterSpace, {phoneme("ts", durMedium)},                           1, Count::yes},
    {16, "d", next == letter("ż") && chOrCzAfter,                 {phoneme("tS", durMedium)},                           1, Count::yes},
    {17, "d", next == letter("ż") && voicelessOrSzPrev,           {phoneme("tS", durMedium)},                           1, Count::yes},
    {18, "d", prefixMatch(nextPair, "ż ") && voicelessAfterSpace, {phoneme("tS", durMedium)},                           1, Count::yes},
    {19, "d", next == letter("ź") && chOrCzAfter,                 {phoneme("ts'", durMedium)},                          1, Count::yes},
    {20, "d", next == letter("ź") && voicelessOrSzPrev,           {phoneme("ts'", durMedium)},                          1, Count::yes},
    {21, "d", prefixMatch(nextPair, "ź ") && voicelessAfterSpace, {phoneme("ts'", durMedium)},                          1, Count::yes},
    {22, "d", voicelessNext,                                      {phoneme("t", durShort)},                             0, Count::yes},
    {23, "d", voicelessOrSzPrev,                                  {phoneme("t", durShort)},                             0, Count::yes},
    // No row devoices a d before any other voiceless beginning of the next word.
    {24, "d", devoicedWNextWord,                                  {phoneme("t", durShort)},                             0, Count::yes},
    {25, "d", always,                                             {phoneme("d", durShort)},                             0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup sonorantRules{"ł, ń, n, r and d", rows};

}  // namespace mowa
