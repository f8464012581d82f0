#pragma once
// The rule groups of the transcription, in chain order: at every position the first rule that holds,
// looking through the groups in this order, fires.

#include <array>

#include "transcription/rule_table.h"

namespace mowa {

extern const RuleGroup vowelRules;         // y, ó, u, the glide i, ę, ą, and d before "ania"
extern const RuleGroup fricativeRules;     // w, sz, z, ż, ź
extern const RuleGroup sibilantStopRules;  // ś, h, c, ć, b, x, g
extern const RuleGroup sonorantRules;      // ł, ń, n, r, d
extern const RuleGroup defaultLetters;     // the plain letters, the pause marks, and silence for the rest

inline constexpr std::array<const RuleGroup*, 5> ruleChain = {
    &vowelRules, &fricativeRules, &sibilantStopRules, &sonorantRules, &defaultLetters};

}  // namespace mowa
