#pragma once
// Polish words of the calendar: the months' names in the genitive, as a date reads them ("piątego
// maja"), and the word a year's "r." stands for.

#include <string_view>

#include "normalize/cp1250.h"

namespace mowa::normalize {

// clang-format off
inline constexpr Word monthGenitives[12] = {
    "stycznia",      // 1
    "lutego",        // 2
    "marca",         // 3
    "kwietnia",      // 4
    "maja",          // 5
    "czerwca",       // 6
    "lipca",         // 7
    "sierpnia",      // 8
    "września",      // 9
    "października",  // 10
    "listopada",     // 11
    "grudnia",       // 12
};
// clang-format on

// "r." after a year: "1410 r." is "tysiąc czterysta dziesiątego roku".
inline constexpr Word yearAbbreviation = "r.";
inline constexpr Word yearWord = "roku";

}  // namespace mowa::normalize
