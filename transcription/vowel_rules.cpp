// The vowels y, ó and u, the glide i, the nasal vowels ę and ą, and a d before "ania".
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

using namespace window;

// An i after one of these consonants and before a vowel (or a second i) is the glide "j".
constexpr LetterSet glideAfter = "pbtdkgmfwhlr";
constexpr LetterSet glideBefore = "aeouąę";

// A soft consonant follows the nasal vowel: ć, dź, ci, dzi, ś, si, ź or zi.
constexpr Condition softNext =
    next == letter("ć") || prefixMatch(nextPair, "dź") || prefixMatch(nextPair, "ci") ||
    (prefixMatch(nextPair, "dz") && prefixMatch(afterPair, "zi")) || next == letter("ś") ||
    prefixMatch(nextPair, "si") || next == letter("ź") || prefixMatch(nextPair, "zi");

// t, d or c follows, or cz, dz, dż (which begin with c or d anyway).
constexpr Condition dentalNext = in(next, "tdc") || prefixMatch(nextPair, "cz") ||
                                 prefixMatch(nextPair, "dz") || prefixMatch(nextPair, "dż");

// clang-format off
constexpr Rule rows[] = {
    // # cur   condition                                      lines                                                skip, counts
    // The whole "dania" in five lines; it leaves the word counter alone, so the next letter still starts the word.
    {1,  "d",  prefixMatch(nextFour, "ania"),                 {phoneme("d", durLong), phoneme("a", durNormal), phoneme("n'", durLong),
                                                               phoneme("j", durLong), phoneme("a", durNormal)},    4, Count::no},
    {2,  "y",  always,                                        {phoneme("I", durNormal)},                           0, Count::yes},
    {3,  "óu", in(prev, "ae"),                                {phoneme("w", durShort)},                            0, Count::yes},
    {4,  "óu", always,                                        {phoneme("u", durShort)},                            0, Count::yes},
    {5,  "i",  in(next, glideBefore) && in(prev, glideAfter), {phoneme("j", durLong)},                             0, Count::yes},
    {6,  "i",  next == 'i' && in(prev, glideAfter),           {phoneme("j", durLong), phoneme("i", durNormal)},    1, Count::yes},
    {7,  "ę",  next == ' ',                                   {phoneme("e~", durLong)},                            0, Count::yes},
    {8,  "ę",  in(next, "pb"),                                {phoneme("e", durNormal), phoneme("m", durLong)},    0, Count::yes},
    {9,  "ę",  softNext,                                      {phoneme("e", durNormal), phoneme("n'", durMedium)}, 0, Count::yes},
    {10, "ę",  dentalNext,                                    {phoneme("e", durNormal), phoneme("n", durLong)},    0, Count::yes},
    {11, "ę",  in(next, "kg"),                                {phoneme("e", durNormal), phoneme("N", durMedium)},  0, Count::yes},
    {12, "ę",  in(next, "lł"),                                {phoneme("e", durNormal)},                           0, Count::yes},
    {13, "ę",  always,                                        {phoneme("e~", durLong)},                            0, Count::yes},
    {14, "ą",  next == ' ',                                   {phoneme("o~", durLong)},                            0, Count::yes},
    {15, "ą",  in(next, "pb"),                                {phoneme("o", durNormal), phoneme("m", durLong)},    0, Count::yes},
    {16, "ą",  softNext,                                      {phoneme("o", durNormal), phoneme("n'", durMedium)}, 0, Count::yes},
    {17, "ą",  dentalNext,                                    {phoneme("o", durNormal), phoneme("n", durLong)},    0, Count::yes},
    {18, "ą",  in(next, "kg"),                                {phoneme("o", durNormal), phoneme("N", durMedium)},  0, Count::yes},
    {19, "ą",  in(next, "lł"),                                {phoneme("o", durNormal)},                           0, Count::yes},
    {20, "ą",  always,                                        {phoneme("o~", durLong)},                            0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup vowelRules{"vowels and nasal vowels", rows};

}  // namespace mowa
