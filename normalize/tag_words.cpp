#include "normalize/nouns.h"
#include "normalize/scan.h"

// The classes found at letters and signs: Roman numerals, abbreviations and symbols.

namespace mowa::normalize {

namespace {

// ---- Roman numerals ----------------------------------------------------------------------------------

// Capitals that spell a Roman numeral but are read as letters: acronyms.
constexpr std::string_view romanAcronyms[] = {"CD",  "CC",  "DC",  "CM",  "MC",  "MM", "CV",
                                              "DI",  "LI",  "MI",  "CL",  "MD",  "CI", "DIV",
                                              "MIX", "CIV", "MIL", "DCC", "LCD", "XXX"};

// The highest Roman numeral read before a noun: a number, a class, a congress; higher ones before a noun
// are mostly words in capitals.
constexpr unsigned highestRomanBeforeNoun = 39;
// The highest read as a title's sequel: "Rocky IV", but hardly a number after a name.
constexpr unsigned highestSequel = 20;

constexpr Word centuryAbbreviation = "w.";

}  // namespace

// A Roman numeral at `at`, the start of a word: read where the words around it show it is an ordinal:
// a century ("XIX w.", "XX wieku"), a name before it ("Karol IV"), a noun before or after it ("tom
// II", "III piętro"), or a compound ("XX-wieczny").
std::optional<Token> tagRoman(Scan& s, std::size_t at) {
    const Text& t = s.t;
    if (isLetter(t.before(at)) || isDigit(t.before(at)) || at < s.lastEnd) return std::nullopt;
    std::size_t end = at;
    while (isRomanLetter(t[end])) ++end;
    if (isLetter(t[end]) || isDigit(t[end]) || t[end] == '/') return std::nullopt;  // "I/O"
    const std::string_view letters = t.slice(at, end);
    for (std::string_view acronym : romanAcronyms)
        if (letters == acronym) return std::nullopt;
    const unsigned value = romanValue(letters);
    if (value == 0) return std::nullopt;
    const bool single = letters.size() == 1;
    if (single && (letters == "L" || letters == "C" || letters == "D" || letters == "M")) return std::nullopt;

    Token token;
    token.begin = at;
    token.end = end;
    if (tagJoinedWord(s, end, value, token)) return token;

    OrdinalToken ordinal;
    ordinal.number = value;
    ordinal.context.governed = governedBefore(t, at, true);
    // A century: "XIX w." (its abbreviation declined with it), "XX wieku" (agreeing with the word).
    const std::size_t centuryAt = isSpace(t[end]) ? end + 1 : end;
    if (t.holdsAt(centuryAt, centuryAbbreviation) && !isLetter(t[centuryAt + 2])) {
        ordinal.noun = &nouns::wiek;
        // After a noun it names what the noun belongs to: "koniec XIX w.", "na początku XX w." (końca
        // dziewiętnastego wieku, dwudziestego wieku).
        if (!ordinal.context.governed.any()) {
            const Readings& owner = readingsBefore(t, at, s.lexicon);
            if (owner.noun && !owner.verb && !owner.adjective && !owner.properName)
                ordinal.context.governed = governed::gen;
        }
        token.end = centuryAt + 2;
        token.endsSentence = sentenceEndsAt(t, token.end);
        token.value = ordinal;
        return token;
    }
    const std::string_view after = wordAfterSpace(t, end, 8);
    for (Case c : {Case::nom, Case::gen, Case::dat, Case::inst, Case::loc}) {
        for (Number n : {Number::singular, Number::plural}) {
            if (after.empty() || !isWord(after, nouns::wiek(c, n))) continue;
            ordinal.context.following.cases[static_cast<int>(n)][static_cast<int>(Gender::m3)] |=
                CaseSet{c, c == Case::nom ? Case::acc : c}.bits();
        }
    }
    if (!ordinal.context.following.empty()) {
        token.value = ordinal;
        return token;
    }
    // A ruler or a pope: "Karol IV", "Jana Pawła II".
    const Readings before = readingsBefore(t, at, s.lexicon);
    if (before.properName) {
        ordinal.context.preceding = before;
        ordinal.agreesWithPreceding = true;
        token.value = ordinal;
        return token;
    }
    // A title's sequel after a name the dictionary does not know, or knows as no noun ("Diablo", an
    // adverb too), with no noun after it: "Argante II", "w Diablo III", said as a number.
    const std::string_view name = wordBefore(t, at >= 1 ? at - 1 : 0, 32);
    if (!single && s.lexicon.hasDictionary() && !name.empty() &&
        isCapital(static_cast<unsigned char>(name[0])) && isSpace(t.before(at)) &&
        (!before.known || (!before.noun && !before.verb && readingsAfter(t, end, s.lexicon).empty()))) {
        ordinal.title = true;
        token.value = ordinal;
        return token;
    }
    // "tom II powieści", "Część I książki": a part named by its number is numbered after it.
    if (const Readings part = numberedPartBefore(t, at); !part.empty()) {
        ordinal.context.preceding = part;
        ordinal.agreesWithPreceding = true;
        token.value = ordinal;
        return token;
    }
    // "II wojna", "III piętro"; not the conjunction "I" at the start of a sentence ("I dom stał"), but
    // "I wojna światowa", a noun and its adjective, "w I połowie", after a preposition, and "do końca I
    // połowy", after a noun.
    const Readings following = readingsAfter(t, end, s.lexicon);
    if ((letters != "I" || following.withAdjective || ordinal.context.governed.any() || before.noun) &&
        value <= highestRomanBeforeNoun && !following.empty() && isLetter(t[end + 1]) &&
        (!isCapital(t[end + 1]) || (!single && following.noun))) {  // "II Wojna Światowa"
        ordinal.context.following = following;
        token.value = ordinal;
        return token;
    }
    // "tom II", "część I"; a lone X after a noun is mostly a name ("serwer X"), and a lone I between words
    // in capitals a conjunction ("BŁĘDY I OGRANICZENIA").
    const bool headingConjunction = letters == "I" && isSpace(t[end]) && isCapital(t[end + 1]) &&
                                    !name.empty() && isCapital(static_cast<unsigned char>(name.back()));
    // A lone letter after a word that may be a verb is no part's number: "Mam I oraz V".
    if ((!single || letters != "X") && !headingConjunction && before.noun && !(single && before.verb)) {
        ordinal.context.preceding = before;
        ordinal.agreesWithPreceding = true;
        token.value = ordinal;
        return token;
    }
    return std::nullopt;
}

// ---- Abbreviations and symbols ---------------------------------------------------------------------

namespace {

bool isNounForm(std::string_view word, const NounForms& noun) {
    for (Case c : {Case::nom, Case::gen, Case::dat, Case::acc, Case::inst, Case::loc})
        for (Number n : {Number::singular, Number::plural})
            if (!word.empty() && isWord(word, noun(c, n))) return true;
    return false;
}

constexpr auto abbreviationRows =
    indexByFirstByte<12>(abbreviations, [](const Abbreviation& a) { return a.written.view(); });

// The most letters an abbreviation has before its first dot, or in all.
constexpr std::size_t longestAbbreviationWord = [] {
    std::size_t longest = 0;
    for (const Abbreviation& a : abbreviations) {
        const std::string_view written = a.written;
        std::size_t letters = 0;
        while (letters < written.size() && isLetter(static_cast<unsigned char>(written[letters]))) ++letters;
        longest = letters > longest ? letters : longest;
    }
    return longest;
}();

// The abbreviation whose word starts at `at`. A whole word only: no letter before it, and no dot that
// ends a word or a number either ("www.ok.pl", "onet.pl." hold no abbreviation); a dotless one has no
// letter after it.
std::optional<Token> tagAbbreviation(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const unsigned char before = t.before(at);
    if (isLetter(before) || isDigit(before)) return std::nullopt;  // "12pt." is no "pt."
    if (before == '.' && at >= 2 && (isLetter(t[at - 2]) || isDigit(t[at - 2]))) return std::nullopt;
    if (before == '-' && at >= 2 && t[at - 2] == '.') return std::nullopt;  // "pon.-pt."
    const unsigned char first = lowerCase(t[at]);
    for (std::size_t k = 0; k < abbreviationRows.count[first]; ++k) {
        const Abbreviation& a = abbreviations[abbreviationRows.rows[first][k]];
        const std::string_view written = a.written;
        // Most rows differ from the text in their second byte: passed over without the whole comparison.
        if (written.size() > 1 && t[at + 1] != static_cast<unsigned char>(written[1])) continue;
        if (!t.holdsAt(at + 1, written.substr(1))) continue;
        const std::size_t end = at + written.size();
        // One without a dot is a whole word, not the first part of a dotted or hyphened one.
        if (written.back() != '.' && (isLetter(t[end]) || t[end] == '.' || t[end] == '-')) continue;
        const bool numberAfter = isSpace(t[end]) && isDigit(t[end + 1]);
        if (a.before == ReadBefore::number && (!numberAfter || isCapital(t[at])))
            continue;  // "S." is an initial
        if (a.before == ReadBefore::name && !numberAfter && !(isSpace(t[end]) && isCapital(t[end + 1])))
            continue;
        if (a.before == ReadBefore::amount) {
            // What follows may stand on the next line: "trwa już ok.\n\t 4 godzin".
            std::size_t next = end;
            while (isBlank(t[next])) ++next;
            if (next == end || !(isDigit(t[next]) || (isLetter(t[next]) && !isCapital(t[next])))) continue;
        }
        if (a.before == ReadBefore::person || a.before == ReadBefore::quality) {
            // Looked up in the dictionary: a small letter of its own, and a word after it that is one.
            if (isCapital(t[at]) || !isSpace(t[end]) || !isLetter(t[end + 1])) continue;
            const Readings& next = s.lexicon.readingsOf(wordAfterSpace(t, end));
            const bool person = next.noun && (!next.casesOf(Number::singular, Gender::m1).empty() ||
                                              !next.casesOf(Number::singular, Gender::f).empty());
            const bool quality = next.adjective || next.adverb;
            if (!(a.before == ReadBefore::person ? person : quality)) continue;
        }
        Token token;
        token.begin = at;
        token.end = end;
        AbbreviationToken abbreviation{&a, {}};
        if (a.noun || a.adjective) {
            abbreviation.context.governed = governedBefore(t, at, false);
            abbreviation.context.following = readingsAfter(t, end, s.lexicon);
            // "br." and "ub." agree only with a month or a year ("8 br. miesiąca", "ub. roku"); otherwise
            // they are "bieżącego roku", "ubiegłego roku".
            const std::string_view next = wordAfterSpace(t, end, 12);
            if (a.adjective && !a.words.view().empty() && !isNounForm(next, nouns::miesiac) &&
                !isNounForm(next, nouns::rok))
                abbreviation.context.following = {};
        }
        token.value = abbreviation;
        // Its dot ends the sentence too where one of these ends it, and always at the end of the text
        // (a text read must end in a mark).
        token.endsSentence =
            written.back() == '.' && (a.mayEndSentence ? sentenceEndsAt(t, end) : textEndsAt(t, end));
        return token;
    }
    return std::nullopt;
}

}  // namespace

// The abbreviation that ends at `at`, at its dot or at the last letter of one without a dot: its word
// is found by going back over at most as many letters as an abbreviation has, to no earlier than the end
// of the last token.
std::optional<Token> tagAbbreviationEndingAt(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const std::size_t wordEnd = t[at] == '.' ? at : at + 1;
    if (wordEnd != at && isLetter(t[wordEnd])) return std::nullopt;  // a g or r inside a word
    std::size_t start = wordEnd;
    while (start > s.lastEnd && isLetter(t[start - 1])) {
        if (wordEnd - --start > longestAbbreviationWord) return std::nullopt;
    }
    if (start == wordEnd) return std::nullopt;
    // "m.in.": the word may be the second of a dotted pair.
    if (start >= 2 && t[start - 1] == '.' && isLetter(t[start - 2]) && start - 2 >= s.lastEnd) {
        std::size_t pairStart = start - 1;
        while (pairStart > s.lastEnd && isLetter(t[pairStart - 1])) --pairStart;
        if (auto token = tagAbbreviation(s, pairStart); token && token->end == wordEnd + 1) return token;
    }
    return tagAbbreviation(s, start);
}

// A symbol with white space, or the text's start or end, on both sides; a '+' after a name ("C++").
std::optional<Token> tagSymbol(Scan& s, std::size_t at) {
    const Text& t = s.t;
    const unsigned char c = t[at];
    // Alone: white space or the text's start before it, and white space, the text's end or a mark that
    // ends a sentence or a clause after it ("przycisku +.").
    const unsigned char after = t[at + 1];
    const bool alone = (at == 0 || isBlank(t[at - 1]) || t[at - 1] == '(') &&
                       (at + 1 >= t.size() || isBlank(after) ||
                        std::string_view(".,;:!?)").find(static_cast<char>(after)) != std::string_view::npos);
    // One or two after a name, no more: "+++ Koniec +++" names nothing.
    std::size_t run = at, runEnd = at + 1;
    while (run > 0 && t[run - 1] == '+') --run;
    while (t[runEnd] == '+') ++runEnd;
    // "C#", "F#": the name of a language, one capital before it.
    if (c == '#') {
        if (at == 0 || !isCapital(t[at - 1]) || at - 1 < s.lastEnd || (at >= 2 && isLetter(t[at - 2])) ||
            isLetter(t[at + 1]) || isDigit(t[at + 1]))
            return std::nullopt;
    } else if (c == '+' && t.holdsAt(at, plusMinusWritten) && (at == 0 || isBlank(t[at - 1])) &&
               !isLetter(t[at + 3]) && !isDigit(t[at + 3])) {
        Token token;
        token.begin = at;
        token.end = at + plusMinusWritten.view().size();
        token.value = SymbolToken{plusMinusWords};
        return token;
    }
    const bool inName = c == '+' && run > 0 && isLetter(t[run - 1]) && (at > run || run - 1 >= s.lastEnd) &&
                        runEnd - run <= 2 && !isLetter(t[runEnd]) && !isDigit(t[runEnd]);
    // After a number, before no letter or digit: "znaki (160+)".
    const bool afterNumber = c == '+' && runEnd - run == 1 && at > 0 && isDigit(t[at - 1]) &&
                             !isLetter(t[at + 1]) && !isDigit(t[at + 1]);
    if (!alone && !inName && !afterNumber && c != '#') return std::nullopt;
    for (const Symbol& symbol : symbols) {
        if (symbol.written.view() != t.slice(at, at + 1)) continue;
        Token token;
        token.begin = at;
        token.end = at + 1;
        token.value = SymbolToken{symbol.words};
        return token;
    }
    return std::nullopt;
}

}  // namespace mowa::normalize
