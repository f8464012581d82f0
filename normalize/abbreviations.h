#pragma once
// Abbreviations read in full, and the symbols read as words. An abbreviation is a whole word (its first
// letter may be a capital) and is replaced with its dot. Some are said the same everywhere ("np."),
// some stand for a noun declined in the case of the words after them ("ul. Polnej", ulicy Polnej), some
// for an adjective that agrees with the word after them ("św. Anny", świętej Anny).

#include "normalize/cp1250.h"
#include "normalize/nouns.h"

namespace mowa::normalize {

struct Abbreviation {
    Word written;
    // What is said for it where it is said the same everywhere.
    Word words;
    // The noun it stands for, declined; or the adjective, agreeing with the word after it.
    const NounForms* noun = nullptr;
    const Adjective* adjective = nullptr;
    // Read only where a number follows (after one space): "s. 5" is "strona pięć", "m. 3" "mieszkanie
    // trzy", while a lone "s." or "m." may be anything.
    bool onlyBeforeNumber = false;
    // Its dot may end the sentence as well: the words are then followed by '.' (see the tagger).
    bool mayEndSentence = false;
};

// clang-format off
namespace adjectives {
inline constexpr Adjective swiety{"święty", "święci"};
inline constexpr Adjective takZwany{"tak zwany", "tak zwani"};
inline constexpr Adjective habilitowany{"habilitowany", "habilitowani"};
}  // namespace adjectives

inline constexpr Abbreviation abbreviations[] = {
    // said the same everywhere
    {"np.",    "na przykład"},
    {"tzn.",   "to znaczy"},
    {"tj.",    "to jest"},
    {"m.in.",  "między innymi"},
    {"ok.",    "około"},
    {"wg",     "według"},
    {"zob.",   "zobacz"},
    {"por.",   "porównaj"},
    {"ds.",    "do spraw"},
    {"im.",    "imienia"},
    {"pt.",    "pod tytułem"},
    {"br.",    "bieżącego roku"},
    {"ang.",   "angielski"},
    {"przyp.", "przypis"},
    {"tłum.",  "tłumacza"},
    // nouns, declined
    {"ul.",    {}, &nouns::ulica},
    {"al.",    {}, &nouns::aleja},
    {"pl.",    {}, &nouns::plac},
    {"os.",    {}, &nouns::osiedle},
    {"woj.",   {}, &nouns::wojewodztwo},
    {"pow.",   {}, &nouns::powiat},
    {"gm.",    {}, &nouns::gmina},
    {"prof.",  {}, &nouns::profesor},
    {"dr.",    {}, &nouns::doktor},
    {"dr",     {}, &nouns::doktor},
    {"mgr.",   {}, &nouns::magister},
    {"mgr",    {}, &nouns::magister},
    {"inż.",   {}, &nouns::inzynier},
    {"ks.",    {}, &nouns::ksiadz},
    {"nr.",    {}, &nouns::numer},
    {"nr",     {}, &nouns::numer},
    {"tel.",   {}, &nouns::telefon},
    {"godz.",  {}, &nouns::godzina},
    {"s.",     {}, &nouns::strona,      nullptr, true},
    {"m.",     {}, &nouns::mieszkanie,  nullptr, true},
    // adjectives, agreeing
    {"św.",    {}, nullptr, &adjectives::swiety},
    {"tzw.",   {}, nullptr, &adjectives::takZwany},
    {"hab.",   {}, nullptr, &adjectives::habilitowany},
    // these often close a sentence with their own dot
    {"itd.",   "i tak dalej",         nullptr, nullptr, false, true},
    {"itp.",   "i tym podobne",       nullptr, nullptr, false, true},
    {"etc.",   "et cetera",           nullptr, nullptr, false, true},
    {"jw.",    "jak wyżej",           nullptr, nullptr, false, true},
    {"cdn.",   "ciąg dalszy nastąpi", nullptr, nullptr, false, true},
};
// clang-format on

struct Symbol {
    Word written;
    Word words;
};

// Read where they stand alone between spaces (and "+" in names such as "C++").
inline constexpr Word plusWord = "plus";

// clang-format off
inline constexpr Symbol symbols[] = {
    {"&",     "i"},
    {"+",     plusWord},
    {"=",     "równa się"},
    {"§",     "paragraf"},
};
// clang-format on

// Between two numbers: "3 x 5", "3*5" and "3×5" are "trzy razy pięć".
inline constexpr Word timesSigns = "x*×";
inline constexpr Word timesWord = "razy";

}  // namespace mowa::normalize
