// ś, h, c (ch, cz, ci), ć, b, x and g: affricates, the voicing of cz before a voiced stop, devoiced b and g.
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

// cz before d, b or g is voiced.
constexpr auto czBeforeVoicedStop = [](const auto& w) {
    return prefixMatch(w.nextPair, "zd") || prefixMatch(w.nextPair, "zb") || prefixMatch(w.nextPair, "zg");
};

// ci before a vowel: the i only softens the c and gives no line of its own.
constexpr auto ciBeforeVowel = [](const auto& w) {
    return w.next == 'i' &&
           (prefixMatch(w.nextPair, "ia") || prefixMatch(w.nextPair, "io") || prefixMatch(w.nextPair, "iu") ||
            prefixMatch(w.nextPair, "ie") || prefixMatch(w.nextPair, "ió") || prefixMatch(w.nextPair, "ii") ||
            prefixMatch(w.nextPair, "iy") || prefixMatch(w.nextPair, "ię") || prefixMatch(w.nextPair, "ią"));
};

// clang-format off
constexpr Rule rows[] = {
    // # cur  condition                             lines                                                 skip, counts
    {1,  "ś", always,                               {phoneme("s'", durMedium)},                           0, Count::yes},
    {2,  "h", always,                               {phoneme("x", durNormal)},                            0, Count::yes},
    {3,  "c", [](auto w) { return w.next == 'h'; }, {phoneme("x", durNormal)},                            1, Count::yes},
    // Only the z is consumed; the d, b or g after it sees "cz" behind it and is devoiced by its own row.
    {4,  "c", czBeforeVoicedStop,                   {phoneme("dZ", durMedium)},                           1, Count::yes},
    {5,  "c", [](auto w) { return w.next == 'z'; }, {phoneme("tS", durMedium)},                           1, Count::yes},
    {6,  "c", ciBeforeVowel,                        {phoneme("ts'", durMedium)},                          1, Count::yes},
    {7,  "c", [](auto w) { return w.next == 'i'; }, {phoneme("ts'", durMedium), phoneme("i", durNormal)}, 1, Count::yes},
    {8,  "ć", always,                               {phoneme("ts'", durMedium)},                          0, Count::yes},
    {9,  "c", always,                               {phoneme("ts", durMedium)},                           0, Count::yes},
    {10, "b", voicelessNext,                        {phoneme("p", durShort)},                             0, Count::yes},
    {11, "b", voicelessPrev,                        {phoneme("p", durShort)},                             0, Count::yes},
    {12, "b", voicelessNextWord,                    {phoneme("p", durShort)},                             0, Count::yes},
    {13, "b", devoicedWNextWord,                    {phoneme("p", durShort)},                             0, Count::yes},
    {14, "b", always,                               {phoneme("b", durMedium)},                            0, Count::yes},
    {15, "x", always,                               {phoneme("k", durShort), phoneme("s", durMedium)},    0, Count::yes},
    {16, "g", voicelessNext,                        {phoneme("k", durShort)},                             0, Count::yes},
    {17, "g", voicelessPrev,                        {phoneme("k", durShort)},                             0, Count::yes},
    {18, "g", voicelessNextWord,                    {phoneme("k", durShort)},                             0, Count::yes},
    {19, "g", devoicedWNextWord,                    {phoneme("k", durShort)},                             0, Count::yes},
    {20, "g", always,                               {phoneme("g", durNormal)},                            0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup sibilantStopRules{"ś, h, c, ć, b, x and g", rows};

}  // namespace mowa
