#include "normalize/calendar_words.h"
#include "normalize/declension.h"
#include "normalize/scan.h"

// The classes tried where a run of digits starts, most particular first: a telephone number, a time, a
// date, a decade, an ordinal, a word joined to a number, a range, a fraction, a year, a day; any other
// number last.

namespace mowa::normalize {

namespace {

// Words before a version's number, which keeps its dots: "wersji 2.0".
bool versionWordBefore(const Text& t, std::size_t at) {
    static constexpr Word versionWords[] = {"wersja",  "wersji",  "wersję",  "wersją", "wersje", "wersjach",
                                            "wydanie", "wydania", "wydaniu", "jądro",  "jądra",  "jądrze"};
    const std::string_view word = wordBeforeSpace(t, at, 10);
    for (const Word& w : versionWords)
        if (isWord(word, w)) return true;
    return false;
}

// A name before `at`, past one space, whose dotted number is a release: "w Linuksie 2.2 typu short".
bool nameBefore(Scan& s, std::size_t at) {
    const std::string_view word = wordBeforeSpace(s.t, at, 24);
    if (word.empty() || !isCapital(static_cast<unsigned char>(word[0]))) return false;
    // A product's name is mostly no word of the dictionary at all.
    const Readings& readings = s.lexicon.readingsOf(word);
    return readings.properName || !readings.known;
}

// A telephone number: groups of digits after one space or '-' each. After a word such as "tel." any
// groups; elsewhere only groups no grouped number has (two digits after the first group: "12 345 67
// 89") or three groups and more joined by '-' ("600-700-800").
const Word phoneWords[] = {"tel.", "tel",  "telefon", "telefonu", "telefonem", "telefonie",
                           "fax",  "faks", "faksu",   "kom.",     "komórka",   "komórki"};

// The stems of "dzwonić" and "zadzwonić": "dzwoni na 0-700", "zadzwoń pod 112".
const Word callStems[] = {"dzwoni", "dzwoń", "zadzwoni", "zadzwoń", "dzwonił", "zadzwonił"};

// "dzwoni na" or "zadzwoń pod" before `at`: what follows is a telephone number, one group or more.
bool callBefore(const Text& t, std::size_t at) {
    // Most numbers have neither word before them: "na" and "pod" end in 'a' and 'd'.
    if (at < 3 || !isSpace(t[at - 1]) || (t[at - 2] != 'a' && t[at - 2] != 'd')) return false;
    const std::string_view word = wordBeforeSpace(t, at, 10);
    if (word != "na" && word != "pod") return false;
    const std::string_view verb = wordBeforeSpace(t, at - 1 - word.size(), 12);
    for (const Word& stem : callStems)
        if (verb.size() >= stem.view().size() && isWord(verb.substr(0, stem.view().size()), stem))
            return true;
    return false;
}

bool phoneWordBefore(const Text& t, std::size_t at) {
    const std::string_view word = wordBeforeSpace(t, at, 10);
    for (const Word& w : phoneWords)
        if (isWord(word, w)) return true;
    return callBefore(t, at);
}

bool tagPhone(const Text& t, std::size_t at, std::size_t runEnd, Token& token, bool plus) {
    std::size_t end = runEnd, groups = 1;
    bool shortGroup = false, dashes = false, spaces = false;
    if (runEnd - at > 4) return false;
    // A telephone number has a few groups: a longer run of them is no telephone number.
    for (; groups < 8;) {
        const unsigned char sep = t[end];
        if (!(isSpace(sep) || sep == '-') || !isDigit(t[end + 1])) break;
        const std::size_t groupEnd = t.digitsEnd(end + 1);
        const std::size_t length = groupEnd - (end + 1);
        if (length < 2 || length > 4) break;
        if (length != 3) shortGroup = true;
        (sep == '-' ? dashes : spaces) = true;
        end = groupEnd;
        ++groups;
    }
    // One group only after "dzwoni na", and not the whole part of a decimal or a time.
    const bool partOfMore = (t[end] == '.' || t[end] == ',' || t[end] == ':') && isDigit(t[end + 1]);
    if (groups < 2 && !(callBefore(t, at) && !isLetter(t[end]) && !partOfMore)) return false;
    const bool shape = groups >= 3 && ((spaces && shortGroup && !dashes) || (dashes && !spaces));
    const bool afterWord = plus || phoneWordBefore(t, at);
    if (!(afterWord || shape)) return false;
    // Not the day, month and year of a date written with dashes.
    if (!afterWord && dashes && runEnd - at == 4) return false;
    token.value = PhoneToken{t.slice(at, end), plus};
    token.end = end;
    return true;
}

// "około 13.00 rano", "o 7.15 wyszedł": H.MM after a preposition of a point in time, where no unit and no
// noun a fraction would count follows.
bool dottedTimeAfterPreposition(Scan& s, std::size_t at, std::size_t minutesEnd) {
    static constexpr Word prepositions[] = {"o", "około", "ok.", "koło", "od", "do", "przed", "po"};
    const std::string_view word = wordBeforeSpace(s.t, at, 6);
    bool after = false;
    for (const Word& p : prepositions) after = after || (!word.empty() && isWord(word, p));
    if (!after || isDigit(s.t[minutesEnd]) || (s.t[minutesEnd] == '.' && isDigit(s.t[minutesEnd + 1])))
        return false;
    std::size_t unitEnd = 0;
    if (unitAt(s.t, minutesEnd, unitEnd)) return false;
    const Readings noun = readingsAfter(s.t, minutesEnd, s.lexicon);
    for (int g = 0; g < genderCount; ++g)
        for (Number n : {Number::singular, Number::plural})
            if (noun.noun && noun.casesOf(n, static_cast<Gender>(g)).has(Case::gen)) return false;
    return true;
}

// H:MM or HH:MM, the hour 0 to 23 and the minutes 00 to 59, the seconds after them too (HH:MM:SS); after
// "godz." also H.MM, or the hour alone.
bool tagTime(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at > 2) return false;
    std::optional<Case> hourCase = hourWordCase(t, at);
    // "od godz. 9 do 17", "o godz. 8 i 10": an hour after an hour.
    if (!hourCase && s.numberWasHour && s.numberEnd != none && at > s.numberEnd) {
        const std::string_view between = t.slice(s.numberEnd, at);
        if (between == " do ")
            hourCase = Case::gen;
        else if (between == " i " || between == " a " || between == " lub " || between == " oraz ")
            hourCase = s.numberGovernment.any() ? s.numberGovernment.when : Case::nom;
    }
    const unsigned hour = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (hour > 24) return false;
    TimeToken time;
    time.hour = hour;
    const unsigned char mark = t[runEnd];
    const std::size_t minutesEnd = t.digitsEnd(runEnd + 1);
    const bool dotted = mark == '.' && (hourCase || dottedTimeAfterPreposition(s, at, minutesEnd));
    const bool minutes = (mark == ':' || dotted) && minutesEnd - (runEnd + 1) == 2 &&
                         !isDigit(t[minutesEnd]) && valueOf(t.slice(runEnd + 1, minutesEnd)) <= 59;
    if (minutes) {
        if (hour > 23) return false;
        time.minutes = static_cast<unsigned>(valueOf(t.slice(runEnd + 1, minutesEnd)));
        token.end = minutesEnd;
        // HH:MM:SS, the seconds 00 to 59 after a colon.
        const std::size_t secondsEnd = t.digitsEnd(minutesEnd + 1);
        if (mark == ':' && t[minutesEnd] == ':' && secondsEnd - (minutesEnd + 1) == 2 &&
            !isDigit(t[secondsEnd]) && !(t[secondsEnd] == ':' && isDigit(t[secondsEnd + 1])) &&
            valueOf(t.slice(minutesEnd + 1, secondsEnd)) <= 59) {
            time.seconds = static_cast<unsigned>(valueOf(t.slice(minutesEnd + 1, secondsEnd)));
            token.end = secondsEnd;
        }
    } else if (hourCase && hour >= 1 &&
               !((mark == ':' || mark == '.' || mark == ',') && isDigit(t[runEnd + 1]))) {
        token.end = runEnd;
    } else {
        return false;
    }
    if (hourCase) {
        time.grammaticalCase = *hourCase;
    } else {
        const Government governed = numberGovernedBefore(s, at);
        if (governed.any()) time.grammaticalCase = governed.when;
    }
    token.value = time;
    return true;
}

// The month after a day: its number (1.12.) or Roman numeral (3.V), 1 to 12; 0 for none. `end` goes
// past it.
unsigned monthAt(const Text& t, std::size_t at, std::size_t& end) {
    if (isDigit(t[at])) {
        end = t.digitsEnd(at);
        if (end - at > 2) return 0;
        const auto month = static_cast<unsigned>(valueOf(t.slice(at, end)));
        return month >= 1 && month <= 12 ? month : 0;
    }
    end = at;
    while (isRomanLetter(t[end])) ++end;
    if (end == at || isLetter(t[end])) return 0;
    const unsigned month = romanValue(t.slice(at, end));
    return month >= 1 && month <= 12 ? month : 0;
}

// D.M.YYYY, D.M (Roman M only) and D.M.YYYY: the day 1 to 31, the month 1 to 12 in digits or in Roman
// numerals, the year four digits not starting with 0; an "r." after it is read too. YYYY-MM-DD too.
bool tagDate(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    DateToken date;
    std::size_t end = 0;
    if (runEnd - at == 4 && t[runEnd] == '-' && isDigit(t[runEnd + 1])) {
        // 2019-05-12
        const std::size_t monthEnd = t.digitsEnd(runEnd + 1);
        if (monthEnd - runEnd != 3 || t[monthEnd] != '-') return false;
        const std::size_t dayEnd = t.digitsEnd(monthEnd + 1);
        if (dayEnd - monthEnd != 3 || isDigit(t[dayEnd]) || t[dayEnd] == '-') return false;
        date.year = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
        date.month = static_cast<unsigned>(valueOf(t.slice(runEnd + 1, monthEnd)));
        date.day = static_cast<unsigned>(valueOf(t.slice(monthEnd + 1, dayEnd)));
        if (t[at] == '0' || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
        token.value = date;
        token.end = dayEnd;
        return true;
    }
    if (runEnd - at > 2 || t[runEnd] != '.') return false;
    date.day = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (date.day < 1 || date.day > 31) return false;
    const bool roman = isRomanLetter(t[runEnd + 1]);
    date.month = monthAt(t, runEnd + 1, end);
    if (date.month == 0) return false;
    const std::size_t yearEnd = t[end] == '.' ? t.digitsEnd(end + 1) : end;
    if (yearEnd - end == 5 && t[end + 1] != '0' && !isDigit(t[yearEnd])) {
        date.year = static_cast<unsigned>(valueOf(t.slice(end + 1, yearEnd)));
        end = yearEnd;
    } else if (!roman || yearEnd != end || isDigit(t[end])) {
        return false;  // "1.5" alone is a number, "3.V.20" no date
    }
    token.end = end;
    const std::size_t abbreviationAt = isSpace(t[end]) ? end + 1 : end;
    if (date.year != 0 && t.holdsAt(abbreviationAt, yearAbbreviation) && !isLetter(t[abbreviationAt + 2])) {
        date.withYearWord = true;
        token.end = abbreviationAt + 2;
        token.endsSentence = sentenceEndsAt(t, token.end);
    }
    token.value = date;
    return true;
}

// A year: four digits not starting with 0, and "r." or a form of "rok" after it, a month's name or a
// form of "rok" before it, or "w", "przed", "od" or "sprzed" before it and no noun after it; "r" glued to
// the number needs no dot ("w 1980r"). (Two digits are no year: "w 20 r." stays a number.)
bool tagYear(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at < 2 || runEnd - at > 4 || t[at] == '0' || isDigit(t[runEnd])) return false;
    const unsigned year = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    const Government governed = numberGovernedBefore(s, at);
    YearToken value;
    value.year = year;
    token.end = runEnd;
    // "1410 r." and "1410r."; "1410r" glued.
    const std::size_t abbreviationAt = isSpace(t[runEnd]) ? runEnd + 1 : runEnd;
    std::size_t abbreviationEnd = 0;
    if (t.holdsAt(abbreviationAt, yearAbbreviation) && !isLetter(t[abbreviationAt + 2]))
        abbreviationEnd = abbreviationAt + 2;
    else if ((abbreviationAt == runEnd || runEnd - at == 4) &&
             t[abbreviationAt] == yearAbbreviation.view()[0] && !isLetter(t[abbreviationAt + 1]) &&
             !isDigit(t[abbreviationAt + 1]) && t[abbreviationAt + 1] != '.' && t[abbreviationAt + 1] != '-')
        abbreviationEnd = abbreviationAt + 1;  // "1410r", and "1996 r" without its dot
    if (abbreviationEnd != 0) {
        value.withYearWord = true;
        value.grammaticalCase = pointInTimeCase(governed, Case::gen);
        token.end = abbreviationEnd;
        token.endsSentence = t[abbreviationEnd - 1] == '.' && sentenceEndsAt(t, token.end);
        token.value = value;
        return true;
    }
    // Without "r." only a year of four digits: "w 80 roku" is rarely a year.
    if (runEnd - at != 4) return false;
    if (const auto c = yearWordCase(wordAfterSpace(t, runEnd, 8), governed)) {
        value.grammaticalCase = *c;
        token.value = value;
        return true;
    }
    if (monthNameBefore(t, at)) {
        token.value = value;
        return true;
    }
    const std::string_view before = wordBeforeSpace(t, at, 8);
    if (!before.empty() && yearWordCase(before, {})) {
        if (const auto c = yearWordCase(before, governedBefore(t, at - 1 - before.size(), false))) {
            value.grammaticalCase = *c;
            token.value = value;
            return true;
        }
    }
    // A year opening a sentence of a life's story, before an adjective or a participle in the singular:
    // "1965 zmuszony do opuszczenia Kuwejtu"; not before what a number counts, nor before a verb ("1024
    // oznacza", a number said).
    const bool sentenceStart = at == 0 || ((t[at - 1] == '\n' || isSpace(t[at - 1])) &&
                                           (at < 2 || t[at - 2] == '.' || t[at - 2] == '\n'));
    if (sentenceStart && year >= 1000 && year <= 2099 && isSpace(t[runEnd]) && !isCapital(t[runEnd + 1])) {
        const Readings after = readingsAfter(t, runEnd, s.lexicon);
        bool plural = after.noun;
        for (int g = 0; g < genderCount; ++g)
            plural = plural || !after.casesOf(Number::plural, static_cast<Gender>(g)).empty();
        if (after.known && !plural && after.adjective && !after.verb) {
            value.grammaticalCase = Case::nom;
            token.value = value;
            return true;
        }
    }
    static constexpr Word yearPrepositions[] = {"w", "we", "przed", "od", "sprzed"};
    bool afterPreposition = false;
    for (const Word& p : yearPrepositions) afterPreposition = afterPreposition || isWord(before, p);
    // "artykuł z 2001": after "z" only a year of the last two centuries.
    if (!afterPreposition && (isWord(before, "z") || isWord(before, "ze")) && year >= 1900 && year <= 2099)
        afterPreposition = true;
    if (!afterPreposition || year < 1000 || year > 2199) return false;
    // Not before a sign of arithmetic: "w 1024 * punkty".
    const unsigned char sign = isSpace(t[runEnd]) ? t[runEnd + 1] : t[runEnd];
    if ((sign == '*' || sign == '+' || sign == '=' || sign == '/') || (sign == '-' && isDigit(t[runEnd + 1])))
        return false;
    std::size_t unitEnd = 0;
    // Not before what a number counts, a plural: "w 2000 plików"; "od 1965 naczelny dowódca" is a year.
    if (unitAt(t, runEnd, unitEnd)) return false;
    const Readings after = readingsAfter(t, runEnd, s.lexicon);
    for (int g = 0; g < genderCount; ++g)
        if (!after.casesOf(Number::plural, static_cast<Gender>(g)).empty()) return false;
    value.grammaticalCase = pointInTimeCase(governed, Case::gen);
    token.value = value;
    return true;
}

// A day 1 to 31 (one digit or two, a leading zero allowed) followed by one space and a month's name.
// "od 7 do 15 maja", "5 i 6 maja": the first of two days before one month's name.
bool dayJoinedBeforeMonth(const Text& t, std::size_t end) {
    for (std::string_view joining : {std::string_view(" do "), std::string_view(" i "),
                                     std::string_view(" lub "), std::string_view(", ")}) {
        if (!t.holdsAt(end, joining)) continue;
        const std::size_t day = end + joining.size();
        const std::size_t dayEnd = t.digitsEnd(day);
        return dayEnd > day && dayEnd - day <= 2 && monthNameAfter(t, dayEnd);
    }
    return false;
}

bool tagDayOfMonth(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at > 2) return false;
    const auto day = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    if (day < 1 || day > 31) return false;
    bool nominative = false;
    // "8 br. miesiąca", "8 b.m.": a day of this month.
    const bool thisMonth =
        isSpace(t[runEnd]) && (t.holdsAt(runEnd + 1, "br. ") || t.holdsAt(runEnd + 1, "b.m."));
    if (!thisMonth && !monthNameAfter(t, runEnd, &nominative) && !dayJoinedBeforeMonth(t, runEnd))
        return false;
    // "22 marzec 2001": a month's name in the nominative makes the day one too.
    token.value = DayOfMonthToken{day, nominative ? Case::nom : Case::gen};
    token.end = runEnd;
    return true;
}

}  // namespace

// A number (or a Roman numeral) joined by '-' to letters: an ordinal's ending ("90-tych", "2-gi") or
// the rest of a compound adjective ("10-letni", "XX-wieczny").
bool tagJoinedWord(Scan& s, std::size_t numberEnd, std::uint64_t number, Token& token) {
    const Text& t = s.t;
    if (t[numberEnd] != '-' || !isLetter(t[numberEnd + 1]) || isCapital(t[numberEnd + 1])) return false;
    const std::size_t wordEnd = t.lettersEnd(numberEnd + 1);
    if (isDigit(t[wordEnd])) return false;
    const std::string_view word = t.slice(numberEnd + 1, wordEnd);
    if (word.size() <= 5 && number <= highestOrdinal && ordinalFormEndingIn(number, word)) {
        OrdinalToken ordinal;
        ordinal.number = number;
        ordinal.ending = word;
        token.value = ordinal;
        token.end = wordEnd;
        return true;
    }
    // "12-to godzinnego": the ending of "dwunasto", before a compound's rest written apart.
    const bool prefixEnding = word == "to" && isSpace(t[wordEnd]) && isLetter(t[wordEnd + 1]);
    if ((word.size() < 3 && !prefixEnding) || number == 0 || (number > 999 && number != 1000)) return false;
    token.value = CompoundToken{static_cast<unsigned>(number), word};
    token.end = wordEnd;
    return true;
}

namespace {

// "lata 70.", "w latach 90." (and "90-tych" above): a decade, an ordinal in the plural agreeing with
// the form of "lata" before it.
bool tagDecade(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at != 2 || t[runEnd - 1] != '0' || t[at] == '0') return false;
    const bool dot = t[runEnd] == '.';
    if (!dot && (isLetter(t[runEnd]) || isDigit(t[runEnd]) || t[runEnd] == '-' || t[runEnd] == '.'))
        return false;
    const std::string_view before = wordBeforeSpace(t, at, 8);
    std::optional<Case> c;
    for (Case k : {Case::nom, Case::gen, Case::dat, Case::inst, Case::loc})
        if (!before.empty() && isWord(before, nouns::rok(k, Number::plural))) c = k;
    if (!c) return false;
    // Without the dot "lat 40" is an age ("panna lat 40", "do lat 30"), except after "z" or "od": "z
    // lat 70:".
    if (!dot && c == Case::gen) {
        const std::string_view preposition = wordBeforeSpace(t, at - 1 - before.size(), 3);
        if (!isWord(preposition, "z") && !isWord(preposition, "ze") && !isWord(preposition, "od"))
            return false;
    }
    OrdinalToken ordinal;
    ordinal.number = valueOf(t.slice(at, runEnd));
    ordinal.context.preceding.cases[1][static_cast<int>(Gender::m3)] =
        CaseSet{*c, *c == Case::nom ? Case::acc : *c}.bits();
    ordinal.agreesWithPreceding = true;
    token.value = ordinal;
    token.end = dot ? runEnd + 1 : runEnd;
    token.endsSentence = dot && sentenceEndsAt(t, token.end);
    return true;
}

// "5. klasie", "1. miejsce": a number and a dot before a noun (or an adjective), in small letters, is an
// ordinal; at the start of a line (a list's item) or before a capital it stays a number.
// The number from `at` to its dot at `runEnd` as the ordinal of a numbered part ("rozdział 3."), agreeing
// with the part's noun before it.
void tagPartOrdinal(const Text& t, std::size_t at, std::size_t runEnd, const Readings& part, Token& token) {
    OrdinalToken ordinal;
    ordinal.number = valueOf(t.slice(at, runEnd));
    ordinal.context.preceding = part;
    ordinal.agreesWithPreceding = true;
    token.value = ordinal;
    token.end = runEnd + 1;
}

bool tagOrdinalWithDot(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    // "na poziomie 3., nic": a dot before a comma ends no sentence; the number is an ordinal agreeing
    // with the noun before it.
    if (runEnd - at <= 3 && t[at] != '0' && t[runEnd] == '.' &&
        (t[runEnd + 1] == ',' || t[runEnd + 1] == ';' || t[runEnd + 1] == ')')) {
        OrdinalToken ordinal;
        ordinal.number = valueOf(t.slice(at, runEnd));
        ordinal.context.preceding = readingsBefore(t, at, s.lexicon);
        ordinal.agreesWithPreceding = ordinal.context.preceding.noun;
        // With no noun before it ("(Domyślnie: 2.)") it is a number and its dot.
        if (ordinal.agreesWithPreceding) {
            token.value = ordinal;
            token.end = runEnd + 1;
            return true;
        }
    }
    // "w sekcjach 2. i 3.": the second of two parts joined, where the sentence ends, is a part's ordinal
    // too.
    if (runEnd - at <= 3 && t[at] != '0' && t[runEnd] == '.' && sentenceEndsAt(t, runEnd + 1)) {
        const std::string_view joining = wordBeforeSpace(t, at, 4);
        bool joined = false;
        for (std::string_view word : {"i", "lub", "oraz", "albo", "a"}) joined = joined || joining == word;
        if (const Readings part = joined ? numberedPartBefore(t, at) : Readings{}; !part.empty()) {
            tagPartOrdinal(t, at, runEnd, part, token);
            token.endsSentence = true;
            return true;
        }
    }
    if (runEnd - at > 3 || t[at] == '0' || t[runEnd] != '.' || !isSpace(t[runEnd + 1])) return false;
    if (isCapital(t[runEnd + 2]) || !isLetter(t[runEnd + 2])) return false;
    if (const Readings part = numberedPartBefore(t, at); !part.empty()) {
        tagPartOrdinal(t, at, runEnd, part, token);
        return true;
    }
    Readings following = readingsAfter(t, runEnd + 1, s.lexicon);
    // "od 1. do 11. jednostki", "2. i 3. klasy": the noun comes after the second.
    static constexpr std::string_view joining[] = {"do", "i", "lub", "oraz", "albo", "a"};
    const std::string_view next = wordAfterSpace(t, runEnd + 1, 4);
    for (std::string_view word : joining) {
        if (following.empty() && next == word) {
            const std::size_t second = runEnd + 2 + next.size() + 1;
            const std::size_t secondEnd = t.digitsEnd(second);
            if (isSpace(t[second - 1]) && secondEnd > second && secondEnd - second <= 3 &&
                t[secondEnd] == '.')
                following = readingsAfter(t, secondEnd + 1, s.lexicon);
        }
    }
    if (following.empty()) return false;
    OrdinalToken ordinal;
    ordinal.number = valueOf(t.slice(at, runEnd));
    ordinal.context.governed = numberGovernedBefore(s, at);
    ordinal.context.following = following;
    token.value = ordinal;
    token.end = runEnd + 1;
    return true;
}

// A span: "10-12", "20–30", the first less than the second, neither starting with 0, with a month's
// name, a unit or a noun after it or nothing.
bool tagRange(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    // The dash directly between the numbers, or with one space on each side ("1 - 4").
    const bool spaced = isSpace(t[runEnd]) && isDash(t, runEnd + 1) && isSpace(t[runEnd + 2]);
    const std::size_t dash = spaced ? runEnd + 1 : runEnd;
    const std::size_t to = dash + (spaced ? 2 : 1);
    // Neither starts with 0, but for 0 itself ("0-1"): "00-950" is a postal code.
    if (!isDash(t, dash) || !isDigit(t[to]) || (t[at] == '0' && runEnd - at > 1) || t[to] == '0')
        return false;
    // Nor in a name: "POSIX.1-2001" is a standard and its year.
    if (minusBefore(t, at) || isLetter(t.before(at)) || (t.before(at) == '.' && isLetter(t.before(at - 1))))
        return false;
    const std::size_t toEnd = t.digitsEnd(to);
    if (runEnd - at > 4 || toEnd - to > 4) return false;
    // Nor a postal code before its town: "17-803 Wrota Małe".
    if (!spaced && runEnd - at == 2 && toEnd - to == 3 && isSpace(t[toEnd]) && isCapital(t[toEnd + 1]) &&
        t.lettersEnd(toEnd + 1) - (toEnd + 1) >= 3 && !isCapital(t[toEnd + 2]))
        return false;
    if (isLetter(t[toEnd]) || t[toEnd] == '-' ||
        ((t[toEnd] == '.' || t[toEnd] == ',') && isDigit(t[toEnd + 1])))
        return false;
    RangeToken range;
    range.from = valueOf(t.slice(at, runEnd));
    range.to = valueOf(t.slice(to, toEnd));
    if (range.from >= range.to) return false;
    // Two years: "1999-2005" is read as two numbers, as written.
    if (runEnd - at == 4 && toEnd - to == 4) return false;
    token.end = toEnd;
    std::size_t unitEnd = 0;
    if (range.to <= 31 && monthNameAfter(t, toEnd)) {
        range.days = true;
    } else if (const Unit* unit = unitAt(t, toEnd, unitEnd);
               unit && (!unit->multiplier || !unitAt(t, unitEnd, unitEnd))) {
        // "200-230 mln": millions themselves where nothing they count follows.
        range.unit = unit;
        token.end = unitEnd;
        if (unit->mayEndSentence) token.endsSentence = sentenceEndsAt(t, unitEnd);
    }
    range.context = contextOf(s, at, token.end);
    token.value = range;
    return true;
}

// The verbs that say how much something measures, by the start of their forms: "wynosi", "wynoszą",
// "stanowi", "zajmuje", "kosztuje", "waży", "trwa".
constexpr Word measureVerbStems[] = {"wynosi", "wynosz", "stanowi", "zajmuj", "kosztuj", "waży", "trwa"};

bool measureVerbBefore(const Text& t, std::size_t at) {
    const std::string_view word = wordBeforeSpace(t, at, 12);
    if (word.empty() || word.back() == '.') return false;
    for (const Word& stem : measureVerbStems)
        if (word.size() >= stem.view().size() && isWord(word.substr(0, stem.view().size()), stem))
            return true;
    return false;
}

// A fraction "1/2", "3/4": the numerator less than the denominator, at most 100, standing alone; or after
// a whole number and one space, "2 1/2" (dwa i pół).
bool tagFraction(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    const unsigned char before = t.before(at);
    if (before == '/' || isLetter(before) || before == '.' || before == ':') return false;
    FractionToken fraction;
    std::size_t numerator = at, numeratorEnd = runEnd;
    if (t[runEnd] == ' ' && isDigit(t[runEnd + 1]) && runEnd - at <= 3 && t[at] != '0') {
        numerator = runEnd + 1;
        numeratorEnd = t.digitsEnd(numerator);
        fraction.whole = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    }
    if (t[numeratorEnd] != '/' || !isDigit(t[numeratorEnd + 1]) || t[numerator] == '0' ||
        t[numeratorEnd + 1] == '0')
        return false;
    const std::size_t end = t.digitsEnd(numeratorEnd + 1);
    if (t[end] == '/' || isLetter(t[end]) || ((t[end] == '.' || t[end] == ',') && isDigit(t[end + 1])))
        return false;
    if (numeratorEnd - numerator > 2 || end - (numeratorEnd + 1) > 3) return false;
    fraction.numerator = static_cast<unsigned>(valueOf(t.slice(numerator, numeratorEnd)));
    fraction.denominator = static_cast<unsigned>(valueOf(t.slice(numeratorEnd + 1, end)));
    if (fraction.numerator >= fraction.denominator || fraction.denominator > 100) return false;
    std::size_t unitEnd = 0;
    fraction.unit = unitAt(t, end, unitEnd);
    token.end = fraction.unit && !fraction.unit->multiplier ? unitEnd : end;
    if (fraction.unit && fraction.unit->multiplier) fraction.unit = nullptr;
    fraction.context = contextOf(s, at, token.end);
    // "wynosi 1/10 sekundy": what a verb of measure says is in the accusative (jedną dziesiątą).
    if (!fraction.context.governed.any() && measureVerbBefore(t, at))
        fraction.context.governed = governed::acc;
    token.value = fraction;
    return true;
}

// A number above one before a noun that is singular in an oblique case its preposition asks, and no
// plural it could count, names the noun's place in a row: "w 3 klasie" (w trzeciej klasie), "do 3
// klasy" (klasy no genitive plural), "w 3 wersji" (but "w 7 wersji" may count them), "od 5 roku". (Not in the
// accusative or nominative, where a noun in the singular may still be counted: "o 5 procent".)
bool namesASingularNoun(std::uint64_t number, const Context& context) {
    const Readings& noun = context.following;
    if (number < 2 || !context.governed.any() || !noun.noun || noun.collective) return false;
    constexpr CaseSet oblique{Case::gen, Case::dat, Case::inst, Case::loc};
    // The cases a plural noun counted after the preposition may be in: its own, and the genitive after 5
    // and more in the accusative ("o 5 lat").
    CaseSet counted = context.governed.cases;
    if (countOf(number) == Count::many && (counted.has(Case::acc) || counted.has(Case::nom)))
        counted = counted | CaseSet{Case::gen};
    bool fits = false;
    for (int g = 0; g < genderCount; ++g) {
        const auto gender = static_cast<Gender>(g);
        if (!(noun.casesOf(Number::plural, gender) & counted).empty()) return false;
        const CaseSet singular = noun.casesOf(Number::singular, gender);
        for (Case c : {Case::gen, Case::dat, Case::inst, Case::loc})
            fits = fits || (singular.has(c) && oblique.has(c) && context.governed.cases.has(c));
    }
    return fits;
}

// The noun after `end` is in the genitive plural and in no genitive singular: what a whole number of
// five and more counts, never a fraction.
bool countsAPlural(Scan& s, std::size_t end) {
    const Readings noun = readingsAfter(s.t, end, s.lexicon);
    if (!noun.noun) return false;
    bool plural = false;
    for (int g = 0; g < genderCount; ++g) {
        const auto gender = static_cast<Gender>(g);
        if (noun.casesOf(Number::singular, gender).has(Case::gen)) return false;
        plural = plural || noun.casesOf(Number::plural, gender).has(Case::gen);
    }
    return plural;
}

// Any other number: whole, grouped in thousands (by spaces or dots), with a fraction; a minus before it,
// a unit after it.
void tagNumber(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    NumberParts number;
    std::size_t end = runEnd;
    if (runEnd - at <= 3 && t[at] != '0') {
        // Groups of exactly three digits after one space each follow a first group of one to three.
        // Not before a letter that is no unit's: "180 160K" is two numbers.
        std::size_t unitEnd = 0;
        while (isSpace(t[end]) && t.digitsEnd(end + 1) - (end + 1) == 3 &&
               (!isLetter(t[end + 4]) || unitAt(t, end + 4, unitEnd)))
            end += 4;
        // Or after a dot each: a chain of two groups at least ("1.500.000"), or one before a unit
        // ("2.500 zł"); or after a comma each, as English writes them, a chain of two at least
        // ("1,000,000"; one is a decimal fraction).
        if (end == runEnd && (t[end] == '.' || t[end] == ',')) {
            const unsigned char mark = t[end];
            std::size_t groups = 0, chain = end;
            while (t[chain] == mark && t.digitsEnd(chain + 1) - (chain + 1) == 3) {
                chain += 4;
                ++groups;
            }
            const auto moreDigitsAfter = [&](std::size_t at) {
                return isDigit(t[at]) || ((t[at] == '.' || t[at] == ',') && isDigit(t[at + 1]));
            };
            bool grouped = false;
            if (mark == ',') {
                // One group is a decimal fraction, unless a noun after it is counted in the genitive
                // plural, as no fraction counts it: "18,000 lamp" (a fraction's "1,5 litra").
                grouped =
                    !moreDigitsAfter(chain) && (groups >= 2 || (groups == 1 && countsAPlural(s, chain)));
            } else {
                std::size_t unitEnd = 0;
                // A decimal comma after them makes them groups as well: "1.500,50 zł".
                const bool decimalComma = groups >= 1 && t[chain] == ',' && isDigit(t[chain + 1]);
                grouped = !isDigit(t[chain]) && !(t[chain] == '.' && isDigit(t[chain + 1])) &&
                          (decimalComma ||
                           (t[chain] != ',' &&
                            (groups >= 2 || (groups == 1 && (unitAt(t, chain, unitEnd) ||
                                                             readingsAfter(t, chain, s.lexicon).noun)))));
            }
            if (grouped) end = chain;
        }
    }
    number.whole = t.slice(at, end);
    if ((t[end] == ',' || t[end] == '.') && isDigit(t[end + 1])) {
        number.separator = static_cast<char>(t[end]);
        const std::size_t fractionStart = end + 1;
        end = t.digitsEnd(fractionStart);
        // After a dot, every further ".digits" is read with "kropka" too (1.2.3, 192.168.0.1): a dot
        // between digits never ends a sentence.
        if (number.separator == '.') {
            while (t[end] == '.' && isDigit(t[end + 1])) end = t.digitsEnd(end + 1);
            // "2.2.x": any release of a series.
            if (t[end] == '.' && (t[end + 1] == 'x' || t[end + 1] == 'X') && !isLetter(t[end + 2]) &&
                !isDigit(t[end + 2]))
                end += 2;
        }
        number.fraction = t.slice(fractionStart, end);
        // A quantity's decimal dot is a decimal comma: "5.25 cala", pięć przecinek dwadzieścia pięć cala;
        // a version's stays a dot ("wersji 2.0 programu").
        std::size_t unitEnd = 0;
        if (number.separator == '.' && number.fraction.find('.') == std::string_view::npos &&
            (unitAt(t, end, unitEnd) ||
             (!versionWordBefore(t, at) &&
              readingsAfter(t, end, s.lexicon).casesOf(Number::singular, Gender::m3).has(Case::gen) &&
              !nameBefore(s, at))))
            number.separator = ',';
    } else if (t[end] == '.' && (t[end + 1] == 'x' || t[end + 1] == 'X') && !isLetter(t[end + 2]) &&
               !isDigit(t[end + 2])) {
        // "2.x": any release of the second version.
        number.separator = '.';
        number.fraction = t.slice(end + 1, end + 2);
        end += 2;
    }
    if (minusBefore(t, at)) {
        number.minus = true;
        token.begin = at - 1;
    } else if (t.before(at) == '+' && (at < 2 || isBlank(t[at - 2]) || t[at - 2] == '(')) {
        number.plus = true;
        token.begin = at - 1;
    } else if (t.before(at) == '.' && at >= 2 && isLetter(t[at - 2]) && at - 1 >= s.lastEnd) {
        // "POSIX.1", "H.264": the dot joins a name and its number.
        number.afterDot = true;
        token.begin = at - 1;
    }
    // "$10": the sign before the number.
    const Unit* leading = nullptr;
    if (t.before(at) == '$') {
        for (const Unit& unit : units)
            if (unit.mayComeFirst) leading = &unit;
        token.begin = at - 1;
    }
    std::size_t unitEnd = 0;
    // A name's digits take no unit glued to them: "pow10l" is no litre.
    const bool inName = isLetter(t.before(at)) && isLetter(t[end]);
    const Unit* unit = leading ? leading : inName ? nullptr : unitAt(t, end, unitEnd);
    if (unit) {
        MeasureToken measure;
        measure.number = number;
        measure.unit = unit;
        if (!leading) end = unitEnd;
        std::size_t countedEnd = 0;
        const Unit* counted = unit->multiplier ? unitAt(t, end, countedEnd) : nullptr;
        if (counted && !counted->multiplier) {
            measure.counted = counted;
            end = countedEnd;
        } else if (unit->mayEndSentence) {
            token.endsSentence = sentenceEndsAt(t, end);
        }
        measure.context.governed = numberGovernedBefore(s, token.begin);
        token.value = measure;
    } else if (number.separator != 0) {
        token.value = DecimalToken{number};
    } else {
        CardinalToken cardinal{number, contextOf(s, token.begin, end)};
        if (!number.minus && !number.plus && !number.afterDot && t[at] != '0' && end - at <= 3 &&
            namesASingularNoun(valueOf(number.whole), cardinal.context)) {
            OrdinalToken ordinal;
            ordinal.number = valueOf(number.whole);
            ordinal.context = cardinal.context;
            token.value = ordinal;
        } else {
            token.value = cardinal;
        }
    }
    token.end = end;
}

bool isAsciiNameByte(unsigned char c) {
    return c < 0x80 && (isLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '-' || c == '+');
}

// "w '95": a year of two digits after an apostrophe, after a preposition.
bool tagApostropheYear(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    if (runEnd - at != 2 || t.before(at) != '\'' || at < 2 || !isSpace(t[at - 2])) return false;
    const Government governed = governedBefore(t, at - 1, true);
    if (!governed.any() || isLetter(t[runEnd]) || isDigit(t[runEnd])) return false;
    YearToken year;
    year.year = static_cast<unsigned>(valueOf(t.slice(at, runEnd)));
    year.grammaticalCase = governed.when;
    token.begin = at - 1;
    token.end = runEnd;
    token.value = year;
    return true;
}

// A number said as the first part of a compound word whose rest is written apart from it: "40/128-bitowy"
// (czterdziesto/stodwudziestoośmiobitowy), "10 letnia" (dziesięcio letnia), "12- i 16-bitowych"
// (dwunasto- i szesnastobitowych).
bool tagCompoundPrefix(Scan& s, std::size_t at, std::size_t runEnd, Token& token) {
    const Text& t = s.t;
    const std::uint64_t number = valueOf(t.slice(at, runEnd));
    if (number == 0 || number > 1000 || runEnd - at > 4 || t[at] == '0') return false;
    bool prefix = false;
    if (t[runEnd] == '-' && isSpace(t[runEnd + 1])) {
        // "12- i 16-bitowych": the first compound's end left to the second's.
        for (std::string_view joining :
             {std::string_view(" i "), std::string_view(" lub "), std::string_view(" albo "),
              std::string_view(" oraz "), std::string_view(" czy ")}) {
            if (!t.holdsAt(runEnd + 1, joining)) continue;
            const std::size_t next = runEnd + 1 + joining.size();
            const std::size_t nextEnd = t.digitsEnd(next);
            prefix =
                nextEnd > next && t[nextEnd] == '-' && isLetter(t[nextEnd + 1]) && !isCapital(t[nextEnd + 1]);
        }
    } else if (t[runEnd] == '/' && isDigit(t[runEnd + 1])) {
        const std::size_t next = t.digitsEnd(runEnd + 1);
        prefix = t[next] == '-' && isLetter(t[next + 1]) && !isCapital(t[next + 1]);
    } else if (isSpace(t[runEnd])) {
        static constexpr Word writtenApart[] = {"letni",    "letnia",   "letnią", "letnie",
                                                "letniego", "letniej",  "letnim", "letnich",
                                                "letnią",   "letniemu", "letnimi"};
        // The adjectives of a counted noun, in any form: "24 godzinnego", "8 bitowy", "3 piętrowy".
        static constexpr Word apartStems[] = {"godzinn",   "bitow",    "bajtow",    "procentow",  "dniow",
                                              "minutow",   "sekundow", "tygodniow", "miesięczn",  "osobow",
                                              "pokojow",   "piętrow",  "metrow",    "kilometrow", "tonow",
                                              "stronicow", "znakow",   "calow",     "krotn",      "wymiarow"};
        const std::string_view word = wordAfterSpace(t, runEnd, 16);
        for (const Word& w : writtenApart) prefix = prefix || word == w.view();
        for (const Word& stem : apartStems)
            prefix = prefix || (word.size() > stem.view().size() && word.starts_with(stem.view()));
    }
    if (!prefix) return false;
    token.value = CompoundToken{static_cast<unsigned>(number), {}};
    token.end = runEnd;
    return true;
}

}  // namespace

void tagDigits(Scan& s, std::size_t at, Token& token) {
    const Text& t = s.t;
    token = Token{};
    token.begin = at;
    const std::size_t runEnd = t.digitsEnd(at);
    // A number alone in brackets, a manual's section above all ("ls(1)"): nothing around it to read with
    // it, nothing that governs it.
    if (t.before(at) == '(' && t[runEnd] == ')' && runEnd - at <= 12) {
        CardinalToken alone;
        alone.number.whole = t.slice(at, runEnd);
        token.value = alone;
        token.end = runEnd;
        return;
    }
    // Digits in an e-mail address, a file name or a path: "jdm1@eds1.eds.com", "my_file-2.txt", "X11R6/".
    // (Looked for a short way only: an address's name is short, and a long run of such bytes is none.)
    std::size_t name = runEnd, dot = none, slash = none;
    while ((isAsciiNameByte(t[name]) || t[name] == '/') && name - runEnd < 64) {
        if (t[name] == '.' && dot == none) dot = name;
        if (t[name] == '/' && slash == none) slash = name;
        ++name;
    }
    if (t[name] == '@' && slash == none) {
        if (auto email = tagEmail(s, name)) {
            token = *email;
            return;
        }
    }
    if (slash != none) {
        if (auto path = tagPath(s, slash); path && path->begin <= at) {
            token = *path;
            return;
        }
    } else if (dot != none) {
        if (auto file = tagDottedName(s, dot); file && file->begin <= at) {
            token = *file;
            return;
        }
    }
    // "%.250s", "%-10s": a printf format's width, the letter after it no unit.
    const std::size_t sign = t.before(at) == '.' || t.before(at) == '-' ? at - 1 : at;
    if (sign > 0 && t[sign - 1] == '%') {
        CardinalToken width;
        width.number.whole = t.slice(at, runEnd);
        token.value = width;
        token.end = runEnd;
        return;
    }
    if (tagApostropheYear(s, at, runEnd, token) || tagCompoundPrefix(s, at, runEnd, token)) return;
    const bool plus = t.before(at) == '+' && (at < 2 || !isLetter(t[at - 2])) && !isDigit(t[at - 2]);
    if (tagPhone(t, at, runEnd, token, plus)) {
        if (plus) token.begin = at - 1;
        return;
    }
    if (tagTime(s, at, runEnd, token) || tagDate(s, at, runEnd, token)) return;
    if (tagDecade(s, at, runEnd, token) || tagOrdinalWithDot(s, at, runEnd, token)) return;
    const bool fractionFollows = (t[runEnd] == ',' || t[runEnd] == '.') && isDigit(t[runEnd + 1]);
    if (!fractionFollows) {
        // Not "inet4-only", a name's number.
        if (!isLetter(t.before(at)) && tagJoinedWord(s, runEnd, valueOf(t.slice(at, runEnd)), token)) return;
        if (tagRange(s, at, runEnd, token) || tagFraction(s, at, runEnd, token)) return;
        if (tagYear(s, at, runEnd, token) || tagDayOfMonth(s, at, runEnd, token)) return;
    }
    tagNumber(s, at, runEnd, token);
}

// Not the x of "0x1F".
std::optional<Token> timesAfter(const Text& t, std::size_t end, bool hexadecimal) {
    std::size_t at = end;
    const bool spaced = isSpace(t[at]);
    if (spaced) ++at;
    if (timesSigns.view().find(static_cast<char>(t[at])) == std::string_view::npos) return std::nullopt;
    if (t[at] == 'x' && hexadecimal && !spaced) return std::nullopt;
    const std::size_t next = at + 1 + (spaced ? 1 : 0);
    if (spaced && !isSpace(t[at + 1])) return std::nullopt;
    if (!isDigit(t[next])) return std::nullopt;
    Token times;
    times.begin = spaced ? end : at;
    times.end = next;
    times.value = SymbolToken{timesWord};
    return times;
}

}  // namespace mowa::normalize
