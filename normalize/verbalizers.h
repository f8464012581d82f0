#pragma once
// The verbalisers: one per token class, each turning the parts the tagger found into Polish words in
// code page 1250, written one after the other with one space between them.

#include <cstdint>
#include <string_view>

#include "normalize/output_buffer.h"
#include "normalize/tagger.h"

namespace mowa::normalize {

// Writes words into an output buffer, one space between each and the next.
class Words {
public:
    explicit Words(OutputBuffer& out) : out_(out) {}
    void add(std::string_view word) {
        if (!first_) out_.push(' ');
        out_.append(word);
        first_ = false;
    }
    // Ends the last word with a dot that ends the sentence.
    void endSentence() { out_.push('.'); }

private:
    OutputBuffer& out_;
    bool first_ = true;
};

// A whole number below 10^12 as a cardinal: "dwa tysiące dwadzieścia sześć".
void addCardinal(std::uint64_t number, Words& words);
// Digits as the text holds them (spaces between groups skipped): a cardinal for "0" and for 1 to 12
// digits not starting with 0, else one word per digit ("zero zero siedem").
void addDigits(std::string_view digits, Words& words);
// 1 to 99 as an ordinal in the given case: "dwudziestego szóstego".
void addOrdinal(unsigned number, OrdinalCase form, Words& words);
// A year of four digits as an ordinal: thousands and hundreds stay cardinals unless the year ends
// there ("dwa tysiące dwudziestego szóstego", "tysiąc dziewięćsetnego", "dwutysięcznego").
void addYearOrdinal(unsigned year, OrdinalCase form, Words& words);

void verbalizeCardinal(const NumberParts& number, Words& words);
void verbalizeDecimal(const NumberParts& number, Words& words);
void verbalizeMeasure(const Token& token, Words& words);
void verbalizeTime(const Token& token, Words& words);
void verbalizeDate(const Token& token, Words& words);
void verbalizeYear(const Token& token, Words& words);
void verbalizeDayOfMonth(const Token& token, Words& words);
void verbalizeAbbreviation(const Token& token, Words& words);
void verbalizeSymbol(const Token& token, Words& words);

// The verbaliser of the token's class, then the dot when the token ends a sentence.
void verbalize(const Token& token, Words& words);

}  // namespace mowa::normalize
