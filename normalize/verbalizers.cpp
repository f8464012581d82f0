#include "normalize/verbalizers.h"

#include "normalize/address_words.h"
#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"
#include "normalize/declension.h"

namespace mowa::normalize {

namespace {

// Numbers of at most this many digits are read as cardinals; longer ones digit by digit.
constexpr std::size_t longestCardinal = 12;

// The digits of a number as the text holds it, spaces and dots between groups left out.
template <class Visit>
void forEachDigit(std::string_view digits, Visit&& visit) {
    for (char c : digits)
        if (isDigit(static_cast<unsigned char>(c))) visit(static_cast<unsigned>(c - '0'));
}

std::size_t digitCount(std::string_view digits) {
    std::size_t count = 0;
    forEachDigit(digits, [&](unsigned) { ++count; });
    return count;
}

bool readAsCardinal(std::string_view digits) {
    const std::size_t count = digitCount(digits);
    return count == 1 || (count <= longestCardinal && digits[0] != '0');
}

// The value of the digits when they are read as a cardinal. For a longer run, read digit by digit, a
// value with the run's last three digits, never 1: a noun after it agrees as after those digits.
std::uint64_t valueForAgreement(std::string_view digits) {
    std::uint64_t value = 0;
    if (digitCount(digits) <= longestCardinal) {
        forEachDigit(digits, [&](unsigned d) { value = value * 10 + d; });
        return value;
    }
    forEachDigit(digits, [&](unsigned d) { value = (value * 10 + d) % 1000; });
    return 1000 + value;
}

// A fraction's digits: each leading zero as "zero", the rest as a number; "2.x" says its x.
void addFraction(std::string_view digits, Words& words) {
    if (!digits.empty() && !isDigit(static_cast<unsigned char>(digits[0]))) {
        words.add(digits);
        return;
    }
    std::size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0') {
        words.add(zeroWord(Case::nom, Number::singular));
        ++zeros;
    }
    if (zeros < digits.size()) addDigits(digits.substr(zeros), words);
}

// The signs before a number: "kropka" joining it to a name, "minus", "plus".
void addSigns(const NumberParts& number, Words& words) {
    if (number.afterDot) words.add(decimalDotWord);
    if (number.minus) words.add(minusWord);
    if (number.plus) words.add(plusWord);
}

// The number's whole part in `form` (its signs before it), or digit by digit.
void addWhole(const NumberParts& number, Form form, Words& words) {
    addSigns(number, words);
    if (readAsCardinal(number.whole))
        addCardinal(valueForAgreement(number.whole), form, words);
    else
        forEachDigit(number.whole, [&](unsigned d) { addCardinal(d, words); });
}

void addDecimal(const NumberParts& number, Words& words) {
    addWhole(number, Form{}, words);
    words.add(number.separator == ',' ? decimalCommaWord : decimalDotWord);
    // After a dot the fraction may hold further parts, each after its own dot.
    std::string_view fraction = number.fraction;
    for (std::size_t dot = fraction.find('.'); dot != std::string_view::npos; dot = fraction.find('.')) {
        addFraction(fraction.substr(0, dot), words);
        words.add(decimalDotWord);
        fraction.remove_prefix(dot + 1);
    }
    addFraction(fraction, words);
}

// A unit's noun (and its adjective and the words after it) in a case and number.
void addUnit(const Unit& unit, Case grammaticalCase, Number number, Words& words) {
    addNoun(*unit.noun, grammaticalCase, number, words);
    if (!unit.adjective.view().empty())
        addAdjective(unit.adjective, unit.adjective, {grammaticalCase, unit.noun->gender, number}, words);
    words.add(unit.after);
}

// A number counting a noun of `gender` in the form the context calls for.
Form addCount(std::uint64_t number, const Context& context, Gender gender, Words& words) {
    const CountForm counted = countForm(number, context, gender);
    if (counted.collective)
        addCollective(static_cast<unsigned>(number), counted.form.grammaticalCase, words);
    else
        addCardinal(number, counted.form, words);
    return counted.form;
}

constexpr Form ordinalDefault{Case::nom, Gender::m3, Number::singular};

}  // namespace

void addDigits(std::string_view digits, Words& words) {
    NumberParts number;
    number.whole = digits;
    addWhole(number, Form{}, words);
}

void verbalize(const CardinalToken& token, Words& words) {
    addSigns(token.number, words);
    if (!readAsCardinal(token.number.whole)) {
        forEachDigit(token.number.whole, [&](unsigned d) { addCardinal(d, words); });
        return;
    }
    addCount(valueForAgreement(token.number.whole), token.context, Gender::m3, words);
}

void verbalize(const DecimalToken& token, Words& words) {
    addDecimal(token.number, words);
}

void verbalize(const MeasureToken& token, Words& words) {
    const NumberParts& number = token.number;
    const Unit& unit = *token.unit;
    if (number.separator != 0) {
        // After a fraction the noun is in the genitive singular: "dwa przecinek pięć kilometra".
        addDecimal(number, words);
        addUnit(unit, Case::gen, Number::singular, words);
    } else {
        const std::uint64_t value = valueForAgreement(number.whole);
        addSigns(number, words);
        Form form{};
        if (readAsCardinal(number.whole)) {
            form = addCount(value, token.context, unit.noun->gender, words);
        } else {
            forEachDigit(number.whole, [&](unsigned d) { addCardinal(d, words); });
            form.grammaticalCase = Case::nom;
        }
        const Form noun = nounAfter(countOf(value), form.grammaticalCase, unit.noun->gender);
        addUnit(unit, noun.grammaticalCase, noun.number, words);
    }
    // What tys., mln and mld count is in the genitive plural: "milion złotych", "dwa miliony złotych".
    if (token.counted) addUnit(*token.counted, Case::gen, Number::plural, words);
}

void verbalize(const TimeToken& token, Words& words) {
    const Case grammaticalCase = token.grammaticalCase.value_or(Case::nom);
    if (token.hour == 0)
        addCardinal(0, words);
    else
        addOrdinal(token.hour, {grammaticalCase, Gender::f, Number::singular}, words);
    if (!token.minutes) return;
    // Minutes and seconds below ten after a zero: "siódma zero pięć"; 00 is "zero zero".
    const auto addTwoDigits = [&](unsigned value) {
        if (value < 10) addCardinal(0, words);
        addCardinal(value, words);
    };
    // A full hour is the hour alone: "o siódmej", "wybiła siódma".
    if (*token.minutes != 0 || token.seconds) addTwoDigits(*token.minutes);
    if (token.seconds) addTwoDigits(*token.seconds);
}

void verbalize(const DateToken& token, Words& words) {
    constexpr Form genitive{Case::gen, Gender::m3, Number::singular};
    addOrdinal(token.day, genitive, words);
    words.add(monthGenitives[token.month - 1]);
    if (token.year != 0) addOrdinal(token.year, genitive, words);
    if (token.withYearWord) words.add(yearWord);
}

void verbalize(const YearToken& token, Words& words) {
    addOrdinal(token.year, {token.grammaticalCase, Gender::m3, Number::singular}, words);
    if (token.withYearWord) addNoun(nouns::rok, token.grammaticalCase, Number::singular, words);
}

void verbalize(const DayOfMonthToken& token, Words& words) {
    addOrdinal(token.day, {token.grammaticalCase, Gender::m3, Number::singular}, words);
}

void verbalize(const OrdinalToken& token, Words& words) {
    const Context& context = token.context;
    if (token.title) {
        addCardinal(token.number, words);
        return;
    }
    Form form = ordinalDefault;
    if (const auto written = ordinalFormEndingIn(token.number, token.ending)) {
        form = *written;
    } else if (token.agreesWithPreceding) {
        form = agreeingForm(context.preceding, {}, ordinalDefault,
                            context.preceding.properName ? Agreement::withName : Agreement::withNumbered);
        // A ruler's or a pope's number is part of the name: "Karol Czwarty".
        if (context.preceding.properName) words.capitalizeNext();
    } else if (token.noun) {
        form.grammaticalCase = pointInTimeCase(context.governed, Case::nom);
    } else {
        form =
            agreeingForm(context.following, context.governed.cases, ordinalDefault, Agreement::withNumbered);
    }
    addOrdinal(token.number, form, words);
    if (token.noun) addNoun(*token.noun, form.grammaticalCase, form.number, words);
}

void verbalize(const RangeToken& token, Words& words) {
    const Context& context = token.context;
    if (token.days) {
        // "10-12 maja": od dziesiątego do dwunastego maja.
        constexpr Form genitive{Case::gen, Gender::m3, Number::singular};
        if (!context.governed.any()) words.add(rangeFromWord);
        addOrdinal(token.from, genitive, words);
        words.add(rangeToWord);
        addOrdinal(token.to, genitive, words);
        return;
    }
    const Gender gender =
        token.unit ? token.unit->noun->gender
                   : agreeingForm(context.following, {}, {Case::gen, Gender::m3}, Agreement::withNoun).gender;
    // "20-30%": od dwudziestu do trzydziestu procent; after a preposition the first number takes its
    // case ("o 20-30%", o dwadzieścia do trzydziestu procent).
    Context to;
    to.governed = governed::gen;
    if (context.governed.any()) {
        Context from;
        from.governed = context.governed;
        addCount(token.from, from, gender, words);
    } else {
        words.add(rangeFromWord);
        addCount(token.from, to, gender, words);
    }
    words.add(rangeToWord);
    const Form form = addCount(token.to, to, gender, words);
    if (token.unit) {
        const Form noun = nounAfter(countOf(token.to), form.grammaticalCase, gender);
        addUnit(*token.unit, noun.grammaticalCase, noun.number, words);
    }
}

void verbalize(const FractionToken& token, Words& words) {
    const bool half = token.numerator == 1 && token.denominator == 2;
    // A fraction counts parts, a feminine noun left unsaid: "trzy czwarte", "w jednej trzeciej".
    const auto addParts = [&](Case grammaticalCase) {
        addCardinal(token.numerator, {grammaticalCase, Gender::f, Number::plural}, words);
        const Form part = nounAfter(countOf(token.numerator), grammaticalCase, Gender::f);
        addOrdinal(token.denominator, part, words);
    };
    if (token.whole) {
        // "2 1/2 godziny": dwie i pół godziny, the whole number of the noun's gender; "1 1/2 kg":
        // półtora kilograma.
        const Gender gender =
            token.unit ? token.unit->noun->gender
                       : agreeingForm(token.context.following, {}, {Case::gen, Gender::m3, Number::singular},
                                      Agreement::withNumbered)
                             .gender;
        if (token.whole == 1 && half) {
            words.add(gender == Gender::f ? oneAndAHalfFeminine : oneAndAHalf);
        } else {
            Context alone;
            alone.governed = token.context.governed;
            const Form form = addCount(token.whole, alone, gender, words);
            words.add(wholeAndPartWord);
            if (half)
                words.add(halfWord);
            else
                addParts(form.grammaticalCase);
        }
    } else if (half && (token.unit || !token.context.following.empty())) {
        // "1/2 szklanki": pół szklanki; "1/2 kg" pół kilograma.
        words.add(halfWord);
    } else {
        addParts(pointInTimeCase(token.context.governed, Case::nom));
    }
    if (token.unit) addUnit(*token.unit, Case::gen, Number::singular, words);
}

void verbalize(const CompoundToken& token, Words& words) {
    addInCompounds(token.number, words);
    // "5-cio letni": the ending repeats the number's own, said once.
    OutputBuffer prefix(0);
    Words prefixWords(prefix);
    addInCompounds(token.number, prefixWords);
    if (!prefix.view().ends_with(token.rest)) words.join(token.rest);
}

void verbalize(const AddressToken& token, Words& words) {
    std::string_view text = token.text;
    for (std::string_view scheme : unsaidSchemes)
        if (text.starts_with(scheme)) text.remove_prefix(scheme.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t end = at + 1;
        if (isLetter(c)) {
            while (end < text.size() && isLetter(static_cast<unsigned char>(text[end]))) ++end;
            const std::string_view letters = text.substr(at, end - at);
            words.add(letters == wwwLetters ? wwwWord.view() : letters);
        } else if (isDigit(c)) {
            while (end < text.size() && isDigit(static_cast<unsigned char>(text[end]))) ++end;
            addDigits(text.substr(at, end - at), words);
        } else if (const int row = addressSignRows[c]; row >= 0) {
            words.add(addressSigns[row].words);
        }
        at = end;
    }
}

void verbalize(const PhoneToken& token, Words& words) {
    if (token.plus) words.add(plusWord);
    std::string_view digits = token.digits;
    while (!digits.empty()) {
        std::size_t end = 0;
        while (end < digits.size() && isDigit(static_cast<unsigned char>(digits[end]))) ++end;
        addDigits(digits.substr(0, end), words);
        digits.remove_prefix(end);
        if (!digits.empty()) digits.remove_prefix(1);  // the space or '-' between groups
    }
}

void verbalize(const AbbreviationToken& token, Words& words) {
    const Abbreviation& a = *token.abbreviation;
    const Context& context = token.context;
    if (a.feminine && context.following.casesOf(Number::singular, Gender::m1).empty() &&
        !context.following.casesOf(Number::singular, Gender::f).empty()) {
        // A woman's title: in the case of her name or noun ("p. ekspedientki", pani ekspedientki).
        Case c = context.governed.any() ? context.governed.where : Case::nom;
        for (Case wanted : {Case::nom, Case::gen, Case::dat, Case::acc, Case::inst, Case::loc}) {
            if ((!context.governed.any() || context.governed.cases.has(wanted)) &&
                context.following.casesOf(Number::singular, Gender::f).has(wanted)) {
                c = wanted;
                break;
            }
        }
        addNoun(*a.feminine, c, Number::singular, words);
    } else if (a.noun) {
        const Form form = nounForm(context.following, context.governed, a.noun->gender, Case::nom);
        addNoun(*a.noun, form.grammaticalCase, form.number, words);
    } else if (a.adjective && (context.following.empty() && !a.words.view().empty())) {
        words.add(a.words);
    } else if (a.adjective) {
        const Form otherwise{pointInTimeCase(context.governed, Case::nom), Gender::m1, Number::singular};
        const Agreement order = context.following.properName ? Agreement::withName : Agreement::withNoun;
        addAdjective(a.adjective->nominative, a.adjective->virilePlural,
                     agreeingForm(context.following, context.governed.cases, otherwise, order), words);
    } else {
        words.add(a.words);
    }
}

void verbalize(const SymbolToken& token, Words& words) {
    words.add(token.words);
}

void verbalize(const Token& token, Words& words) {
    std::visit([&words](const auto& value) { verbalize(value, words); }, token.value);
    if (token.endsSentence) words.endSentence();
}

}  // namespace mowa::normalize
