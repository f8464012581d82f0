#pragma once
// Numbers, adjectives and nouns written in the form asked for, from the tables of number_words.h and
// nouns.h: the code that picks a form from a table is here, once.

#include <cstdint>
#include <optional>
#include <string_view>

#include "normalize/forms.h"
#include "normalize/number_words.h"
#include "normalize/words.h"

namespace mowa::normalize {

// A whole number below 10^12 as a cardinal in the case and gender of `form` ("dwudziestu dwóch",
// "dwie", "tysiącem"); the nominative of a masculine noun without one.
void addCardinal(std::uint64_t number, Form form, Words& words);
void addCardinal(std::uint64_t number, Words& words);
// 2 to 10 as a collective numeral ("dwoje", "trojga").
void addCollective(unsigned number, Case grammaticalCase, Words& words);
// A whole number below 10^4 (and round thousands up to 9000) as an ordinal in `form`: only its last
// two words are ordinals ("sto dwudziesty piąty", "dwa tysiące dwudziestego szóstego").
void addOrdinal(std::uint64_t number, Form form, Words& words);
// The highest number addOrdinal reads as an ordinal.
inline constexpr std::uint64_t highestOrdinal = 9999;
// The form of the ordinal `number` that ends in `ending` ("90-tych" is "dziewięćdziesiątych"), trying
// the singular before the plural and the nominative first; none where no form does.
std::optional<Form> ordinalFormEndingIn(std::uint64_t number, std::string_view ending);
// An adjective given by its nominative and its men's plural, in `form`.
void addAdjective(std::string_view nominative, std::string_view virilePlural, Form form, Words& words);
// A noun in a case and number.
void addNoun(const NounForms& noun, Case grammaticalCase, Number number, Words& words);
// A number from 1 to 999 (or 1000) as the first part of a compound word, started as a new word for the
// rest to be joined to: "dziesięcio", "dwudziestopięcio", "stu".
void addInCompounds(unsigned number, Words& words);

}  // namespace mowa::normalize
