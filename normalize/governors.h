#pragma once
// The words that put the number (or the noun) after them in a case: prepositions, and a few nouns and
// abbreviations that act as one before a number ("kosztem 500 zł", kosztem pięciuset złotych; "ok. 30
// osób", około trzydziestu osób). Where a preposition takes two cases, the words after it choose.

#include "normalize/cp1250.h"
#include "normalize/forms.h"

namespace mowa::normalize {

// What a governing word asks of the words after it.
struct Government {
    CaseSet cases;          // empty: nothing governs them
    Case when = Case::nom;  // an hour, a date or a year after it: "o 7:15", o siódmej
    Case where = Case::nom; // a place or a title with nothing after it to tell: "na s. 5", na stronie pięć

    bool any() const { return !cases.empty(); }
};

struct Governor {
    Word word;  // in small letters; its first letter may be a capital in the text
    Government government;
    // It governs a noun after it, but a number after it stays as it is: "nr tel." is "numer
    // telefonu", "nr 5" "numer pięć".
    bool nounsOnly = false;
};

namespace governed {
constexpr Government only(Case c) {
    return {{c}, c, c};
}
inline constexpr Government gen = only(Case::gen), dat = only(Case::dat), acc = only(Case::acc),
                            loc = only(Case::loc);
// Two cases: the one for a point in time, the one for a place.
inline constexpr Government genInst{{Case::gen, Case::inst}, Case::gen, Case::inst};
inline constexpr Government accLoc{{Case::acc, Case::loc}, Case::loc, Case::loc};
inline constexpr Government na{{Case::acc, Case::loc}, Case::acc, Case::loc};  // na 8:00, na ósmą
inline constexpr Government accInst{{Case::acc, Case::inst}, Case::inst, Case::inst};
inline constexpr Government za{{Case::acc, Case::inst}, Case::acc, Case::inst};  // za 5 minut
}  // namespace governed
// clang-format off
inline constexpr Governor governors[] = {
    // with the genitive
    {"bez",       governed::gen},
    {"beze",      governed::gen},
    {"blisko",    governed::gen},
    {"dla",       governed::gen},
    {"do",        governed::gen},
    {"koło",      governed::gen},
    {"naokoło",   governed::gen},
    {"obok",      governed::gen},
    {"od",        governed::gen},
    {"ode",       governed::gen},
    {"oprócz",    governed::gen},
    {"około",     governed::gen},
    {"ok.",       governed::gen},
    {"podczas",   governed::gen},
    {"powyżej",   governed::gen},
    {"poniżej",   governed::gen},
    {"spod",      governed::gen},
    {"sponad",    governed::gen},
    {"spoza",     governed::gen},
    {"sprzed",    governed::gen},
    {"spośród",   governed::gen},
    {"u",         governed::gen},
    {"według",    governed::gen},
    {"wg",        governed::gen},
    {"wokół",     governed::gen},
    {"wśród",     governed::gen},
    {"zamiast",   governed::gen},
    {"znad",      governed::gen},
    {"zza",       governed::gen},
    // nouns that act as a preposition before a number
    {"kosztem",   governed::gen},
    {"ciągu",     governed::gen},   // w ciągu 5 minut
    {"wieku",     governed::gen},   // w wieku 5 lat
    {"rzędu",     governed::gen},   // rzędu 5%
    // with the dative
    {"dzięki",    governed::dat},
    {"ku",        governed::dat},
    {"przeciw",   governed::dat},
    {"przeciwko", governed::dat},
    {"wbrew",     governed::dat},
    // with the accusative
    {"przez",     governed::acc},
    {"przeze",    governed::acc},
    // with the locative
    {"przy",      governed::loc},
    // with two cases
    {"z",         governed::genInst},
    {"ze",        governed::genInst},
    {"na",        governed::na},
    {"o",         governed::accLoc},
    {"po",        governed::accLoc},
    {"w",         governed::accLoc},
    {"we",        governed::accLoc},
    {"między",    governed::accInst},
    {"pomiędzy",  governed::accInst},
    {"nad",       governed::accInst},
    {"pod",       governed::accInst},
    {"ponad",     governed::accInst},
    {"poza",      governed::accInst},
    {"przed",     governed::accInst},
    {"za",        governed::za},
    // before a noun only
    {"nr",        governed::gen, true},
    {"numer",     governed::gen, true},
};
// clang-format on

}  // namespace mowa::normalize
