// The default letters: what a position gets when no rule group before took it.
// Rows are tried in order, first match wins; the last row takes every byte, so every position fires one row.

#include "transcription/rule_groups.h"

namespace mowa {

namespace {

constexpr Rule rows[] = {
    // #  cur          condition  lines                    skip  counts
    {1, "aeoi", always, {theLetter(durNormal)}, 0, Count::yes},
    {2, "jm", always, {theLetter(durLong)}, 0, Count::yes},
    {3, "lprtk", always, {theLetter(durShort)}, 0, Count::yes},
    {4, "q", always, {phoneme("k", durShort)}, 0, Count::yes},
    {5, "svz", always, {theLetter(durMedium)}, 0, Count::yes},
    {6, " ,.?!-;:", always, {pause()}, 0, Count::newWord},
    // Everything else writes nothing: f, digits, quotes, brackets, line ends, tabs, other letters, the terminator.
    {7, LetterSet::anyByte(), always, {}, 0, Count::wordBreak},
};

}  // namespace

constexpr RuleGroup defaultLetters{"default letters", rows};

}  // namespace mowa
