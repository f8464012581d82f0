#include "normalize/agreement.h"

namespace mowa::normalize {

namespace {

// The order in which the cases are tried when more than one fits: the words as written first (a number
// in the nominative or accusative reads as its digits do), then the most frequent after prepositions.
constexpr Case countPreference[] = {Case::nom, Case::acc, Case::gen, Case::loc, Case::inst, Case::dat};
constexpr Case adjectivePreference[] = {Case::nom, Case::gen, Case::inst, Case::loc, Case::acc, Case::dat};
// An adjective agreeing with a name: men first ("św. Jana", świętego Jana, though Jana is a woman's name
// too), the singular before the plural ("św. Anny", świętej Anny).
constexpr Gender adjectiveGenders[] = {Gender::m1, Gender::m2, Gender::m3, Gender::f, Gender::n};
// Genders in the order they are tried where a word is of more than one.
constexpr Gender genderPreference[] = {Gender::m3, Gender::f, Gender::n, Gender::m1, Gender::m2};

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
    for (Case wanted : countPreference) {
        if (noun.empty()) break;
        if (context.governed.any() && !context.governed.cases.has(wanted)) continue;
        for (Gender g : genderPreference) {
            for (Number n : {Number::singular, Number::plural}) {
                const CaseSet nounCases = noun.casesOf(n, g);
                for (Case c : countPreference) {
                    if (!nounCases.has(c) || !phraseCases(count, c, n, g).has(wanted)) continue;
                    return {{numeralCase(wanted, g, c), g, n}};
                }
            }
        }
    }
    // Nothing after it that it can count: the preposition alone chooses ("do 40", do czterdziestu).
    const Case phrase = context.governed.any() ? context.governed.count : Case::nom;
    return {{phrase, gender, number == 1 ? Number::singular : Number::plural}};
}

Form agreeingForm(const Readings& readings, CaseSet governed, Form otherwise) {
    for (Number n : {Number::singular, Number::plural})
        for (Gender g : adjectiveGenders)
            for (Case wanted : adjectivePreference)
                if ((governed.empty() || governed.has(wanted)) && readings.casesOf(n, g).has(wanted))
                    return {wanted, g, n};
    return otherwise;
}

Form nounForm(const Readings& following, const Government& governed, Gender gender, Case otherwise) {
    // A person's title stands beside a name in the same case; a place's name agrees only as an adjective.
    const bool person = gender == Gender::m1;
    for (Number n : {Number::singular, Number::plural}) {
        const CaseSet cases = person ? following.casesOf(n, gender) : following.adjectiveCasesOf(n, gender);
        for (Case wanted : adjectivePreference)
            if ((!governed.any() || governed.cases.has(wanted)) && cases.has(wanted)) return {wanted, gender, n};
    }
    return {governed.any() ? governed.where : otherwise, gender, Number::singular};
}

}  // namespace mowa::normalize
