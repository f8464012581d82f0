#pragma once
// The tagger: one pass over a code page 1250 text that finds, left to right, every token the
// normalisation reads (a number, a time, a date, an abbreviation, an address...), names its class, hands
// on its parts and what the words around it say of its form (its Context). The verbalisers turn those
// into words; nothing here writes any.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "normalize/abbreviations.h"
#include "normalize/agreement.h"
#include "normalize/lexicon.h"
#include "normalize/units.h"

namespace mowa::normalize {

// A number's digits as the text holds them.
struct NumberParts {
    bool minus = false;         // a '-' read "minus" stands before it
    bool plus = false;          // a '+' read "plus" stands before it: "od -20 do +19"
    bool afterDot = false;      // a dot joins it to the name before it: "POSIX.1", "H.264"
    std::string_view whole;     // the digits; a grouped number with the spaces or dots between its groups
    char separator = 0;         // ',' or '.' before a fraction, as it is read (a quantity's "5.25" is
                                // read with a comma); 0 for a whole number
    std::string_view fraction;  // after a dot: every further ".digits" part too, dots included; or "x"
};

// 2026, 1 500 000, 1.500.000, 007; "z 3 kolegami" counts the noun after it.
struct CardinalToken {
    NumberParts number;
    Context context;
};

// 3,05 and 2.5 (and 1.2.3, each further part after "kropka" too).
struct DecimalToken {
    NumberParts number;
};

// A number with its unit or currency: 5 zł, 2,5 km, 25%, 5 tys. zł, $10, 5MB.
struct MeasureToken {
    NumberParts number;
    const Unit* unit = nullptr;
    const Unit* counted = nullptr;  // what tys., mln or mld count ("5 mln zł")
    Context context;
};

// 7:05, and 7.15 or 12 after "godz.": the hour a feminine ordinal (godzina), in the case the words
// before it call for ("o 7:15", o siódmej piętnaście).
struct TimeToken {
    unsigned hour = 0;
    std::optional<unsigned> minutes;
    std::optional<unsigned> seconds;  // "01:16:45": pierwsza szesnaście czterdzieści pięć
    std::optional<Case> grammaticalCase;  // none: said as written, "siódma zero pięć"
};

// 16.12.2026, 3.V, 3.V.1791 and 2019-05-12: the day and the year as ordinals in the genitive.
struct DateToken {
    unsigned day = 0, month = 0, year = 0;  // year 0: none
    bool withYearWord = false;              // an "r." after it, read "roku"
};

// A year as an ordinal: 1410 r., w 1999 roku, w 2019, maja 2026, sprzed 2010.
struct YearToken {
    unsigned year = 0;
    Case grammaticalCase = Case::gen;
    bool withYearWord = false;  // an "r." after it, read as "rok" in the same case
};

// A day before a month's name, "15 maja": an ordinal in the genitive (in the nominative before a
// month's name in the nominative, "22 marzec").
struct DayOfMonthToken {
    unsigned day = 0;
    Case grammaticalCase = Case::gen;
};

// An ordinal written as digits with a dot ("5. klasie"), with an ending ("90-tych", "2-gi"), or in Roman
// numerals ("XIX w.", "Karol IV", "III piętro"); its form agrees with the noun it goes with.
struct OrdinalToken {
    std::uint64_t number = 0;
    Context context;
    std::string_view ending;           // the written ending after '-': "tych"; empty: none
    bool agreesWithPreceding = false;  // a name or a noun before it: "Karol IV", "tom II", "latach 70."
    const NounForms* noun = nullptr;   // a noun it brings along: "XIX w." is "dziewiętnasty wiek"
    bool title = false;                // a title's sequel, said as a number: "Argante II", Argante dwa
};

// A span of numbers: "10-12 maja" (od dziesiątego do dwunastego maja), "20-30%", "5-10 minut".
struct RangeToken {
    std::uint64_t from = 0, to = 0;
    const Unit* unit = nullptr;  // what both count, when the text gives a unit
    bool days = false;           // days before a month's name
    Context context;
};

// 1/2, 3/4: a numerator counting a feminine part ("jedna druga", "trzy czwarte"), or "pół"; with a unit
// after it in the genitive singular ("1/2 kg", pół kilograma); after a whole number, "2 1/2" (dwa i pół).
struct FractionToken {
    unsigned whole = 0;  // none where 0
    unsigned numerator = 0, denominator = 0;
    const Unit* unit = nullptr;
    Context context;
};

// A number joined by '-' to the rest of an adjective: 10-letni, 3-piętrowy, XX-wieczny.
struct CompoundToken {
    unsigned number = 0;
    std::string_view rest;  // "letni"
};

// An e-mail or web address or a file name, read sign by sign: kontakt@firma.pl, www.sejm.gov.pl.
struct AddressToken {
    std::string_view text;
};

// A telephone number, read group by group: "tel. 12 345 67 89".
struct PhoneToken {
    std::string_view digits;  // the groups with the spaces or '-' between them
    bool plus = false;        // "+48 ..."
};

// np., m.in., ul. (declined), św. (agreeing) ...
struct AbbreviationToken {
    const Abbreviation* abbreviation = nullptr;
    Context context;
};

// & + = § standing alone, the '+' of "C++", and the times sign between numbers.
struct SymbolToken {
    std::string_view words;
};

using TokenValue = std::variant<CardinalToken, DecimalToken, MeasureToken, TimeToken, DateToken, YearToken,
                                DayOfMonthToken, OrdinalToken, RangeToken, FractionToken, CompoundToken,
                                AddressToken, PhoneToken, AbbreviationToken, SymbolToken>;

struct Token {
    std::size_t begin = 0, end = 0;  // the bytes the words replace: text[begin, end)
    TokenValue value;
    // The token's last dot also ends a sentence: its words are followed by '.'.
    bool endsSentence = false;
};

// Finds the tokens of `text` one after the other. Every run of ASCII digits lies in some token; every
// byte outside the tokens is left as it is. Each call goes on from the end of the token before, so the
// whole text is looked at once. Words around tokens are looked up in `lexicon` (which may have no
// dictionary: then nothing agrees with the words around it).
class Tagger {
public:
    // Only tokens that start in [from, to) are looked for; the words around them may lie outside.
    Tagger(std::string_view text, Lexicon& lexicon, std::size_t from = 0,
           std::size_t to = std::string_view::npos)
        : text_(text),
          lexicon_(lexicon),
          end_(to < text.size() ? to : text.size()),
          at_(from),
          lastEnd_(from),
          masksAt_(from),
          masksEnd_(from) {}
    // The next token, or none at the end of the text.
    std::optional<Token> next();
    // The same into `token` (false at the end of the text): no token is copied on its way out.
    bool next(Token& token);

private:
    // The next byte from at_ on that the scan may stop at (or the end of the text), found a block of
    // bytes at a time.
    std::size_t nextCandidate(const unsigned char* bytes, std::size_t size, std::size_t width);

    std::string_view text_;
    Lexicon& lexicon_;
    std::size_t end_;               // where the scan stops
    std::size_t at_ = 0;            // where the scan stands
    std::size_t lastEnd_ = 0;       // the end of the last token: the next one starts no earlier
    std::optional<Token> pending_;  // a token found together with the one before it
    // The candidates of the blocks of bytes from masksAt_ to masksEnd_, scanned ahead a few dozen blocks
    // at a time, a mask a block.
    std::array<std::uint32_t, 64> masks_;
    std::size_t masksAt_, masksEnd_;
    // The end of the last number that counts something, and what governed it.
    std::size_t numberEnd_ = std::string_view::npos;
    Government numberGovernment_;
    bool numberWasHour_ = false;
};

// The scan's fast form, derived from its table: the bytes of a block (16 or 32 from `at` on, as the
// processor allows; a byte before it and one after it must be there) that the scan may stop at, one bit
// each. Every byte mayStop holds for has its bit (tested so); a few others may too.
std::size_t candidateBlockWidth();
std::uint32_t candidatesAt(const unsigned char* bytes, std::size_t at);
// Whether the scan may stop at `at` (its table and the test each stop needs).
bool mayStop(const unsigned char* bytes, std::size_t size, std::size_t at);

}  // namespace mowa::normalize
