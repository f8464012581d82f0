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
    // sign    noun                     adjective      after
    {"zł",     &nouns::zloty},
    {"gr",     &nouns::grosz},
    {"km/h",   &nouns::kilometr,        {},            "na godzinę"},
    {"km2",    &nouns::kilometr,        "kwadratowy"},
    {"km",     &nouns::kilometr},
    {"m2",     &nouns::metr,            "kwadratowy"},
    {"m3",     &nouns::metr,            "sześcienny"},
    {"min.",   &nouns::minuta,          {}, {}, false, true},
    {"min",    &nouns::minuta},
    {"mph",    &nouns::mila,            {},            "na godzinę"},
    {"ms",     &nouns::milisekunda},
    {"mm",     &nouns::milimetr},
    {"mg",     &nouns::miligram},
    {"m",      &nouns::metr},
    {"cm",     &nouns::centymetr},
    {"kg",     &nouns::kilogram},
    {"dkg",    &nouns::dekagram},
    {"dag",    &nouns::dekagram},
    {"kB/s",   &nouns::kilobajt,        {},            "na sekundę"},
    {"kB",     &nouns::kilobajt},
    {"KB/s",   &nouns::kilobajt,        {},            "na sekundę"},
    {"KB",     &nouns::kilobajt},
    {"kHz",    &nouns::kiloherc},
    {"kb/s",   &nouns::kilobit,         {},            "na sekundę"},
    {"kbps",   &nouns::kilobit,         {},            "na sekundę"},
    {"bps",    &nouns::bit,             {},            "na sekundę"},
    {"g",      &nouns::gram},
    {"l",      &nouns::litr},
    {"°C",     &nouns::stopien,         {},            "Celsjusza"},
    {"°",      &nouns::stopien},
    {"st.C",   &nouns::stopien,         {},            "Celsjusza"},
    {"st. C",  &nouns::stopien,         {},            "Celsjusza"},
    {"%",      &nouns::procent},
    {"B/s",    &nouns::bajt,            {},            "na sekundę"},
    {"B",      &nouns::bajt},
    {"MB/s",   &nouns::megabajt,        {},            "na sekundę"},
    {"MB",     &nouns::megabajt},
    {"MHz",    &nouns::megaherc},
    {"Mb/s",   &nouns::megabit,         {},            "na sekundę"},
    {"Mbps",   &nouns::megabit,         {},            "na sekundę"},
    {"GB/s",   &nouns::gigabajt,        {},            "na sekundę"},
    {"GB",     &nouns::gigabajt},
    {"GHz",    &nouns::gigaherc},
    {"Ghz",    &nouns::gigaherc},       // as often written
    {"Mhz",    &nouns::megaherc},
    {"Gb/s",   &nouns::gigabit,         {},            "na sekundę"},
    {"TB",     &nouns::terabajt},
    {"Hz",     &nouns::herc},
    {"V",      &nouns::wolt},
    {"kV",     &nouns::kilowolt},
    {"mV",     &nouns::miliwolt},
    {"mAh",    &nouns::miliamperogodzina},
    {"mA",     &nouns::miliamper},
    {"kWh",    &nouns::kilowatogodzina},
    {"kW",     &nouns::kilowat},
    {"sek.",   &nouns::sekunda,         {}, {}, false, true},
    {"s",      &nouns::sekunda},
    {"h",      &nouns::godzina},
    {"godz.",  &nouns::godzina,         {}, {}, false, true},
    {"proc.",  &nouns::procent,         {}, {}, false, true},
    {"pt",     &nouns::punkt},          // a type size: "12pt"
    {"tys.",   &thousandGroups[0],      {}, {}, true, true},
    {"mln",    &thousandGroups[1],      {}, {}, true},
    {"mld",    &thousandGroups[2],      {}, {}, true},
    {"$",      &nouns::dolar,           {}, {}, false, false, true},
    {"€",      &nouns::euro},
    {"PLN",    &nouns::zloty},
    {"pln",    &nouns::zloty},
    {"USD",    &nouns::dolar},
    {"EUR",    &nouns::euro},
};
// clang-format on

}  // namespace mowa::normalize
