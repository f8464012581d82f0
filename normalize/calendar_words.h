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

// The names in the nominative, as some dates write them ("22 marzec 2001").
// clang-format off
inline constexpr Word monthNominatives[12] = {
    "styczeń",      // 1
    "luty",         // 2
    "marzec",       // 3
    "kwiecień",     // 4
    "maj",          // 5
    "czerwiec",     // 6
    "lipiec",       // 7
    "sierpień",     // 8
    "wrzesień",     // 9
    "październik",  // 10
    "listopad",     // 11
    "grudzień",     // 12
};
// clang-format on

// And in the locative, before a year ("w styczniu 2020", w styczniu dwa tysiące dwudziestego).
// clang-format off
inline constexpr Word monthLocatives[12] = {
    "styczniu",      // 1
    "lutym",         // 2
    "marcu",         // 3
    "kwietniu",      // 4
    "maju",          // 5
    "czerwcu",       // 6
    "lipcu",         // 7
    "sierpniu",      // 8
    "wrześniu",      // 9
    "październiku",  // 10
    "listopadzie",   // 11
    "grudniu",       // 12
};
// clang-format on

// "r." after a year: "1410 r." is "tysiąc czterysta dziesiątego roku".
inline constexpr Word yearAbbreviation = "r.";
inline constexpr Word yearWord = "roku";

}  // namespace mowa::normalize
