#pragma once
// The one place where the form a token is read in is chosen, from what the tagger found around it: the
// cases the word before governs, and the readings of the noun after it (or of the word before).

#include <cstdint>

#include "normalize/forms.h"
#include "normalize/governors.h"
#include "normalize/lexicon.h"

namespace mowa::normalize {

// What the tagger found around a token.
struct Context {
    Government governed;  // what the preposition before it asks; nothing where there is none
    Readings following;   // the noun (or adjective and noun) after it
    Readings preceding;   // the word before it, where that is no preposition: "Karola IV", "tom II"
};

// The form a number is read in: its case and gender, and whether it is a collective numeral ("dwoje").
struct CountForm {
    Form form;
    bool collective = false;
};

// A number counting the noun after it (or nothing): "z 3 kolegami" is in the instrumental, "2 siostry"
// feminine, "2 braci" men's (dwóch braci), "do 40" in the genitive. The noun's gender is `gender` where
// the text does not say (a unit's own gender).
CountForm countForm(std::uint64_t number, const Context& context, Gender gender = Gender::m3);

// Which of a word's readings an adjective agrees with first, where it has several.
enum class Agreement : std::uint8_t {
    withName,      // a man's singular first: "św. Jana" (świętego, though Jana is a woman's name too)
    withNumbered,  // the singular first: "II wojny" (drugiej, though wojny may be a plural)
    withNoun,      // the nominative first: "tzw. pliki" (tak zwane)
};

// An adjective (an ordinal, "św.", "tzw.") agreeing with `readings`, in a case `governed` allows;
// `otherwise` where they say nothing that fits.
Form agreeingForm(const Readings& readings, CaseSet governed, Form otherwise, Agreement order);

// The case and number of a noun of `gender` that an abbreviation stands for, from the word after it
// where that agrees with it: an adjective for a place ("ul. Polnej", ulicy Polnej; "al.
// Jerozolimskie", aleje Jerozolimskie; but "ul. Czarnieckiego" or "os. Tysiąclecia", a noun in the
// genitive, says nothing of the street's case), a name for a person's title ("prof. Nowaka",
// profesora Nowaka). `otherwise` where nothing tells.
Form nounForm(const Readings& following, const Government& governed, Gender gender, Case otherwise);

// The case of an hour, a year or a century said after a preposition: "o 7:15" (locative), "przed 8:00"
// (instrumental), "od 9:00" (genitive), "w 2019" (locative); `otherwise` with no preposition.
inline Case pointInTimeCase(const Government& governed, Case otherwise) {
    return governed.any() ? governed.when : otherwise;
}

}  // namespace mowa::normalize
