#pragma once
// Abbreviations read in full, and the symbols read as words where they stand alone between spaces.
// An abbreviation is a whole word (its first letter may be a capital) and is replaced with its dot.

#include "normalize/cp1250.h"

namespace mowa::normalize {

struct Abbreviation {
    Word written;
    Word words;
    // Its dot may end the sentence as well: the words are then followed by '.' (see the tagger).
    bool mayEndSentence = false;
};

// clang-format off
inline constexpr Abbreviation abbreviations[] = {
    {"np.",   "na przykład"},
    {"tzn.",  "to znaczy"},
    {"tzw.",  "tak zwany"},
    {"tj.",   "to jest"},
    {"m.in.", "między innymi"},
    {"ok.",   "około"},
    {"wg",    "według"},
    {"ul.",   "ulica"},
    {"al.",   "aleja"},
    {"pl.",   "plac"},
    {"os.",   "osiedle"},
    {"dr",    "doktor"},
    {"prof.", "profesor"},
    {"mgr",   "magister"},
    {"inż.",  "inżynier"},
    {"św.",   "święty"},
    {"ks.",   "ksiądz"},
    {"nr",    "numer"},
    {"tel.",  "telefon"},
    {"godz.", "godzina"},
    {"zob.",  "zobacz"},
    {"por.",  "porównaj"},
    {"ds.",   "do spraw"},
    {"im.",   "imienia"},
    {"pt.",   "pod tytułem"},
    // These often close a sentence with their own dot.
    {"itd.",  "i tak dalej",         true},
    {"itp.",  "i tym podobne",       true},
    {"etc.",  "et cetera",           true},
    {"jw.",   "jak wyżej",           true},
    {"cdn.",  "ciąg dalszy nastąpi", true},
};
// clang-format on

struct Symbol {
    Word written;
    Word words;
};

// clang-format off
inline constexpr Symbol symbols[] = {
    {"&",     "i"},
    {"+",     "plus"},
    {"=",     "równa się"},
    {"§",     "paragraf"},
};
// clang-format on

}  // namespace mowa::normalize
