#pragma once
// The words that put the number (or the noun) after them in a case: prepositions, and a few nouns and
// abbreviations that act as one before a number ("kosztem 500 zł", kosztem pięciuset złotych; "ok. 30
// osób", około trzydziestu osób). Where a preposition takes two cases, the words after it choose.

#include "normalize/cp1250.h"
#include "normalize/forms.h"

namespace mowa::normalize {

// What a governing word asks of the words after it.
struct Government {
    CaseSet cases;           // empty: nothing governs them
    Case when = Case::nom;   // an hour, a date or a year after it: "o 7:15", o siódmej
    Case where = Case::nom;  // a place or a title with nothing after it to tell: "na s. 5", na stronie pięć
    Case count = Case::nom;  // a number or an amount with no noun after it to tell: "między 0 a 11",
                             // między zerem a jedenastoma; "w 100%", w stu procentach

    bool any() const { return !cases.empty(); }
};

struct Governor {
    Word word;  // in small letters; its first letter may be a capital in the text
    Government government;
    // It governs a noun after it, but a number after it stays as it is: "nr tel." is "numer
    // telefonu", "nr 5" "numer pięć".
    bool nounsOnly = false;
    // It governs an amount, a number with what it counts after it ("wartości 30 sekund", wartości
    // trzydziestu sekund); a number alone after it is a value named and stays as it is ("wartość 5").
    bool amountsOnly = false;
};

namespace governed {
constexpr Government only(Case c) {
    return {{c}, c, c, c};
}
inline constexpr Government gen = only(Case::gen), dat = only(Case::dat), acc = only(Case::acc),
                            loc = only(Case::loc);
// Two cases: the one for a point in time, for a place, for an amount.
//                                 cases                     when        where       count
inline constexpr Government z{{Case::gen, Case::inst}, Case::gen, Case::inst, Case::gen};  // z 5 do 10
inline constexpr Government w{{Case::acc, Case::loc}, Case::loc, Case::loc, Case::loc};    // w 100%
inline constexpr Government o{{Case::acc, Case::loc}, Case::loc, Case::loc, Case::acc};    // o 5%
inline constexpr Government na{{Case::acc, Case::loc}, Case::acc, Case::loc, Case::acc};   // na 8:00
inline constexpr Government po{{Case::acc, Case::loc}, Case::loc, Case::loc, Case::acc};   // po 5 zł
inline constexpr Government miedzy{
    {Case::acc, Case::inst}, Case::inst, Case::inst, Case::inst};  // między 0 a 11
inline constexpr Government przed{{Case::acc, Case::inst}, Case::inst, Case::inst, Case::inst};
inline constexpr Government ponad{{Case::acc, Case::inst}, Case::inst, Case::inst, Case::acc};  // ponad 100
inline constexpr Government za{{Case::acc, Case::inst}, Case::acc, Case::inst, Case::acc};      // za 5 minut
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
    {"wielokrotność",  governed::gen},  // wielokrotnością 8 bitów
    {"wielokrotności", governed::gen},
    {"wielokrotnością", governed::gen},
    {"kwota",     governed::gen},   // kwota 500 zł
    {"kwoty",     governed::gen},
    {"kwocie",    governed::gen},
    {"kwotę",     governed::gen},
    {"kwotą",     governed::gen},
    {"wysokości", governed::gen},   // w wysokości 500 zł
    {"wartość",   governed::gen, false, true},  // wartość 30 sekund
    {"wartości",  governed::gen, false, true},
    {"wartością", governed::gen, false, true},
    {"długość",   governed::gen, false, true},  // długość 5 metrów
    {"długości",  governed::gen, false, true},
    {"odległość", governed::gen, false, true},  // odległość 3 kilometrów
    {"odległości", governed::gen, false, true},
    {"okres",     governed::gen, false, true},  // okres 2 lat
    {"okresie",   governed::gen, false, true},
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
    {"z",         governed::z},
    {"ze",        governed::z},
    {"na",        governed::na},
    {"o",         governed::o},
    {"po",        governed::po},
    {"w",         governed::w},
    {"we",        governed::w},
    {"między",    governed::miedzy},
    {"pomiędzy",  governed::miedzy},
    {"nad",       governed::przed},
    {"pod",       governed::przed},
    {"ponad",     governed::ponad},
    {"poza",      governed::przed},
    {"przed",     governed::przed},
    {"za",        governed::za},
    // before a noun only
    {"nr",        governed::gen, true},
    {"numer",     governed::gen, true},
    {"zob.",      governed::acc, true},  // zob. s. 5, zobacz stronę pięć
    {"zobacz",    governed::acc, true},
    {"por.",      governed::acc, true},
};
// clang-format on

// Words that may stand between a preposition and its number without changing its case: "do
// maksymalnie 75 znaków", do maksymalnie siedemdziesięciu pięciu znaków.
// clang-format off
inline constexpr Word particles[] = {
    "maksymalnie", "minimalnie", "najwyżej", "najmniej", "przynajmniej", "prawie", "niemal", "niemalże",
    "niespełna", "aż", "tylko", "jedynie", "nawet", "jeszcze", "już", "ledwie", "zaledwie", "dokładnie",
};
// clang-format on

}  // namespace mowa::normalize
