#pragma once
// The grammatical form a word is read in: its case, gender and number, and the choice a number makes
// for the noun it counts (one, two to four, five and more).

#include <cstdint>
#include <initializer_list>

#include "normalize/morphology.h"

namespace mowa::normalize {

using mowa::Case;
using mowa::Gender;

enum class Number : std::uint8_t { singular, plural };

inline constexpr int caseCount = 7;
inline constexpr int genderCount = 5;

struct Form {
    Case grammaticalCase = Case::nom;
    Gender gender = Gender::m3;
    Number number = Number::singular;

    friend constexpr bool operator==(const Form&, const Form&) = default;
};

// A set of cases, one bit each, as the dictionary gives them.
class CaseSet {
public:
    constexpr CaseSet() = default;
    constexpr CaseSet(std::initializer_list<Case> cases) {
        for (Case c : cases) bits_ |= bit(c);
    }
    static constexpr CaseSet fromBits(std::uint8_t bits) {
        CaseSet set;
        set.bits_ = bits;
        return set;
    }
    constexpr bool has(Case c) const { return (bits_ & bit(c)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint8_t bits() const { return bits_; }
    constexpr CaseSet operator&(CaseSet other) const { return fromBits(bits_ & other.bits_); }
    constexpr CaseSet operator|(CaseSet other) const { return fromBits(bits_ | other.bits_); }
    friend constexpr bool operator==(CaseSet, CaseSet) = default;

private:
    static constexpr std::uint8_t bit(Case c) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
    }
    std::uint8_t bits_ = 0;
};

// What a whole number asks of the noun after it.
enum class Count : std::uint8_t {
    one,   // exactly 1: jeden kot
    few,   // ending in 2, 3 or 4 but not in 12, 13 or 14: dwa koty, dwadzieścia trzy koty
    many,  // every other number, 0, 5 to 21 and 25 among them: pięć kotów, dwadzieścia jeden kotów
};

constexpr Count countOf(std::uint64_t number) {
    if (number == 1) return Count::one;
    const std::uint64_t lastTwo = number % 100, last = number % 10;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14)) return Count::few;
    return Count::many;
}

static_assert(countOf(1) == Count::one && countOf(22) == Count::few && countOf(12) == Count::many &&
              countOf(21) == Count::many && countOf(104) == Count::few && countOf(0) == Count::many &&
              countOf(1001) == Count::many);

// The case and number of the noun a number counts, when the whole phrase is in `phrase`: in the
// nominative and accusative "dwa koty" but "pięć kotów"; in every other case the noun is in the
// phrase's own case, in the plural after anything but 1 ("pięciu kotom").
constexpr Form nounAfter(Count count, Case phrase, Gender gender) {
    if (count == Count::one) return {phrase, gender, Number::singular};
    const bool nominativeOrAccusative = phrase == Case::nom || phrase == Case::acc || phrase == Case::voc;
    if (!nominativeOrAccusative) return {phrase, gender, Number::plural};
    // A virile noun after 2 to 4 is in the genitive too, unless the numeral is "dwaj", "trzej" or
    // "czterej" (a nominative phrase): "dwóch panów" but "dwaj panowie".
    if (count == Count::many || (gender == Gender::m1 && phrase == Case::acc))
        return {Case::gen, gender, Number::plural};
    return {phrase, gender, Number::plural};
}

static_assert(nounAfter(Count::few, Case::nom, Gender::m3) == Form{Case::nom, Gender::m3, Number::plural});
static_assert(nounAfter(Count::many, Case::acc, Gender::f) == Form{Case::gen, Gender::f, Number::plural});
static_assert(nounAfter(Count::many, Case::inst, Gender::f) == Form{Case::inst, Gender::f, Number::plural});
static_assert(nounAfter(Count::one, Case::loc, Gender::n) == Form{Case::loc, Gender::n, Number::singular});

}  // namespace mowa::normalize
