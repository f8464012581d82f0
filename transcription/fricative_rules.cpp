// w, sz, z, ż and ź: the voiced fricatives turn voiceless next to a voiceless consonant; sz is one sound.
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

using namespace window;

// A voiceless consonant before a w: the letters of voicelessPrev and also sz, in the order they are tested.
constexpr Condition voicelessOrSzBeforeW = in(prev, "spktc") || prefixMatch(prevPair, "sz") ||
                                           in(prev, "śh") || prefixMatch(prevPair, "ch") ||
                                           prefixMatch(prevPair, "cz") || prev == letter("ć");

// clang-format off
constexpr Rule rows[] = {
    // # cur  condition                      lines                       skip, counts
    {1,  "w", voicelessNext,                 {phoneme("f", durNormal)},  0, Count::yes},
    {2,  "w", voicelessOrSzBeforeW,          {phoneme("f", durNormal)},  0, Count::yes},
    {3,  "w", voicelessNextWord,             {phoneme("f", durNormal)},  0, Count::yes},
    {4,  "w", always,                        {phoneme("v", durNormal)},  0, Count::yes},
    // The z of sz is consumed, so it never comes to the z rows.
    {5,  "s", next == 'z' && in(prev, "td"), {phoneme("S", durLong)},    1, Count::yes},
    {6,  "s", next == 'z',                   {phoneme("S", durNormal)},  1, Count::yes},
    // A voiced z has no row here: it goes on to the default letters.
    {7,  "z", voicelessNext,                 {phoneme("s", durMedium)},  0, Count::yes},
    {8,  "z", voicelessPrev,                 {phoneme("s", durMedium)},  0, Count::yes},
    {9,  "z", voicelessNextWord,             {phoneme("s", durMedium)},  0, Count::yes},
    {10, "ż", voicelessNext,                 {phoneme("S", durLong)},    0, Count::yes},
    {11, "ż", voicelessPrev,                 {phoneme("S", durLong)},    0, Count::yes},
    {12, "ż", voicelessNextWord,             {phoneme("S", durLong)},    0, Count::yes},
    {13, "ż", always,                        {phoneme("Z", durLong)},    0, Count::yes},
    {14, "ź", voicelessNext,                 {phoneme("s'", durMedium)}, 0, Count::yes},
    {15, "ź", voicelessPrev,                 {phoneme("s'", durMedium)}, 0, Count::yes},
    {16, "ź", voicelessNextWord,             {phoneme("s'", durMedium)}, 0, Count::yes},
    {17, "ź", always,                        {phoneme("z'", durMedium)}, 0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup fricativeRules{"w, sz, z, ż and ź", rows};

}  // namespace mowa
