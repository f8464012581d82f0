/*
 * Turns numbers into Polish words in a case, gender and number asked for, adding each word through
 * a Words sink. Cardinals are built group by group: billions, millions and thousands each say
 * their count in the phrase's case, then their own noun in the form nounAfter picks. The last
 * three digits are declined in the caller's form. Ordinals send only their last word or two
 * through addAdjective and say everything before them as a nominative cardinal.
 * ordinalFormEndingIn runs addOrdinal backwards, building forms until one ends as the written
 * suffix does.
 */
#include "normalize/declension.h"

#include <array>

#include "normalize/output_buffer.h"

namespace mowa::normalize {

namespace {

// The vocative reads row 0 of the tables; every other case reads the row its enum value numbers.
constexpr int row(Case c) {
    return c == Case::voc ? 0 : static_cast<int>(c);
}

// A cardinal from five up: the men's nominative and accusative are the genitive ("pięciu panów"),
// and so are the dative and the locative.
std::string_view formOf(const Cardinal& cardinal, Form form) {
    switch (form.grammaticalCase) {
        case Case::nom:
        case Case::voc:
        case Case::acc:
            return form.gender == Gender::m1 ? cardinal.genitive : cardinal.nominative;
        case Case::inst:
            return cardinal.instrumental;
        case Case::gen:
        case Case::dat:
        case Case::loc:
            break;
    }
    return cardinal.genitive;
}

// Two to four have men's and feminine forms of their own: the men's accusative is the genitive
// ("dwóch panów"), the feminine keeps one form for nominative and accusative, and only the
// instrumental has a separate feminine form besides.
std::string_view formOf(const SmallCardinal& cardinal, Form form) {
    const bool feminine = form.gender == Gender::f, virile = form.gender == Gender::m1;
    switch (form.grammaticalCase) {
        case Case::nom:
        case Case::voc:
            return virile ? cardinal.virile : feminine ? cardinal.feminine : cardinal.nominative;
        case Case::acc:
            return virile ? cardinal.genitive : feminine ? cardinal.feminine : cardinal.nominative;
        case Case::gen:
        case Case::loc:
            return cardinal.genitive;
        case Case::dat:
            return cardinal.dative;
        case Case::inst:
            return feminine ? cardinal.feminineInstrumental : cardinal.instrumental;
    }
    return cardinal.nominative;
}

// m1 and m2 share column 0; m3 is column 1, the fallback too, and the column addBelowThousand
// takes for the undeclined "jeden".
int oneColumn(Gender gender) {
    switch (gender) {
        case Gender::m1:
        case Gender::m2:
            return 0;
        case Gender::m3:
            return 1;
        case Gender::f:
            return 2;
        case Gender::n:
            return 3;
    }
    return 1;
}

// 1 to 999 in `form`; `alone`: the number is this group alone, so 1 is declined ("jednego"), where
// inside a larger number it stays "jeden" ("dwudziestu jeden", "tysiąc jeden").
void addBelowThousand(unsigned number, Form form, bool alone, Words& words) {
    // Each part is looked up in its own table in the same form: 345 takes hundredCardinals[3],
    // tenCardinals[4], then unitCardinals[5].
    if (number >= 100) words.add(formOf(hundredCardinals[number / 100], form));
    const unsigned rest = number % 100;
    // 11 to 19 are one word each, so the teens table ends the number with no unit after it.
    if (rest >= 10 && rest < 20) {
        words.add(formOf(teenCardinals[rest - 10], form));
        return;
    }
    if (rest >= 20) words.add(formOf(tenCardinals[rest / 10], form));
    const unsigned unit = rest % 10;
    if (unit == 1) {
        // Only a lone 1 is declined by case and gender; any other number ending in 1, such as 21
        // or 101, takes row 0, column 1, the undeclined "jeden".
        words.add(alone && number == 1 ? oneForms[row(form.grammaticalCase)][oneColumn(form.gender)].view()
                                       : oneForms[0][1].view());
    } else if (unit >= 2 && unit <= 4) {
        words.add(formOf(smallCardinals[unit - 2], form));
    } else if (unit >= 5) {
        words.add(formOf(unitCardinals[unit], form));
    }
}

}  // namespace

void addCardinal(std::uint64_t number, Form form, Words& words) {
    if (number == 0) {
        words.add(zeroWord(form.grammaticalCase, Number::singular));
        return;
    }
    if (number < 1000) {  // most numbers: no group of thousands
        addBelowThousand(static_cast<unsigned>(number), form, true, words);
        return;
    }
    // The groups of thousands count a masculine inanimate noun: "dwa tysiące", "dwóch tysięcy", and
    // "pięć tysięcy panów" where the men's form of the phrase is "pięciu panów".
    const Case groupCase = form.grammaticalCase;
    std::uint64_t scale = 1'000'000'000;
    // The groups go from 10^9 down to 10^3, and number / scale % 1000 takes each one's three
    // digits; a zero group says nothing. 2 005 000 in the nominative: count 2 at the millions
    // (few, its noun nominative plural), then 5 at the thousands (many, its noun genitive plural).
    for (int group = 2; group >= 0; --group, scale /= 1000) {
        const auto count = static_cast<unsigned>(number / scale % 1000);
        if (count == 0) continue;
        const Form counted = nounAfter(countOf(count), groupCase, thousandGroupGender);
        // A group counting one says only its noun ("tysiąc", not "jeden tysiąc"); a count such as
        // 21 is added with alone false, so its 1 stays "jeden".
        if (count != 1)
            addBelowThousand(count, {groupCase, thousandGroupGender, Number::plural}, false, words);
        words.add(thousandGroups[group](counted.grammaticalCase, counted.number));
    }
    const auto rest = static_cast<unsigned>(number % 1000);
    // Here the tail is never the whole number, so a final 1 stays "jeden", as in "tysiąc jeden".
    if (rest != 0) addBelowThousand(rest, form, number == rest, words);
}

// Form{} is the nominative masculine singular, the form in which addOrdinal says the cardinal part
// before the ordinal words.
void addCardinal(std::uint64_t number, Words& words) {
    addCardinal(number, Form{}, words);
}

// The table is indexed by the number itself; the dative and the locative share one form.
void addCollective(unsigned number, Case grammaticalCase, Words& words) {
    const Collective& collective = collectives[number];
    switch (grammaticalCase) {
        case Case::nom:
        case Case::acc:
        case Case::voc:
            words.add(collective.nominative);
            return;
        case Case::gen:
            words.add(collective.genitive);
            return;
        case Case::dat:
        case Case::loc:
            words.add(collective.dative);
            return;
        case Case::inst:
            words.add(collective.instrumental);
            return;
    }
}

void addAdjective(std::string_view nominative, std::string_view virilePlural, Form form, Words& words) {
    const AdjectiveColumn column = adjectiveColumn(form.gender, form.number);
    const int r = row(form.grammaticalCase);
    // The men's nominative plural changes more than its ending, so it comes whole from the caller
    // and is not built from a stem.
    if (r == 0 && column == AdjectiveColumn::virilePlural) {
        words.add(virilePlural);
        return;
    }
    // The last letters choose the table: "-y" hard, "-gi" or "-ki" velar, any other soft. The stem
    // drops the final letter ("piąty" gives "piąt"), and the ending is joined to it with no space.
    const bool hard = nominative.ends_with('y');
    const bool velar = nominative.ends_with("gi") || nominative.ends_with("ki");
    const AdjectiveEndings& endings = hard ? hardEndings : velar ? velarEndings : softEndings;
    words.add(nominative.substr(0, nominative.size() - 1));
    words.join(endings[r][static_cast<int>(column)]);
}

void addOrdinal(std::uint64_t number, Form form, Words& words) {
    const auto add = [&](const Ordinal& ordinal) {
        addAdjective(ordinal.nominative, ordinal.virilePlural, form, words);
    };
    const std::uint64_t rest = number % 100;
    // 125 gives "sto", then the ordinals of 20 and 5 ("sto dwudziesty piąty"); 2300 gives "dwa
    // tysiące", then ordinalHundreds[3]; round thousands such as 2000 come whole from
    // ordinalThousands; past 9999, a plain nominative cardinal.
    if (number > highestOrdinal && !(number % 1000 == 0 && number / 1000 < 10)) {
        addCardinal(number, words);
    } else if (rest != 0 || number == 0) {
        if (number != rest) addCardinal(number - rest, words);
        // 0 and 1 to 19 are one word each in ordinalUnits.
        if (rest < 20) {
            add(ordinalUnits[rest]);
        } else {
            add(ordinalTens[rest / 10]);
            if (rest % 10 != 0) add(ordinalUnits[rest % 10]);
        }
    } else if (number % 1000 != 0) {
        if (number >= 1000) addCardinal(number - number % 1000, words);
        add(ordinalHundreds[number / 100 % 10]);
    } else {
        add(ordinalThousands[number / 1000]);
    }
}

namespace {

// The last letters an ordinal's forms end in: those of the adjective endings and of the men's plurals.
constexpr auto ordinalLastLetters = [] {
    // Worked out while compiling: a suffix whose last byte ends no ordinal form is turned away
    // before any of the forms is built.
    std::array<bool, 256> last{};
    for (const AdjectiveEndings* endings : {&hardEndings, &velarEndings, &softEndings})
        for (const auto& row : *endings)
            for (const Ending& ending : row)
                if (!ending.view().empty()) last[static_cast<unsigned char>(ending.view().back())] = true;
    const auto addVirile = [&last](const auto& table) {
        for (const Ordinal& ordinal : table)
            if (!ordinal.virilePlural.view().empty())
                last[static_cast<unsigned char>(ordinal.virilePlural.view().back())] = true;
    };
    addVirile(ordinalUnits);
    addVirile(ordinalTens);
    addVirile(ordinalHundreds);
    addVirile(ordinalThousands);
    return last;
}();

}  // namespace

std::optional<Form> ordinalFormEndingIn(std::uint64_t number, std::string_view ending) {
    if (ending.empty() || !ordinalLastLetters[static_cast<unsigned char>(ending.back())]) return std::nullopt;
    OutputBuffer out(0);
    // Up to 60 forms are tried in this order, the vocative never; where several end alike, the
    // earliest wins, so a form the genitive shares with the locative comes back as the genitive.
    for (Number n : {Number::singular, Number::plural}) {
        for (Gender g : {Gender::m3, Gender::f, Gender::n, Gender::m1, Gender::m2}) {
            for (Case c : {Case::nom, Case::gen, Case::dat, Case::acc, Case::inst, Case::loc}) {
                // Each try starts from an empty buffer, so ends_with sees only this one form.
                out.clear();
                Words words(out);
                addOrdinal(number, {c, g, n}, words);
                if (out.view().ends_with(ending)) return Form{c, g, n};
            }
        }
    }
    return std::nullopt;
}

void addNoun(const NounForms& noun, Case grammaticalCase, Number number, Words& words) {
    words.add(noun(grammaticalCase, number));
}

void addInCompounds(unsigned number, Words& words) {
    bool started = false;
    // The first non-empty part starts a new word and later parts join onto it; an empty part adds
    // nothing.
    const auto piece = [&](std::string_view part) {
        if (part.empty()) return;
        if (started) {
            words.join(part);
        } else {
            words.add(part);
            started = true;
        }
    };
    if (number == 1000) {
        piece(thousandInCompounds);
        return;
    }
    const unsigned rest = number % 100;
    // The hundreds take another table when more follows them. 25 looks up hundreds entry 0, then
    // tens 2 and units 5, joined into one word as in "dwudziestopięcio".
    piece(rest == 0 ? hundredsInCompounds[number / 100 % 10]
                    : hundredsBeforeMoreInCompounds[number / 100 % 10]);
    if (rest < 20) {
        piece(unitsInCompounds[rest]);
    } else {
        piece(tensInCompounds[rest / 10]);
        piece(unitsInCompounds[rest % 10]);
    }
}

}  // namespace mowa::normalize
