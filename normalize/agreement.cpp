#include "normalize/agreement.h"

namespace mowa::normalize {

namespace {

// The order in which the cases are tried when more than one fits: the words as written first (a number
// in the nominative or accusative reads as its digits do), then the most frequent after prepositions.
constexpr Case countPreference[] = {Case::nom, Case::acc, Case::gen, Case::loc, Case::inst, Case::dat};
constexpr Case adjectivePreference[] = {Case::nom, Case::gen, Case::inst, Case::loc, Case::acc, Case::dat};
// An adjective agreeing with a name: men first ("św. Jana", świętego Jana), the singular before the
// plural ("św. Anny", świętej Anny), whatever the case.
constexpr Gender adjectiveGenders[] = {Gender::m1, Gender::m2, Gender::m3, Gender::f, Gender::n};
// Genders in the order they are tried where a word is of more than one: the masculine first, which
// the rarer readings seldom are ("koty" are cats, m2, before heights, f), animals before men ("pięć
// kotów", not "pięciu").
constexpr Gender genderPreference[] = {Gender::m3, Gender::m2, Gender::m1, Gender::f, Gender::n};

// Phrase cases a number can take with a noun in case `noun` and number `number` after it.
CaseSet phraseCases(Count count, Case noun, Number number, Gender gender) {
    if (count == Count::one) return number == Number::singular ? CaseSet{noun} : CaseSet{};
    if (number != Number::plural) return {};
    switch (noun) {
        case Case::nom:
        case Case::voc:
            // dwa koty, dwaj panowie; never "pięć koty"
            return count == Count::few ? CaseSet{Case::nom, Case::acc} : CaseSet{};
        case Case::acc:
            return count == Count::few && gender != Gender::m1 ? CaseSet{Case::nom, Case::acc} : CaseSet{};
        case Case::gen:
            // pięć kotów, dwóch panów (the men's accusative), od pięciu kotów
            if (count == Count::many || gender == Gender::m1) return {Case::nom, Case::acc, Case::gen};
            return {Case::gen};
        case Case::dat:
        case Case::inst:
        case Case::loc:
            return {noun};
    }
    return {};
}

// A phrase in the nominative with a men's noun in the genitive is said as the accusative: "pięciu
// panów", "dwóch braci".
Case numeralCase(Case phrase, Gender gender, Case nounCase) {
    if (phrase == Case::nom && gender == Gender::m1 && nounCase == Case::gen) return Case::acc;
    return phrase;
}

}  // namespace

CountForm countForm(std::uint64_t number, const Context& context, Gender gender) {
    const Count count = countOf(number);
    const Readings& noun = context.following;
    // Collective numerals count a noun in the genitive plural: "dwoje dzieci", "dla dwojga dzieci".
    if (noun.collective && count != Count::one && number <= 10) {
        for (Gender g : genderPreference) {
            if (!noun.casesOf(Number::plural, g).has(Case::gen)) continue;
            for (Case wanted : countPreference)
                if (!context.governed.any() || context.governed.cases.has(wanted))
                    return {{wanted, g, Number::plural}, true};
        }
    }
    // The forms of the noun first, where the word is an adjective too ("części", also a form of
    // "częsty"): then any of its forms.
    for (const bool nounsOnly : {true, false}) {
        if (nounsOnly && !noun.noun) continue;
        for (Case wanted : countPreference) {
            if (noun.empty()) break;
            if (context.governed.any() && !context.governed.cases.has(wanted)) continue;
            for (Gender g : genderPreference) {
                for (Number n : {Number::singular, Number::plural}) {
                    CaseSet nounCases = noun.casesOf(n, g);
                    if (nounsOnly)
                        nounCases = CaseSet::fromBits(nounCases.bits() & ~noun.adjectiveCasesOf(n, g).bits());
                    for (Case c : countPreference) {
                        if (!nounCases.has(c) || !phraseCases(count, c, n, g).has(wanted)) continue;
                        return {{numeralCase(wanted, g, c), g, n}};
                    }
                }
            }
        }
    }
    // Nothing after it that it can count: the preposition alone chooses ("do 40", do czterdziestu).
    const Case phrase = context.governed.any() ? context.governed.count : Case::nom;
    return {{phrase, gender, number == 1 ? Number::singular : Number::plural}};
}

Form agreeingForm(const Readings& readings, CaseSet governed, Form otherwise, Agreement order) {
    const auto fits = [&](Case wanted, Number n, Gender g) {
        return (governed.empty() || governed.has(wanted)) && readings.casesOf(n, g).has(wanted);
    };
    switch (order) {
        case Agreement::withName:
        case Agreement::withNumbered:
            for (Number n : {Number::singular, Number::plural})
                for (Gender g : order == Agreement::withName ? adjectiveGenders : genderPreference)
                    for (Case wanted : adjectivePreference)
                        if (fits(wanted, n, g)) return {wanted, g, n};
            break;
        case Agreement::withNoun:
            for (Case wanted : adjectivePreference)
                for (Number n : {Number::singular, Number::plural})
                    for (Gender g : genderPreference)
                        if (fits(wanted, n, g)) return {wanted, g, n};
            break;
    }
    return otherwise;
}

Form nounForm(const Readings& following, const Government& governed, Gender gender, Case otherwise) {
    // A person's title stands beside a name in the same case; a place's name agrees only as an adjective.
    const bool person = gender == Gender::m1;
    for (Number n : {Number::singular, Number::plural}) {
        const CaseSet cases = person ? following.casesOf(n, gender) : following.adjectiveCasesOf(n, gender);
        for (Case wanted : adjectivePreference)
            if ((!governed.any() || governed.cases.has(wanted)) && cases.has(wanted))
                return {wanted, gender, n};
    }
    return {governed.any() ? governed.where : otherwise, gender, Number::singular};
}

}  // namespace mowa::normalize
