// The vowels y, ó and u, the glide i, the nasal vowels ę and ą, and a d before "ania".
// A letter's rows are tried in order, first match wins; an empty window passes every prefixMatch.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

// An i after one of these consonants and before a vowel (or a second i) is the glide "j".
constexpr LetterSet glideAfter = "pbtdkgmfwhlr";
constexpr LetterSet glideBefore = "aeouąę";

// A soft consonant follows the nasal vowel: ć, dź, ci, dzi, ś, si, ź or zi.
constexpr auto softNext = [](const auto& w) {
    return w.next == letter("ć") || prefixMatch(w.nextPair, "dź") || prefixMatch(w.nextPair, "ci") ||
           (prefixMatch(w.nextPair, "dz") && prefixMatch(w.afterPair, "zi")) || w.next == letter("ś") ||
           prefixMatch(w.nextPair, "si") || w.next == letter("ź") || prefixMatch(w.nextPair, "zi");
};

// t, d or c follows, or cz, dz, dż (which begin with c or d anyway).
constexpr auto dentalNext = [](const auto& w) {
    return in(w.next, "tdc") || prefixMatch(w.nextPair, "cz") || prefixMatch(w.nextPair, "dz") ||
           prefixMatch(w.nextPair, "dż");
};

// clang-format off
constexpr Rule rows[] = {
    // # cur   condition                                                                 lines                                                skip, counts
    // The whole "dania" in five lines; it leaves the word counter alone, so the next letter still starts the word.
    {1,  "d",  [](auto w) { return prefixMatch(w.nextFour, "ania"); },                   {phoneme("d", durLong), phoneme("a", durNormal), phoneme("n'", durLong),
                                                                                          phoneme("j", durLong), phoneme("a", durNormal)},    4, Count::no},
    {2,  "y",  always,                                                                   {phoneme("I", durNormal)},                           0, Count::yes},
    {3,  "óu", [](auto w) { return in(w.prev, "ae"); },                                  {phoneme("w", durShort)},                            0, Count::yes},
    {4,  "óu", always,                                                                   {phoneme("u", durShort)},                            0, Count::yes},
    {5,  "i",  [](auto w) { return in(w.next, glideBefore) && in(w.prev, glideAfter); }, {phoneme("j", durLong)},                             0, Count::yes},
    {6,  "i",  [](auto w) { return w.next == 'i' && in(w.prev, glideAfter); },           {phoneme("j", durLong), phoneme("i", durNormal)},    1, Count::yes},
    {7,  "ę",  [](auto w) { return w.next == ' '; },                                     {phoneme("e~", durLong)},                            0, Count::yes},
    {8,  "ę",  [](auto w) { return in(w.next, "pb"); },                                  {phoneme("e", durNormal), phoneme("m", durLong)},    0, Count::yes},
    {9,  "ę",  softNext,                                                                 {phoneme("e", durNormal), phoneme("n'", durMedium)}, 0, Count::yes},
    {10, "ę",  dentalNext,                                                               {phoneme("e", durNormal), phoneme("n", durLong)},    0, Count::yes},
    {11, "ę",  [](auto w) { return in(w.next, "kg"); },                                  {phoneme("e", durNormal), phoneme("N", durMedium)},  0, Count::yes},
    {12, "ę",  [](auto w) { return in(w.next, "lł"); },                                  {phoneme("e", durNormal)},                           0, Count::yes},
    {13, "ę",  always,                                                                   {phoneme("e~", durLong)},                            0, Count::yes},
    {14, "ą",  [](auto w) { return w.next == ' '; },                                     {phoneme("o~", durLong)},                            0, Count::yes},
    {15, "ą",  [](auto w) { return in(w.next, "pb"); },                                  {phoneme("o", durNormal), phoneme("m", durLong)},    0, Count::yes},
    {16, "ą",  softNext,                                                                 {phoneme("o", durNormal), phoneme("n'", durMedium)}, 0, Count::yes},
    {17, "ą",  dentalNext,                                                               {phoneme("o", durNormal), phoneme("n", durLong)},    0, Count::yes},
    {18, "ą",  [](auto w) { return in(w.next, "kg"); },                                  {phoneme("o", durNormal), phoneme("N", durMedium)},  0, Count::yes},
    {19, "ą",  [](auto w) { return in(w.next, "lł"); },                                  {phoneme("o", durNormal)},                           0, Count::yes},
    {20, "ą",  always,                                                                   {phoneme("o~", durLong)},                            0, Count::yes},
};
// clang-format on

}  // namespace

constexpr RuleGroup vowelRules{"vowels and nasal vowels", rows};

}  // namespace mowa
