#pragma once
// Units and currencies read after a number, each a noun declined as the number and the case call for
// (nounAfter): "5 km" is "pięć kilometrów", "do 5 km" "do pięciu kilometrów". The first row whose sign
// the text holds wins, so a longer sign comes before its beginning (km/h before km). A sign counts only
// where no letter follows it: "5 m" is metres, "5 metrów" is left as it is.

#include "normalize/cp1250.h"
#include "normalize/nouns.h"
#include "normalize/number_words.h"

namespace mowa::normalize {

// A unit's noun and what is said after it in every form ("na godzinę", "Celsjusza"); a declined
// adjective after it ("kwadratowy") is an adjective of its own.
struct Unit {
    Word sign;
    const NounForms* noun;
    Gender gender;
    Word adjective = {};  // its nominative, declined with the noun: "metr kwadratowy"
    Word after = {};      // said after it unchanged: "kilometr na godzinę"
    // tys., mln and mld count what follows them: "5 mln zł" is "pięć milionów złotych".
    bool multiplier = false;
    // A sign that ends in a dot which may end the sentence as well ("Zarobił 5 tys. Potem...").
    bool mayEndSentence = false;
    // A sign that is written before its number: "$10".
    bool mayComeFirst = false;
};


// clang-format off
inline constexpr Unit units[] = {
    // sign    noun                          gender      adjective      after
    {"zł",     &nouns::zloty,           Gender::m3},
    {"gr",     &nouns::grosz,           Gender::m3},
    {"km/h",   &nouns::kilometr,        Gender::m3, {},            "na godzinę"},
    {"km2",    &nouns::kilometr,        Gender::m3, "kwadratowy"},
    {"km",     &nouns::kilometr,        Gender::m3},
    {"m2",     &nouns::metr,            Gender::m3, "kwadratowy"},
    {"m3",     &nouns::metr,            Gender::m3, "sześcienny"},
    {"min.",   &nouns::minuta,          Gender::f,  {}, {}, false, true},
    {"min",    &nouns::minuta,          Gender::f},
    {"ms",     &nouns::milisekunda,     Gender::f},
    {"mm",     &nouns::milimetr,        Gender::m3},
    {"m",      &nouns::metr,            Gender::m3},
    {"cm",     &nouns::centymetr,       Gender::m3},
    {"kg",     &nouns::kilogram,        Gender::m3},
    {"kB",     &nouns::kilobajt,        Gender::m3},
    {"KB",     &nouns::kilobajt,        Gender::m3},
    {"kHz",    &nouns::kiloherc,        Gender::m3},
    {"g",      &nouns::gram,            Gender::m3},
    {"l",      &nouns::litr,            Gender::m3},
    {"°C",     &nouns::stopien,         Gender::m3, {},            "Celsjusza"},
    {"%",      &nouns::procent,         Gender::m3},
    {"B",      &nouns::bajt,            Gender::m3},
    {"MB",     &nouns::megabajt,        Gender::m3},
    {"MHz",    &nouns::megaherc,        Gender::m3},
    {"GB",     &nouns::gigabajt,        Gender::m3},
    {"GHz",    &nouns::gigaherc,        Gender::m3},
    {"TB",     &nouns::terabajt,        Gender::m3},
    {"Hz",     &nouns::herc,            Gender::m3},
    {"sek.",   &nouns::sekunda,         Gender::f,  {}, {}, false, true},
    {"s",      &nouns::sekunda,         Gender::f},
    {"h",      &nouns::godzina,         Gender::f},
    {"godz.",  &nouns::godzina,         Gender::f,  {}, {}, false, true},
    {"proc.",  &nouns::procent,         Gender::m3, {}, {}, false, true},
    {"tys.",   &thousandGroups[0],           Gender::m3, {}, {}, true, true},
    {"mln",    &thousandGroups[1],           Gender::m3, {}, {}, true},
    {"mld",    &thousandGroups[2],           Gender::m3, {}, {}, true},
    {"$",      &nouns::dolar,           Gender::m2, {}, {}, false, false, true},
    {"€",      &nouns::euro,            Gender::n},
};
// clang-format on

}  // namespace mowa::normalize
