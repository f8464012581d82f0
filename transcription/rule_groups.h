#pragma once
// The rule groups of the transcription, in chain order: at every position the first rule that holds,
// looking through the groups in this order, fires.

#include <array>

#include "transcription/rule_table.h"

namespace mowa {

extern const RuleGroup defaultLetters;  // the plain letters, the pause marks, and silence for the rest

inline constexpr std::array<const RuleGroup*, 1> ruleChain = {&defaultLetters};

}  // namespace mowa
