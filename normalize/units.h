#pragma once
// Units and currencies read after a number, each with the four forms a number calls for (see formAfter).
// The first row whose sign the text holds wins, so a longer sign comes before its beginning (km/h before
// km). A sign counts only where no letter follows it: "5 m" is metres, "5 metrów" is left as it is.

#include "normalize/cp1250.h"
#include "normalize/number_words.h"

namespace mowa::normalize {

struct Unit {
    Word sign;
    NounForms words;
    // tys., mln and mld count what follows them: "5 mln zł" is "pięć milionów złotych".
    bool multiplier = false;
    // A sign that ends in a dot which may end the sentence as well ("Zarobił 5 tys. Potem...").
    bool mayEndSentence = false;
};

// clang-format off
inline constexpr Unit units[] = {
    // sign   after 1                after 2-4               after 5 and more         after a fraction
    {"zł",   {"złoty",               "złote",                "złotych",               "złotego"}},
    {"gr",   {"grosz",               "grosze",               "groszy",                "grosza"}},
    {"km/h", {"kilometr na godzinę", "kilometry na godzinę", "kilometrów na godzinę", "kilometra na godzinę"}},
    {"km",   {"kilometr",            "kilometry",            "kilometrów",            "kilometra"}},
    {"m",    {"metr",                "metry",                "metrów",                "metra"}},
    {"cm",   {"centymetr",           "centymetry",           "centymetrów",           "centymetra"}},
    {"mm",   {"milimetr",            "milimetry",            "milimetrów",            "milimetra"}},
    {"kg",   {"kilogram",            "kilogramy",            "kilogramów",            "kilograma"}},
    {"g",    {"gram",                "gramy",                "gramów",                "grama"}},
    {"l",    {"litr",                "litry",                "litrów",                "litra"}},
    {"°C",   {"stopień Celsjusza",   "stopnie Celsjusza",    "stopni Celsjusza",      "stopnia Celsjusza"}},
    {"%",    {"procent",             "procent",              "procent",               "procent"}},
    {"tys.", {"tysiąc",              "tysiące",              "tysięcy",               "tysiąca"}, true, true},
    {"mln",  {"milion",              "miliony",              "milionów",              "miliona"}, true},
    {"mld",  {"miliard",             "miliardy",             "miliardów",             "miliarda"}, true},
    {"$",    {"dolar",               "dolary",               "dolarów",               "dolara"}},
    {"€",    {"euro",                "euro",                 "euro",                  "euro"}},
};
// clang-format on

}  // namespace mowa::normalize
