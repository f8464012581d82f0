// ł, ń, n (velar before k and g), the rz of r, and the d family: dzi, drz, devoiced dz, dż, dź and d.
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

// rz after a voiceless consonant: the letters of voicelessPrev but t, since every trz is taken before.
constexpr auto rzAfterVoiceless = [](const auto& w) {
    return w.next == 'z' && (in(w.prev, "spkcśh") || prefixMatch(w.prevPair, "ch") ||
                             prefixMatch(w.prevPair, "cz") || w.prev == letter("ć"));
};

// rz before a voiceless consonant.
constexpr auto rzBeforeVoiceless = [](const auto& w) {
    return w.next == 'z' &&
           (prefixMatch(w.nextPair, "zs") || prefixMatch(w.nextPair, "zp") || prefixMatch(w.nextPair, "zk") ||
            prefixMatch(w.nextPair, "zt") || prefixMatch(w.nextPair, "zc") || prefixMatch(w.nextPair, "zś") ||
            prefixMatch(w.nextPair, "zh") || prefixMatch(w.nextPair, "zć") ||
            prefixMatch(w.afterPair, "ch") || prefixMatch(w.afterPair, "cz"));
};

// dzi before a vowel or s: the i only softens the dz and gives no line of its own.
constexpr auto dziBeforeVowelOrS = [](const auto& w) {
    return w.next == 'z' && (prefixMatch(w.afterPair, "ia") || prefixMatch(w.afterPair, "io") ||
                             prefixMatch(w.afterPair, "iu") || prefixMatch(w.afterPair, "ie") ||
                             prefixMatch(w.afterPair, "ió") || prefixMatch(w.afterPair, "ii") ||
                             prefixMatch(w.afterPair, "iy") || prefixMatch(w.afterPair, "ię") ||
                             prefixMatch(w.afterPair, "ią") || prefixMatch(w.afterPair, "is"));
};

// ch or cz right after the z, ż or ź that follows the d.
constexpr auto chOrCzAfter = [](const auto& w) {
    return prefixMatch(w.afterPair, "ch") || prefixMatch(w.afterPair, "cz");
};

// A voiceless consonant before the d, sz included.
constexpr auto voicelessOrSzPrev = [](const auto& w) {
    return voicelessPrev(w) || prefixMatch(w.prevPair, "sz");
};

// After the space that ends the word, the next word begins with a voiceless consonant.
constexpr auto voicelessAfterSpace = [](const auto& w) {
    return prefixMatch(w.afterPair, " s") || prefixMatch(w.afterPair, " p") ||
           prefixMatch(w.afterPair, " k") || prefixMatch(w.afterPair, " t") ||
           prefixMatch(w.afterPair, " c") || prefixMatch(w.afterPair, " ś") ||
           prefixMatch(w.afterPair, " h") || prefixMatch(w.afterPair, " ć");
};

// clang-format off
constexpr Rule rows[] = {
    // # cur  condition                                                                       lines                                                 skip, counts
    {1,  "ł", always,                                                                         {phoneme("w", durNormal)},                            0, Count::yes},
    {2,  "ń", always,                                                                         {phoneme("n'", durMedium)},                           0, Count::yes},
    {3,  "n", [](auto w) { return w.next == 'k' || w.next == 'g'; },                          {phoneme("N", durMedium)},                            0, Count::yes},
    {4,  "n", always,                                                                         {phoneme("n", durLong)},                              0, Count::yes},
    // Only an r before z has rows here; every other r goes on to the default letters.
    {5,  "r", [](auto w) { return prefixMatch(w.nextPair, "zn"); },                           {phoneme("r", durShort), phoneme("z", durLong)},      1, Count::yes},
    {6,  "r", [](auto w) { return w.next == 'z' && w.prev == 't'; },                          {phoneme("S", durNormal), phoneme("S", durNormal)},   1, Count::yes},
    {7,  "r", rzBeforeVoiceless,                                                              {phoneme("S", durNormal)},                            1, Count::yes},
    {8,  "r", rzAfterVoiceless,                                                               {phoneme("S", durNormal)},                            1, Count::yes},
    {9,  "r", [](auto w) { return w.next == 'z'; },                                           {phoneme("Z", durNormal)},                            1, Count::yes},
    {10, "d", dziBeforeVowelOrS,                                                              {phoneme("dz'", durMedium)},                          2, Count::yes},
    {11, "d", [](auto w) { return prefixMatch(w.nextPair, "zi"); },                           {phoneme("dz'", durMedium), phoneme("i", durNormal)}, 2, Count::yes, "Tu"},
    {12, "d", [](auto w) { return prefixMatch(w.nextPair, "rz"); },                           {phoneme("d", durShort), phoneme("Z", durNormal)},    2, Count::yes},
    {13, "d", [](auto w) { return w.next == 'z' && chOrCzAfter(w); },                         {phoneme("ts", durMedium)},                           1, Count::yes},
    {14, "d", [](auto w) { return w.next == 'z' && voicelessOrSzPrev(w); },                   {phoneme("ts", durMedium)},                           1, Count::yes},
    {15, "d", [](auto w) { return prefixMatch(w.nextPair, "z ") && voicelessAfterSpace(w); }, {phoneme("ts", durMedium)},                           1, Count::yes},
    {16, "d", [](auto w) { return w.next == letter("ż") && chOrCzAfter(w); },                 {phoneme("tS", durMedium)},                           1, Count::yes},
    {17, "d", [](auto w) { return w.next == letter("ż") && voicelessOrSzPrev(w); },           {phoneme("tS", durMedium)},                           1, Count::yes},
    {18, "d", [](auto w) { return prefixMatch(w.nextPair, "ż ") && voicelessAfterSpace(w); }, {phoneme("tS", durMedium)},                           1, Count::yes},
    {19, "d", [](auto w) { return w.next == letter("ź") && chOrCzAfter(w); },                 {phoneme("ts'", durMedium)},                          1, Count::yes},
    {20, "d", [](auto w) { return w.next == letter("ź") && voicelessOrSzPrev(w); },           {phoneme("ts'", durMedium)},                          1, Count::yes},
    {21, "d", [](auto w) { return prefixMatch(w.nextPair, "ź ") && voicelessAfterSpace(w); }, {phoneme("ts'", durMedium)},                          1, Count::yes},
    {22, "d", voicelessNext,                                                                  {phoneme("t", durShort)},                             0, Count::yes},
    {23, "d", voicelessOrSzPrev,                                                              {phoneme("t", durShort)},                             0, Count::yes},
    // No row devoices a d before any other voiceless beginning of the next word.
    {24, "d", devoicedWNextWord,                                                              {phoneme("t", durShort)},                             0, Count::yes},
    {25, "d", always,                                                                         {phoneme("d", durShort)},                             0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup sonorantRules{"ł, ń, n, r and d", rows};

}  // namespace mowa
