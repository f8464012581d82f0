#pragma once
// The tagger: one pass over a code page 1250 text that finds, left to right, every token the
// normalisation reads (a number, a time, a date, a year, an abbreviation, a symbol), names its class and
// hands on its parts. The verbalisers turn those into words; nothing here writes any.

#include <cstddef>
#include <optional>
#include <string_view>

#include "normalize/abbreviations.h"
#include "normalize/number_words.h"
#include "normalize/units.h"

namespace mowa::normalize {

enum class TokenClass {
    cardinal,      // 2026, 1 500 000, 007
    decimal,       // 3,05 and 2.5 (and 1.2.3, each further part after "kropka" too)
    measure,       // a cardinal or decimal with its unit or currency: 5 zł, 2,5 km, 25%, 5 tys. zł
    time,          // 7:05
    date,          // 16.12.2026, with its "r." when it has one
    year,          // 1410 r., w 2026 r., and a four-digit number after a month's name ("maja 2026")
    dayOfMonth,    // a number 1 to 31 before a month's name: 15 maja
    abbreviation,  // np., m.in., dr ...
    symbol,        // & + = § standing alone
};

// A number's digits as the text holds them.
struct NumberParts {
    bool minus = false;         // a '-' read "minus" stands before it
    std::string_view whole;     // the digits; a grouped number with the spaces between its groups
    char separator = 0;         // ',' or '.' before a fraction; 0 for a whole number
    std::string_view fraction;  // after a dot: every further ".digits" part too, dots included
};

struct Token {
    TokenClass kind = TokenClass::cardinal;
    std::size_t begin = 0, end = 0;  // the bytes the words replace: text[begin, end)

    NumberParts number;                 // cardinal, decimal, measure
    const Unit* unit = nullptr;         // measure
    const Unit* countedUnit = nullptr;  // measure: what tys., mln or mld count ("5 mln zł")

    std::string_view hour, minutes;                         // time
    std::string_view day, month, year;                      // date; dayOfMonth has the day, year the year
    OrdinalCase yearCase = OrdinalCase::masculineGenitive;  // year: locative after "w" or "we"
    bool withYearWord = false;                              // date, year: an "r." after it, read "roku"

    const Abbreviation* abbreviation = nullptr;
    const Symbol* symbol = nullptr;

    // The token's last dot also ends a sentence: its words are followed by '.'.
    bool endsSentence = false;
};

// Finds the tokens of `text` one after the other. Every run of ASCII digits lies in some token; every
// byte outside the tokens is left as it is. Each call goes on from the end of the token before, so the
// whole text is looked at once.
class Tagger {
public:
    explicit Tagger(std::string_view text) : text_(text) {}
    // The next token, or none at the end of the text.
    std::optional<Token> next();

private:
    std::string_view text_;
    std::size_t at_ = 0;       // where the scan stands
    std::size_t lastEnd_ = 0;  // the end of the last token: the next one starts no earlier
};

}  // namespace mowa::normalize
