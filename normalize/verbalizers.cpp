#include "normalize/verbalizers.h"

#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"

namespace mowa::normalize {

namespace {

// Numbers of at most this many digits are read as cardinals; longer ones digit by digit.
constexpr std::size_t longestCardinal = 12;

// The digits of a number as the text holds it, spaces between groups left out.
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

unsigned valueOf(std::string_view digits) {
    unsigned value = 0;
    forEachDigit(digits, [&](unsigned d) { value = value * 10 + d; });
    return value;
}

// 1 to 999; nothing for 0.
void addBelowThousand(unsigned number, Words& words) {
    if (number >= 100) words.add(hundredWords[number / 100]);
    number %= 100;
    if (number >= 10 && number < 20) {
        words.add(teenWords[number - 10]);
        return;
    }
    if (number >= 20) words.add(tenWords[number / 10]);
    if (number % 10 != 0) words.add(unitWords[number % 10]);
}

// A fraction's digits: each leading zero as "zero", the rest as a number.
void addFraction(std::string_view digits, Words& words) {
    std::size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0') {
        words.add(unitWords[0]);
        ++zeros;
    }
    if (zeros < digits.size()) addDigits(digits.substr(zeros), words);
}

}  // namespace

void addCardinal(std::uint64_t number, Words& words) {
    if (number == 0) {
        words.add(unitWords[0]);
        return;
    }
    std::uint64_t scale = 1'000'000'000;
    for (int group = 2; group >= 0; --group, scale /= 1000) {
        const auto count = static_cast<unsigned>(number / scale % 1000);
        if (count == 0) continue;
        if (count != 1) addBelowThousand(count, words);
        words.add(thousandGroups[group][formAfter(count)]);
    }
    addBelowThousand(static_cast<unsigned>(number % 1000), words);
}

void addDigits(std::string_view digits, Words& words) {
    if (readAsCardinal(digits)) {
        addCardinal(valueForAgreement(digits), words);
        return;
    }
    forEachDigit(digits, [&](unsigned d) { words.add(unitWords[d]); });
}

void addOrdinal(unsigned number, OrdinalCase form, Words& words) {
    if (number < 20) {
        words.add(ordinalUnits[number][form]);
        return;
    }
    words.add(ordinalTens[number / 10][form]);
    if (number % 10 != 0) words.add(ordinalUnits[number % 10][form]);
}

void addYearOrdinal(unsigned year, OrdinalCase form, Words& words) {
    const unsigned thousands = year / 1000, hundreds = year / 100 % 10, rest = year % 100;
    if (rest != 0) {
        addCardinal(year - rest, words);
        addOrdinal(rest, form, words);
    } else if (hundreds != 0) {
        addCardinal(thousands * 1000, words);
        words.add(ordinalHundreds[hundreds][form]);
    } else {
        words.add(ordinalThousands[thousands][form]);
    }
}

void verbalizeCardinal(const NumberParts& number, Words& words) {
    if (number.minus) words.add(minusWord);
    addDigits(number.whole, words);
}

void verbalizeDecimal(const NumberParts& number, Words& words) {
    verbalizeCardinal(number, words);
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

void verbalizeMeasure(const Token& token, Words& words) {
    const NumberParts& number = token.number;
    if (number.separator != 0)
        verbalizeDecimal(number, words);
    else
        verbalizeCardinal(number, words);
    const NounForm form =
        number.separator != 0 ? NounForm::singularGenitive : formAfter(valueForAgreement(number.whole));
    words.add(token.unit->words[form]);
    // What tys., mln and mld count is in the genitive plural: "milion złotych", "dwa miliony złotych".
    if (token.countedUnit) words.add(token.countedUnit->words[NounForm::pluralGenitive]);
}

void verbalizeTime(const Token& token, Words& words) {
    const unsigned hour = valueOf(token.hour), minutes = valueOf(token.minutes);
    if (hour == 0)
        words.add(unitWords[0]);
    else
        addOrdinal(hour, OrdinalCase::feminineNominative, words);
    if (minutes < 10) {
        words.add(unitWords[0]);
        words.add(unitWords[minutes]);  // 00 is "zero zero"
    } else {
        addCardinal(minutes, words);
    }
}

void verbalizeDate(const Token& token, Words& words) {
    addOrdinal(valueOf(token.day), OrdinalCase::masculineGenitive, words);
    words.add(monthGenitives[valueOf(token.month) - 1]);
    addYearOrdinal(valueOf(token.year), OrdinalCase::masculineGenitive, words);
    if (token.withYearWord) words.add(yearWord);
}

void verbalizeYear(const Token& token, Words& words) {
    addYearOrdinal(valueOf(token.year), token.yearCase, words);
    if (token.withYearWord) words.add(yearWord);
}

void verbalizeDayOfMonth(const Token& token, Words& words) {
    addOrdinal(valueOf(token.day), OrdinalCase::masculineGenitive, words);
}

void verbalizeAbbreviation(const Token& token, Words& words) {
    words.add(token.abbreviation->words);
}

void verbalizeSymbol(const Token& token, Words& words) {
    words.add(token.symbol->words);
}

void verbalize(const Token& token, Words& words) {
    switch (token.kind) {
        case TokenClass::cardinal:
            verbalizeCardinal(token.number, words);
            break;
        case TokenClass::decimal:
            verbalizeDecimal(token.number, words);
            break;
        case TokenClass::measure:
            verbalizeMeasure(token, words);
            break;
        case TokenClass::time:
            verbalizeTime(token, words);
            break;
        case TokenClass::date:
            verbalizeDate(token, words);
            break;
        case TokenClass::year:
            verbalizeYear(token, words);
            break;
        case TokenClass::dayOfMonth:
            verbalizeDayOfMonth(token, words);
            break;
        case TokenClass::abbreviation:
            verbalizeAbbreviation(token, words);
            break;
        case TokenClass::symbol:
            verbalizeSymbol(token, words);
            break;
    }
    if (token.endsSentence) words.endSentence();
}

}  // namespace mowa::normalize
