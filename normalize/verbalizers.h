#pragma once
// The verbalisers: one per token class, each turning the parts the tagger found into Polish words in
// code page 1250, in the form the words around the token call for (agreement.h).

#include <string_view>

#include "normalize/tagger.h"
#include "normalize/words.h"

namespace mowa::normalize {

// Digits as the text holds them (spaces or dots between groups skipped): a cardinal for "0" and for 1
// to 12 digits not starting with 0, else one word per digit ("zero zero siedem").
void addDigits(std::string_view digits, Words& words);

void verbalize(const CardinalToken& token, Words& words);
void verbalize(const DecimalToken& token, Words& words);
void verbalize(const MeasureToken& token, Words& words);
void verbalize(const TimeToken& token, Words& words);
void verbalize(const DateToken& token, Words& words);
void verbalize(const YearToken& token, Words& words);
void verbalize(const DayOfMonthToken& token, Words& words);
void verbalize(const OrdinalToken& token, Words& words);
void verbalize(const RangeToken& token, Words& words);
void verbalize(const FractionToken& token, Words& words);
void verbalize(const CompoundToken& token, Words& words);
void verbalize(const AddressToken& token, Words& words);
void verbalize(const PhoneToken& token, Words& words);
void verbalize(const AbbreviationToken& token, Words& words);
void verbalize(const SymbolToken& token, Words& words);

// The verbaliser of the token's class, then the dot when the token ends a sentence.
void verbalize(const Token& token, Words& words);

}  // namespace mowa::normalize
