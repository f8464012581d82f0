// ś, h, c (ch, cz, ci), ć, b, x and g: affricates, the voicing of cz before a voiced stop, devoiced b and g.
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

using namespace window;

// cz before d, b or g is voiced.
constexpr Condition czBeforeVoicedStop =
    prefixMatch(nextPair, "zd") || prefixMatch(nextPair, "zb") || prefixMatch(nextPair, "zg");

// ci before a vowel: the i only softens the c and gives no line of its own.
constexpr Condition ciBeforeVowel =
    next == 'i' &&
    (prefixMatch(nextPair, "ia") || prefixMatch(nextPair, "io") || prefixMatch(nextPair, "iu") ||
     prefixMatch(nextPair, "ie") || prefixMatch(nextPair, "ió") || prefixMatch(nextPair, "ii") ||
     prefixMatch(nextPair, "iy") || prefixMatch(nextPair, "ię") || prefixMatch(nextPair, "ią"));

// clang-format off
constexpr Rule rows[] = {
    // # cur  condition           lines                                                 skip, counts
    {1,  "ś", always,             {phoneme("s'", durMedium)},                           0, Count::yes},
    {2,  "h", always,             {phoneme("x", durNormal)},                            0, Count::yes},
    {3,  "c", next == 'h',        {phoneme("x", durNormal)},                            1, Count::yes},
    // Only the z is consumed; the d, b or g after it sees "cz" behind it and is devoiced by its own row.
    {4,  "c", czBeforeVoicedStop, {phoneme("dZ", durMedium)},                           1, Count::yes},
    {5,  "c", next == 'z',        {phoneme("tS", durMedium)},                           1, Count::yes},
    {6,  "c", ciBeforeVowel,      {phoneme("ts'", durMedium)},                          1, Count::yes},
    {7,  "c", next == 'i',        {phoneme("ts'", durMedium), phoneme("i", durNormal)}, 1, Count::yes},
    {8,  "ć", always,             {phoneme("ts'", durMedium)},                          0, Count::yes},
    {9,  "c", always,             {phoneme("ts", durMedium)},                           0, Count::yes},
    {10, "b", voicelessNext,      {phoneme("p", durShort)},                             0, Count::yes},
    {11, "b", voicelessPrev,      {phoneme("p", durShort)},                             0, Count::yes},
    {12, "b", voicelessNextWord,  {phoneme("p", durShort)},                             0, Count::yes},
    {13, "b", devoicedWNextWord,  {phoneme("p", durShort)},                             0, Count::yes},
    {14, "b", always,             {phoneme("b", durMedium)},                            0, Count::yes},
    {15, "x", always,             {phoneme("k", durShort), phoneme("s", durMedium)},    0, Count::yes},
    {16, "g", voicelessNext,      {phoneme("k", durShort)},                             0, Count::yes},
    {17, "g", voicelessPrev,      {phoneme("k", durShort)},                             0, Count::yes},
    {18, "g", voicelessNextWord,  {phoneme("k", durShort)},                             0, Count::yes},
    {19, "g", devoicedWNextWord,  {phoneme("k", durShort)},                             0, Count::yes},
    {20, "g", always,             {phoneme("g", durNormal)},                            0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup sibilantStopRules{"ś, h, c, ć, b, x and g", rows};

}  // namespace mowa
