#pragma once
// Polish number words: the cardinals (masculine nominative), the names of the groups of thousands, the
// ordinals in the three forms the readings use, and the choice of a noun's form after a number.

#include <cstdint>
#include <string_view>

#include "normalize/cp1250.h"

namespace mowa::normalize {

// ---- Cardinals -------------------------------------------------------------------------------------

// clang-format off
inline constexpr Word unitWords[10] = {
    "zero",      // 0
    "jeden",     // 1
    "dwa",       // 2
    "trzy",      // 3
    "cztery",    // 4
    "pięć",      // 5
    "sześć",     // 6
    "siedem",    // 7
    "osiem",     // 8
    "dziewięć",  // 9
};

inline constexpr Word teenWords[10] = {
    "dziesięć",        // 10
    "jedenaście",      // 11
    "dwanaście",       // 12
    "trzynaście",      // 13
    "czternaście",     // 14
    "piętnaście",      // 15
    "szesnaście",      // 16
    "siedemnaście",    // 17
    "osiemnaście",     // 18
    "dziewiętnaście",  // 19
};

inline constexpr Word tenWords[10] = {
    {},                  // 0: no word of its own
    {},                  // 10 to 19 are the teens
    "dwadzieścia",       // 20
    "trzydzieści",       // 30
    "czterdzieści",      // 40
    "pięćdziesiąt",      // 50
    "sześćdziesiąt",     // 60
    "siedemdziesiąt",    // 70
    "osiemdziesiąt",     // 80
    "dziewięćdziesiąt",  // 90
};

inline constexpr Word hundredWords[10] = {
    {},             // 0: no word of its own
    "sto",          // 100
    "dwieście",     // 200
    "trzysta",      // 300
    "czterysta",    // 400
    "pięćset",      // 500
    "sześćset",     // 600
    "siedemset",    // 700
    "osiemset",     // 800
    "dziewięćset",  // 900
};
// clang-format on

// ---- The form of a noun after a number -------------------------------------------------------------

enum class NounForm {
    singular,          // jeden złoty: after exactly 1
    pluralNominative,  // dwa złote: after a number ending in 2, 3 or 4, but not in 12, 13 or 14
    pluralGenitive,    // pięć złotych: after every other whole number, 0 and 11 to 14 among them
    singularGenitive,  // dwa przecinek pięć złotego: after a number with a fraction
};

// The form a noun takes after the whole number `number`.
constexpr NounForm formAfter(std::uint64_t number) {
    if (number == 1) return NounForm::singular;
    const std::uint64_t lastTwo = number % 100, last = number % 10;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14)) return NounForm::pluralNominative;
    return NounForm::pluralGenitive;
}

struct NounForms {
    Word singular, pluralNominative, pluralGenitive, singularGenitive;

    constexpr std::string_view operator[](NounForm form) const {
        switch (form) {
            case NounForm::singular:
                return singular;
            case NounForm::pluralNominative:
                return pluralNominative;
            case NounForm::pluralGenitive:
                return pluralGenitive;
            case NounForm::singularGenitive:
                return singularGenitive;
        }
        return pluralGenitive;
    }
};

static_assert(formAfter(1) == NounForm::singular && formAfter(22) == NounForm::pluralNominative &&
              formAfter(12) == NounForm::pluralGenitive && formAfter(21) == NounForm::pluralGenitive &&
              formAfter(104) == NounForm::pluralNominative && formAfter(0) == NounForm::pluralGenitive);

// The groups of three digits above the first, from the lowest: 1 is the noun alone ("tysiąc", never
// "jeden tysiąc"); other numbers put it in the form they call for.
// clang-format off
//                                       after 1             after 2-4            after 5 and more       after a fraction
inline constexpr NounForms thousandGroups[3] = {
    {"tysiąc",  "tysiące",  "tysięcy",   "tysiąca"},   // 10^3
    {"milion",  "miliony",  "milionów",  "miliona"},   // 10^6
    {"miliard", "miliardy", "miliardów", "miliarda"},  // 10^9
};
// clang-format on

// The words said between the parts of a number.
inline constexpr Word minusWord = "minus";
inline constexpr Word decimalCommaWord = "przecinek";
inline constexpr Word decimalDotWord = "kropka";

// ---- Ordinals --------------------------------------------------------------------------------------

// The forms the readings need: an hour ("siódma"), a day or a year ("siódmego maja", "roku tysiąc
// dziewięćset siódmego"), and a year after "w" ("w dwa tysiące siódmym roku").
enum class OrdinalCase { feminineNominative, masculineGenitive, masculineLocative };

struct Ordinal {
    Word feminineNominative, masculineGenitive, masculineLocative;

    constexpr std::string_view operator[](OrdinalCase form) const {
        switch (form) {
            case OrdinalCase::feminineNominative:
                return feminineNominative;
            case OrdinalCase::masculineGenitive:
                return masculineGenitive;
            case OrdinalCase::masculineLocative:
                return masculineLocative;
        }
        return masculineGenitive;
    }
};

// clang-format off
//      feminine nominative         masculine genitive             masculine locative
inline constexpr Ordinal ordinalUnits[20] = {
    {},  // 0: no ordinal is read (hour 0 is read "zero")
    {"pierwsza",            "pierwszego",            "pierwszym"},             // 1
    {"druga",               "drugiego",              "drugim"},                // 2
    {"trzecia",             "trzeciego",             "trzecim"},               // 3
    {"czwarta",             "czwartego",             "czwartym"},              // 4
    {"piąta",               "piątego",               "piątym"},                // 5
    {"szósta",              "szóstego",              "szóstym"},               // 6
    {"siódma",              "siódmego",              "siódmym"},               // 7
    {"ósma",                "ósmego",                "ósmym"},                 // 8
    {"dziewiąta",           "dziewiątego",           "dziewiątym"},            // 9
    {"dziesiąta",           "dziesiątego",           "dziesiątym"},            // 10
    {"jedenasta",           "jedenastego",           "jedenastym"},            // 11
    {"dwunasta",            "dwunastego",            "dwunastym"},             // 12
    {"trzynasta",           "trzynastego",           "trzynastym"},            // 13
    {"czternasta",          "czternastego",          "czternastym"},           // 14
    {"piętnasta",           "piętnastego",           "piętnastym"},            // 15
    {"szesnasta",           "szesnastego",           "szesnastym"},            // 16
    {"siedemnasta",         "siedemnastego",         "siedemnastym"},          // 17
    {"osiemnasta",          "osiemnastego",          "osiemnastym"},           // 18
    {"dziewiętnasta",       "dziewiętnastego",       "dziewiętnastym"},        // 19
};

inline constexpr Ordinal ordinalTens[10] = {
    {},  // 0
    {},  // 10 to 19 are in ordinalUnits
    {"dwudziesta",          "dwudziestego",          "dwudziestym"},           // 20
    {"trzydziesta",         "trzydziestego",         "trzydziestym"},          // 30
    {"czterdziesta",        "czterdziestego",        "czterdziestym"},         // 40
    {"pięćdziesiąta",       "pięćdziesiątego",       "pięćdziesiątym"},        // 50
    {"sześćdziesiąta",      "sześćdziesiątego",      "sześćdziesiątym"},       // 60
    {"siedemdziesiąta",     "siedemdziesiątego",     "siedemdziesiątym"},      // 70
    {"osiemdziesiąta",      "osiemdziesiątego",      "osiemdziesiątym"},       // 80
    {"dziewięćdziesiąta",   "dziewięćdziesiątego",   "dziewięćdziesiątym"},    // 90
};

// Round hundreds and thousands: a year such as 1900 or 2000 ends in one of these.
inline constexpr Ordinal ordinalHundreds[10] = {
    {},  // 0
    {"setna",               "setnego",               "setnym"},                // 100
    {"dwusetna",            "dwusetnego",            "dwusetnym"},             // 200
    {"trzechsetna",         "trzechsetnego",         "trzechsetnym"},          // 300
    {"czterechsetna",       "czterechsetnego",       "czterechsetnym"},        // 400
    {"pięćsetna",           "pięćsetnego",           "pięćsetnym"},            // 500
    {"sześćsetna",          "sześćsetnego",          "sześćsetnym"},           // 600
    {"siedemsetna",         "siedemsetnego",         "siedemsetnym"},          // 700
    {"osiemsetna",          "osiemsetnego",          "osiemsetnym"},           // 800
    {"dziewięćsetna",       "dziewięćsetnego",       "dziewięćsetnym"},        // 900
};

inline constexpr Ordinal ordinalThousands[10] = {
    {},  // 0
    {"tysięczna",           "tysięcznego",           "tysięcznym"},            // 1000
    {"dwutysięczna",        "dwutysięcznego",        "dwutysięcznym"},         // 2000
    {"trzytysięczna",       "trzytysięcznego",       "trzytysięcznym"},        // 3000
    {"czterotysięczna",     "czterotysięcznego",     "czterotysięcznym"},      // 4000
    {"pięciotysięczna",     "pięciotysięcznego",     "pięciotysięcznym"},      // 5000
    {"sześciotysięczna",    "sześciotysięcznego",    "sześciotysięcznym"},     // 6000
    {"siedmiotysięczna",    "siedmiotysięcznego",    "siedmiotysięcznym"},     // 7000
    {"ośmiotysięczna",      "ośmiotysięcznego",      "ośmiotysięcznym"},       // 8000
    {"dziewięciotysięczna", "dziewięciotysięcznego", "dziewięciotysięcznym"},  // 9000
};
// clang-format on

}  // namespace mowa::normalize
