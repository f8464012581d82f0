#pragma once
// Polish number words in every case and gender: the cardinals, the collective numerals, the ordinals
// (adjectives, declined as one), the words for thousands, millions and milliards (nouns), and the
// forms numbers take inside compound words ("dziesięcioletni").

#include <cstdint>
#include <string_view>

#include "normalize/cp1250.h"
#include "normalize/forms.h"

namespace mowa::normalize {

// ---- Nouns ------------------------------------------------------------------------------------------

// A noun's declension as a grammar book gives it: nominative, genitive, dative, accusative,
// instrumental and locative, singular and plural, and its gender. The vocative is never read: the
// nominative stands in.
struct NounForms {
    Word singular[6];
    Word plural[6];
    Gender gender = Gender::m3;

    constexpr std::string_view operator()(Case c, Number number) const {
        const int at = c == Case::voc ? 0 : static_cast<int>(c);
        return number == Number::singular ? singular[at].view() : plural[at].view();
    }
};

// The groups of three digits above the first, from the lowest (in a number the dative of "tysiąc" is
// "tysiącu": "tysiącu dwudziestu czterem sekundom"). A group of 1 is the noun alone
// ("tysiąc", never "jeden tysiąc"); other numbers put it in the form they call for (nounAfter).
// clang-format off
inline constexpr NounForms thousandGroups[3] = {
    //  nominative   genitive     dative        accusative   instrumental   locative
    {{"tysiąc",     "tysiąca",   "tysiącu",    "tysiąc",    "tysiącem",    "tysiącu"},
     {"tysiące",    "tysięcy",   "tysiącom",   "tysiące",   "tysiącami",   "tysiącach"}},
    {{"milion",     "miliona",   "milionowi",  "milion",    "milionem",    "milionie"},
     {"miliony",    "milionów",  "milionom",   "miliony",   "milionami",   "milionach"}},
    {{"miliard",    "miliarda",  "miliardowi", "miliard",   "miliardem",   "miliardzie"},
     {"miliardy",   "miliardów", "miliardom",  "miliardy",  "miliardami",  "miliardach"}},
};
inline constexpr Gender thousandGroupGender = Gender::m3;

// Zero is a noun: "od zera", "z zerem".
inline constexpr NounForms zeroWord =
    {{"zero",       "zera",      "zeru",       "zero",      "zerem",       "zerze"},
     {"zera",       "zer",       "zerom",      "zera",      "zerami",      "zerach"}, Gender::n};
// clang-format on

// ---- Cardinals ------------------------------------------------------------------------------------

// One declines as an adjective. Columns: masculine animate (m1, m2), masculine inanimate, feminine,
// neuter. Inside a larger number ("dwadzieścia jeden") it stays "jeden" in every case.
// clang-format off
inline constexpr Word oneForms[6][4] = {
    //  m1, m2       m3          f          n
    {"jeden",     "jeden",    "jedna",   "jedno"},    // nominative
    {"jednego",   "jednego",  "jednej",  "jednego"},  // genitive
    {"jednemu",   "jednemu",  "jednej",  "jednemu"},  // dative
    {"jednego",   "jeden",    "jedną",   "jedno"},    // accusative
    {"jednym",    "jednym",   "jedną",   "jednym"},   // instrumental
    {"jednym",    "jednym",   "jednej",  "jednym"},   // locative
};
// clang-format on

// Two, three and four have forms of their own for women ("dwie") and for men ("dwaj"). The accusative
// is the nominative (the genitive for men), the locative the genitive.
struct SmallCardinal {
    Word nominative, feminine, virile, genitive, dative, instrumental, feminineInstrumental;
};

// clang-format off
inline constexpr SmallCardinal smallCardinals[3] = {
    // nominative feminine  virile      genitive    dative     instrumental feminine instr.
    {"dwa",       "dwie",   "dwaj",     "dwóch",    "dwóm",    "dwoma",     "dwiema"},   // 2
    {"trzy",      "trzy",   "trzej",    "trzech",   "trzem",   "trzema",    "trzema"},   // 3
    {"cztery",    "cztery", "czterej",  "czterech", "czterem", "czterema",  "czterema"}, // 4
};
// clang-format on

// From five up a cardinal has three forms: the nominative (and accusative), the genitive (also the
// dative, the locative and the men's nominative: "pięciu panów") and the instrumental.
struct Cardinal {
    Word nominative, genitive, instrumental;
};

// clang-format off
inline constexpr Cardinal unitCardinals[10] = {
    {}, {}, {}, {}, {},  // 0 to 4: zeroWord, oneForms, smallCardinals
    {"pięć",             "pięciu",             "pięcioma"},             // 5
    {"sześć",            "sześciu",            "sześcioma"},            // 6
    {"siedem",           "siedmiu",            "siedmioma"},            // 7
    {"osiem",            "ośmiu",              "ośmioma"},              // 8
    {"dziewięć",         "dziewięciu",         "dziewięcioma"},         // 9
};

inline constexpr Cardinal teenCardinals[10] = {
    {"dziesięć",         "dziesięciu",         "dziesięcioma"},         // 10
    {"jedenaście",       "jedenastu",          "jedenastoma"},          // 11
    {"dwanaście",        "dwunastu",           "dwunastoma"},           // 12
    {"trzynaście",       "trzynastu",          "trzynastoma"},          // 13
    {"czternaście",      "czternastu",         "czternastoma"},         // 14
    {"piętnaście",       "piętnastu",          "piętnastoma"},          // 15
    {"szesnaście",       "szesnastu",          "szesnastoma"},          // 16
    {"siedemnaście",     "siedemnastu",        "siedemnastoma"},        // 17
    {"osiemnaście",      "osiemnastu",         "osiemnastoma"},         // 18
    {"dziewiętnaście",   "dziewiętnastu",      "dziewiętnastoma"},      // 19
};

inline constexpr Cardinal tenCardinals[10] = {
    {}, {},  // 0 and 10 to 19: no word of their own here
    {"dwadzieścia",      "dwudziestu",         "dwudziestoma"},         // 20
    {"trzydzieści",      "trzydziestu",        "trzydziestoma"},        // 30
    {"czterdzieści",     "czterdziestu",       "czterdziestoma"},       // 40
    {"pięćdziesiąt",     "pięćdziesięciu",     "pięćdziesięcioma"},     // 50
    {"sześćdziesiąt",    "sześćdziesięciu",    "sześćdziesięcioma"},    // 60
    {"siedemdziesiąt",   "siedemdziesięciu",   "siedemdziesięcioma"},   // 70
    {"osiemdziesiąt",    "osiemdziesięciu",    "osiemdziesięcioma"},    // 80
    {"dziewięćdziesiąt", "dziewięćdziesięciu", "dziewięćdziesięcioma"}, // 90
};

inline constexpr Cardinal hundredCardinals[10] = {
    {},  // 0
    {"sto",              "stu",                "stoma"},                // 100
    {"dwieście",         "dwustu",             "dwustoma"},             // 200
    {"trzysta",          "trzystu",            "trzystoma"},            // 300
    {"czterysta",        "czterystu",          "czterystoma"},          // 400
    {"pięćset",          "pięciuset",          "pięciuset"},            // 500
    {"sześćset",         "sześciuset",         "sześciuset"},           // 600
    {"siedemset",        "siedmiuset",         "siedmiuset"},           // 700
    {"osiemset",         "ośmiuset",           "ośmiuset"},             // 800
    {"dziewięćset",      "dziewięciuset",      "dziewięciuset"},        // 900
};
// clang-format on

// ---- Collective numerals ------------------------------------------------------------------------------

// "dwoje dzieci", "troje drzwi": for children, young creatures and nouns that have only a plural. The
// accusative is the nominative, the locative the dative.
struct Collective {
    Word nominative, genitive, dative, instrumental;
};

// clang-format off
inline constexpr Collective collectives[11] = {
    {}, {},  // 0 and 1 have none
    {"dwoje",        "dwojga",        "dwojgu",        "dwojgiem"},         // 2
    {"troje",        "trojga",        "trojgu",        "trojgiem"},         // 3
    {"czworo",       "czworga",       "czworgu",       "czworgiem"},        // 4
    {"pięcioro",     "pięciorga",     "pięciorgu",     "pięciorgiem"},      // 5
    {"sześcioro",    "sześciorga",    "sześciorgu",    "sześciorgiem"},     // 6
    {"siedmioro",    "siedmiorga",    "siedmiorgu",    "siedmiorgiem"},     // 7
    {"ośmioro",      "ośmiorga",      "ośmiorgu",      "ośmiorgiem"},       // 8
    {"dziewięcioro", "dziewięciorga", "dziewięciorgu", "dziewięciorgiem"},  // 9
    {"dziesięcioro", "dziesięciorga", "dziesięciorgu", "dziesięciorgiem"},  // 10
};
// clang-format on

// ---- Numbers inside compound words ----------------------------------------------------------------

// "dziesięcioletni", "trzypiętrowy", "dwudziestowieczny": the number's word joined to the rest.
// clang-format off
inline constexpr Word unitsInCompounds[20] = {
    {},              "jedno",          "dwu",            "trzy",           "cztero",          // 0 to 4
    "pięcio",        "sześcio",        "siedmio",        "ośmio",          "dziewięcio",      // 5 to 9
    "dziesięcio",    "jedenasto",      "dwunasto",       "trzynasto",      "czternasto",      // 10 to 14
    "piętnasto",     "szesnasto",      "siedemnasto",    "osiemnasto",     "dziewiętnasto",   // 15 to 19
};
inline constexpr Word tensInCompounds[10] = {
    {},              {},               "dwudziesto",     "trzydziesto",    "czterdziesto",    // 0 to 40
    "pięćdziesięcio", "sześćdziesięcio", "siedemdziesięcio", "osiemdziesięcio", "dziewięćdziesięcio",
};
inline constexpr Word hundredsInCompounds[10] = {
    {},              "stu",            "dwustu",         "trzystu",        "czterystu",       // 0 to 400
    "pięćset",       "sześćset",       "siedemset",      "osiemset",       "dziewięćset",     // 500 to 900
};
// Before tens or units the hundreds keep their own form: "stodwudziestoośmiobitowy".
inline constexpr Word hundredsBeforeMoreInCompounds[10] = {
    {},              "sto",            "dwieście",       "trzysta",        "czterysta",       // 0 to 400
    "pięćset",       "sześćset",       "siedemset",      "osiemset",       "dziewięćset",     // 500 to 900
};
inline constexpr Word thousandInCompounds = "tysiąc";  // tysiącletni
// clang-format on

// ---- Ordinals ----------------------------------------------------------------------------------------

// An adjective, an ordinal among them: its nominative (masculine singular) and its men's plural, which
// changes the stem's last consonant ("drugi", "drudzy"), give every other form through the adjective
// endings below.
struct Adjective {
    Word nominative;
    Word virilePlural;
};
using Ordinal = Adjective;

// clang-format off
inline constexpr Ordinal ordinalUnits[20] = {
    {"zerowy",              "zerowi"},               // 0
    {"pierwszy",            "pierwsi"},              // 1
    {"drugi",               "drudzy"},               // 2
    {"trzeci",              "trzeci"},               // 3
    {"czwarty",             "czwarci"},              // 4
    {"piąty",               "piąci"},                // 5
    {"szósty",              "szóści"},               // 6
    {"siódmy",              "siódmi"},               // 7
    {"ósmy",                "ósmi"},                 // 8
    {"dziewiąty",           "dziewiąci"},            // 9
    {"dziesiąty",           "dziesiąci"},            // 10
    {"jedenasty",           "jedenaści"},            // 11
    {"dwunasty",            "dwunaści"},             // 12
    {"trzynasty",           "trzynaści"},            // 13
    {"czternasty",          "czternaści"},           // 14
    {"piętnasty",           "piętnaści"},            // 15
    {"szesnasty",           "szesnaści"},            // 16
    {"siedemnasty",         "siedemnaści"},          // 17
    {"osiemnasty",          "osiemnaści"},           // 18
    {"dziewiętnasty",       "dziewiętnaści"},        // 19
};

inline constexpr Ordinal ordinalTens[10] = {
    {}, {},                                          // 0, and 10 to 19 are in ordinalUnits
    {"dwudziesty",          "dwudzieści"},           // 20
    {"trzydziesty",         "trzydzieści"},          // 30
    {"czterdziesty",        "czterdzieści"},         // 40
    {"pięćdziesiąty",       "pięćdziesiąci"},        // 50
    {"sześćdziesiąty",      "sześćdziesiąci"},       // 60
    {"siedemdziesiąty",     "siedemdziesiąci"},      // 70
    {"osiemdziesiąty",      "osiemdziesiąci"},       // 80
    {"dziewięćdziesiąty",   "dziewięćdziesiąci"},    // 90
};

// Round hundreds and thousands: an ordinal such as 1900 or 2000 ends in one of these.
inline constexpr Ordinal ordinalHundreds[10] = {
    {},                                              // 0
    {"setny",               "setni"},                // 100
    {"dwusetny",            "dwusetni"},             // 200
    {"trzechsetny",         "trzechsetni"},          // 300
    {"czterechsetny",       "czterechsetni"},        // 400
    {"pięćsetny",           "pięćsetni"},            // 500
    {"sześćsetny",          "sześćsetni"},           // 600
    {"siedemsetny",         "siedemsetni"},          // 700
    {"osiemsetny",          "osiemsetni"},           // 800
    {"dziewięćsetny",       "dziewięćsetni"},        // 900
};

inline constexpr Ordinal ordinalThousands[10] = {
    {},                                              // 0
    {"tysięczny",           "tysięczni"},            // 1000
    {"dwutysięczny",        "dwutysięczni"},         // 2000
    {"trzytysięczny",       "trzytysięczni"},        // 3000
    {"czterotysięczny",     "czterotysięczni"},      // 4000
    {"pięciotysięczny",     "pięciotysięczni"},      // 5000
    {"sześciotysięczny",    "sześciotysięczni"},     // 6000
    {"siedmiotysięczny",    "siedmiotysięczni"},     // 7000
    {"ośmiotysięczny",      "ośmiotysięczni"},       // 8000
    {"dziewięciotysięczny", "dziewięciotysięczni"},  // 9000
};
// clang-format on

// ---- The adjective endings -------------------------------------------------------------------------

// An adjective's endings by case (rows) and gender (columns: masculine animate, masculine inanimate,
// feminine, neuter, men's plural, other plural). The men's plural nominative is the adjective's own
// ("pierwsi"): its column holds none there. Three sets: a hard stem (pierwszy), a stem in k or g
// (drugi), a soft stem (trzeci).
enum class AdjectiveColumn : std::uint8_t { animate, inanimate, feminine, neuter, virilePlural, plural };

using Ending = Cp1250String<4>;
using AdjectiveEndings = Ending[6][6];

// clang-format off
inline constexpr AdjectiveEndings hardEndings = {
    // m1, m2  m3      f       n       pl m1   pl
    {"y",     "y",    "a",    "e",    {},     "e"},    // nominative
    {"ego",   "ego",  "ej",   "ego",  "ych",  "ych"},  // genitive
    {"emu",   "emu",  "ej",   "emu",  "ym",   "ym"},   // dative
    {"ego",   "y",    "ą",    "e",    "ych",  "e"},    // accusative
    {"ym",    "ym",   "ą",    "ym",   "ymi",  "ymi"},  // instrumental
    {"ym",    "ym",   "ej",   "ym",   "ych",  "ych"},  // locative
};
inline constexpr AdjectiveEndings velarEndings = {
    {"i",     "i",    "a",    "ie",   {},     "ie"},
    {"iego",  "iego", "iej",  "iego", "ich",  "ich"},
    {"iemu",  "iemu", "iej",  "iemu", "im",   "im"},
    {"iego",  "i",    "ą",    "ie",   "ich",  "ie"},
    {"im",    "im",   "ą",    "im",   "imi",  "imi"},
    {"im",    "im",   "iej",  "im",   "ich",  "ich"},
};
inline constexpr AdjectiveEndings softEndings = {
    {"i",     "i",    "ia",   "ie",   {},     "ie"},
    {"iego",  "iego", "iej",  "iego", "ich",  "ich"},
    {"iemu",  "iemu", "iej",  "iemu", "im",   "im"},
    {"iego",  "i",    "ią",   "ie",   "ich",  "ie"},
    {"im",    "im",   "ią",   "im",   "imi",  "imi"},
    {"im",    "im",   "iej",  "im",   "ich",  "ich"},
};
// clang-format on

constexpr AdjectiveColumn adjectiveColumn(Gender gender, Number number) {
    if (number == Number::plural)
        return gender == Gender::m1 ? AdjectiveColumn::virilePlural : AdjectiveColumn::plural;
    switch (gender) {
        case Gender::m1:
        case Gender::m2:
            return AdjectiveColumn::animate;
        case Gender::m3:
            return AdjectiveColumn::inanimate;
        case Gender::f:
            return AdjectiveColumn::feminine;
        case Gender::n:
            return AdjectiveColumn::neuter;
    }
    return AdjectiveColumn::inanimate;
}

// The words said between the parts of a number.
inline constexpr Word minusWord = "minus";
inline constexpr Word decimalCommaWord = "przecinek";
inline constexpr Word decimalDotWord = "kropka";
inline constexpr Word halfWord = "pół";
// "2 1/2": dwa i pół; "1 1/2": półtora (półtorej before a feminine noun).
inline constexpr Word wholeAndPartWord = "i";
inline constexpr Word oneAndAHalf = "półtora";
inline constexpr Word oneAndAHalfFeminine = "półtorej";
// A span of numbers: "od pięciu do dziesięciu".
inline constexpr Word rangeFromWord = "od";
inline constexpr Word rangeToWord = "do";

}  // namespace mowa::normalize
