#pragma once
// Abbreviations read in full, and the symbols read as words. An abbreviation is a whole word (its first
// letter may be a capital) and is replaced with its dot. Some are said the same everywhere ("np."),
// some stand for a noun declined in the case of the words after them ("ul. Polnej", ulicy Polnej), some
// for an adjective that agrees with the word after them ("św. Anny", świętej Anny).

#include <cstdint>

#include "normalize/cp1250.h"
#include "normalize/nouns.h"

namespace mowa::normalize {

// What must follow an abbreviation (after one space) for it to be read.
enum class ReadBefore : std::uint8_t {
    anything,
    number,   // "s. 5" is "strona pięć", "m. 3" "mieszkanie trzy"; a lone "s." or "m." may be anything
    name,     // a capital or a number: "ul. Długa", "pl. Bankowy"; "kropka pl." is no square
    person,   // a person's name or noun: "p. Kowalski", "p. ekspedientki"; "P." is an initial
    quality,  // an adjective or an adverb: "b. mało" is "bardzo mało"; "B." is an initial
    amount,   // a number or a word in small letters: "ok. 30", "ok. godziny"; "Ok." alone or before a
              // capital is an answer, OK
};

struct Abbreviation {
    Word written;
    // What is said for it where it is said the same everywhere, or where the adjective below has no
    // noun after it to agree with ("br." is "bieżącego roku", "br. miesiąca" "bieżącego miesiąca").
    Word words;
    // The noun it stands for, declined; or the adjective, agreeing with the word after it.
    const NounForms* noun = nullptr;
    const Adjective* adjective = nullptr;
    ReadBefore before = ReadBefore::anything;
    // Its dot may end the sentence as well: the words are then followed by '.' (see the tagger).
    bool mayEndSentence = false;
    // The noun it stands for before a woman's name or noun: "p. ekspedientki" is "pani ekspedientki".
    const NounForms* feminine = nullptr;
};

// clang-format off
namespace adjectives {
inline constexpr Adjective swiety{"święty", "święci"};
inline constexpr Adjective takZwany{"tak zwany", "tak zwani"};
inline constexpr Adjective habilitowany{"habilitowany", "habilitowani"};
inline constexpr Adjective biezacy{"bieżący", "bieżący"};
inline constexpr Adjective ubiegly{"ubiegły", "ubiegli"};
inline constexpr Adjective wyzejWymieniony{"wyżej wymieniony", "wyżej wymienieni"};
}  // namespace adjectives

inline constexpr Abbreviation abbreviations[] = {
    // said the same everywhere
    {"np.",    "na przykład"},
    {"tzn.",   "to znaczy"},
    {"tj.",    "to jest"},
    {"m.in.",  "między innymi"},
    {"m. in.", "między innymi"},  // written apart, as often
    {"ok.",    "około",     nullptr,    nullptr, ReadBefore::amount},
    {"wg",     "według"},
    {"zob.",   "zobacz"},
    {"por.",   "porównaj"},
    {"ds.",    "do spraw"},
    {"im.",    "imienia"},
    {"pt.",    "pod tytułem"},
    {"br.",    "bieżącego roku", nullptr, &adjectives::biezacy},
    {"ub.",    "ubiegłego roku", nullptr, &adjectives::ubiegly},
    {"ang.",   "angielski"},
    {"przyp.", "przypis"},
    {"tłum.",  "tłumacza"},
    {"kom.",   "komórka"},
    {"j.w.",   "jak wyżej"},
    {"nt.",    "na temat"},
    {"ew.",    "ewentualnie"},
    {"b.",     "bardzo",    nullptr,    nullptr, ReadBefore::quality},
    // nouns, declined
    {"ul.",    {}, &nouns::ulica,       nullptr, ReadBefore::name},
    {"al.",    {}, &nouns::aleja,       nullptr, ReadBefore::name},
    {"pl.",    {}, &nouns::plac,        nullptr, ReadBefore::name},
    {"os.",    {}, &nouns::osiedle,     nullptr, ReadBefore::name},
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
    {"s.",     {}, &nouns::strona,      nullptr, ReadBefore::number},
    {"m.",     {}, &nouns::mieszkanie,  nullptr, ReadBefore::number},
    {"str.",   {}, &nouns::strona,      nullptr, ReadBefore::number},
    {"pkt.",   {}, &nouns::punkt,       nullptr, ReadBefore::number},
    {"pkt",    {}, &nouns::punkt,       nullptr, ReadBefore::number},
    {"ust.",   {}, &nouns::ustep,       nullptr, ReadBefore::number},
    {"art.",   {}, &nouns::artykul,     nullptr, ReadBefore::number},
    {"poz.",   {}, &nouns::pozycja,     nullptr, ReadBefore::number},
    {"t.",     {}, &nouns::tom,         nullptr, ReadBefore::number},
    {"rozdz.", {}, &nouns::rozdzial,    nullptr, ReadBefore::number},
    {"rys.",   {}, &nouns::rysunek,     nullptr, ReadBefore::number},
    {"tab.",   {}, &nouns::tabela,      nullptr, ReadBefore::number},
    {"zał.",   {}, &nouns::zalacznik,   nullptr, ReadBefore::number},
    {"wyd.",   {}, &nouns::wydanie,     nullptr, ReadBefore::number},
    {"p.",     {}, &nouns::pan,         nullptr, ReadBefore::person, false, &nouns::pani},
    // adjectives, agreeing
    {"św.",    {}, nullptr, &adjectives::swiety},
    {"tzw.",   {}, nullptr, &adjectives::takZwany},
    {"hab.",   {}, nullptr, &adjectives::habilitowany},
    {"ww.",    {}, nullptr, &adjectives::wyzejWymieniony},
    // these often close a sentence with their own dot
    {"itd.",   "i tak dalej",         nullptr, nullptr, ReadBefore::anything, true},
    {"itp.",   "i tym podobne",       nullptr, nullptr, ReadBefore::anything, true},
    {"etc.",   "et cetera",           nullptr, nullptr, ReadBefore::anything, true},
    {"jw.",    "jak wyżej",           nullptr, nullptr, ReadBefore::anything, true},
    {"cdn.",   "ciąg dalszy nastąpi", nullptr, nullptr, ReadBefore::anything, true},
    {"n.e.",   "naszej ery",          nullptr, nullptr, ReadBefore::anything, true},
    {"p.n.e.", "przed naszą erą",     nullptr, nullptr, ReadBefore::anything, true},
    {"n.p.m.", "nad poziomem morza",  nullptr, nullptr, ReadBefore::anything, true},
    // and are written without it too
    {"itd",    "i tak dalej"},
    {"itp",    "i tym podobne"},
};
// clang-format on

struct Symbol {
    Word written;
    Word words;
};

// Read where they stand alone between spaces (and "+" in names such as "C++", "#" in "C#").
inline constexpr Word plusWord = "plus";
inline constexpr Word plusMinusWords = "plus minus";

// clang-format off
inline constexpr Symbol symbols[] = {
    {"&",     "i"},
    {"+",     plusWord},
    {"=",     "równa się"},
    {"§",     "paragraf"},
    {"#",     "sharp"},       // only in a language's name: "C#", "F#"; alone it stays
};
// "+/-" standing alone.
inline constexpr Word plusMinusWritten = "+/-";
// clang-format on

// Between two numbers: "3 x 5", "3*5" and "3×5" are "trzy razy pięć".
inline constexpr Word timesSigns = "x*×";
inline constexpr Word timesWord = "razy";

}  // namespace mowa::normalize
