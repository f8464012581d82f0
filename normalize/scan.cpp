#include "normalize/scan.h"

#include "normalize/abbreviations.h"
#include "normalize/calendar_words.h"
#include "normalize/governors.h"
#include "normalize/nouns.h"

namespace mowa::normalize {

// ---- Words around a token ----------------------------------------------------------------------------

// The whole word that starts at `at`, if it is at most `longest` letters long.
std::string_view wordAt(const Text& t, std::size_t at, std::size_t longest) {
    std::size_t end = at;
    while (isLetter(t[end])) {
        if (++end - at > longest) return {};
    }
    return t.slice(at, end);
}

// The whole word that ends just before `end`, if it is at most `longest` letters long.
std::string_view wordBefore(const Text& t, std::size_t end, std::size_t longest) {
    std::size_t start = end;
    while (start > 0 && isLetter(t[start - 1])) {
        if (end - --start > longest) return {};
    }
    if (start > 0 && isDigit(t[start - 1])) return {};  // part of "MP3a"
    return t.slice(start, end);
}

// The word before `at` past one space, with its dot if it has one ("ok."); empty where there is none.
std::string_view wordBeforeSpace(const Text& t, std::size_t at, std::size_t longest) {
    if (at < 2 || !isSpace(t[at - 1])) return {};
    std::size_t end = at - 1;
    if (t[end - 1] == '.') {
        const std::string_view word = wordBefore(t, end - 1, longest);
        return word.empty() ? word : t.slice(end - 1 - word.size(), end);
    }
    return wordBefore(t, end, longest);
}

// The word after `end` past one space; empty where there is none.
std::string_view wordAfterSpace(const Text& t, std::size_t end, std::size_t longest) {
    if (!isSpace(t[end])) return {};
    const std::string_view word = wordAt(t, end + 1, longest);
    return word;
}

namespace {

constexpr std::size_t longestGovernor = [] {
    std::size_t longest = 0;
    for (const Governor& g : governors)
        longest = g.word.view().size() > longest ? g.word.view().size() : longest;
    for (const Word& p : particles) longest = p.view().size() > longest ? p.view().size() : longest;
    return longest;
}();

// The rows of the governors and of the particles by their first letter.
constexpr auto governorRows =
    indexByFirstByte<24>(governors, [](const Governor& g) { return g.word.view(); });
constexpr auto particleRows = indexByFirstByte<8>(particles, [](const Word& w) { return w.view(); });

const Governor* governorOf(std::string_view word) {
    const unsigned char first = lowerCase(static_cast<unsigned char>(word[0]));
    for (std::size_t k = 0; k < governorRows.count[first]; ++k)
        if (isWord(word, governors[governorRows.rows[first][k]].word))
            return &governors[governorRows.rows[first][k]];
    return nullptr;
}

bool isParticle(std::string_view word) {
    const unsigned char first = lowerCase(static_cast<unsigned char>(word[0]));
    for (std::size_t k = 0; k < particleRows.count[first]; ++k)
        if (isWord(word, particles[particleRows.rows[first][k]])) return true;
    return false;
}

}  // namespace

// What the word before `at` governs: a preposition such as "do" or "z", or "ok.".
Government governedBefore(const Text& t, std::size_t at, bool beforeNumber) {
    std::string_view word = wordBeforeSpace(t, at, longestGovernor + 1);
    if (word.empty()) return {};
    // A particle between ("do maksymalnie 75"), or a person's age ("do lat 65"): the word before it.
    if (beforeNumber && (isParticle(word) || isWord(word, nouns::rok(Case::gen, Number::plural)))) {
        at -= 1 + word.size();
        word = wordBeforeSpace(t, at, longestGovernor);
        if (word.empty()) return {};
    }
    const Governor* g = governorOf(word);
    return g && (!beforeNumber || !g->nounsOnly) ? g->government : Government{};
}

// The readings of the noun after `end` past one space, or of an adjective and the noun after it.
Readings readingsAfter(const Text& t, std::size_t end, Lexicon& lexicon) {
    if (!lexicon.hasDictionary()) return {};
    const std::string_view word = wordAfterSpace(t, end);
    // Words of one or two letters ("i", "w", "do", "to") count nothing.
    if (word.size() < 3 || isLetter(t[end + 1 + word.size()]) || isDigit(t[end + 1 + word.size()])) return {};
    // An abbreviation is no noun the number counts: "art. 5 ust. 2" (not usta, the mouth).
    if (t[end + 1 + word.size()] == '.') {
        const std::string_view withDot = t.slice(end + 1, end + 2 + word.size());
        for (const Abbreviation& a : abbreviations)
            if (isWord(withDot, a.written)) return {};
    }
    const Readings readings = lexicon.readingsOf(word);
    if (!readings.noun && !readings.adjective) return readings;
    const std::size_t wordEnd = end + 1 + word.size();
    const std::string_view next = wordAfterSpace(t, wordEnd);
    // An adjective with no noun after it that is a verb's form too counts nothing: "ASCII 2 różni się".
    const bool countsNothing = !readings.noun && readings.verb;
    if (next.size() < 3 || isLetter(t[wordEnd + 1 + next.size()]))
        return countsNothing ? Readings{} : readings;
    const Readings& after = lexicon.readingsOf(next);
    if (countsNothing && !after.noun) return {};
    // An adjective and its noun ("5 nowych plików"), or a noun and its adjective ("II wojny światowej"):
    // the forms both allow, where they agree.
    if (!readings.noun) return after.noun ? Readings::together(readings, after) : readings;
    if (after.adjective && !after.noun) {
        Readings both = Readings::together(after, readings);
        both.withAdjective = true;
        if (!both.empty()) return both;
    }
    return readings;
}

// The readings of the word before `at` past one space.
Readings readingsBefore(const Text& t, std::size_t at, Lexicon& lexicon) {
    if (!lexicon.hasDictionary() || at < 2 || !isSpace(t[at - 1])) return {};
    const std::string_view word = wordBefore(t, at - 1, 32);
    return word.empty() ? Readings{} : lexicon.readingsOf(word);
}

namespace {

constexpr std::size_t longestMonthName = [] {
    std::size_t longest = 0;
    for (std::string_view name : monthGenitives) longest = name.size() > longest ? name.size() : longest;
    for (std::string_view name : monthNominatives) longest = name.size() > longest ? name.size() : longest;
    return longest;
}();

}  // namespace

int monthOf(std::string_view word, bool* nominative) {
    // Most words are no month: only a few letters start one.
    if (word.size() < 3 || word.size() > longestMonthName ||
        std::string_view("slmkcwpgSLMKCWPG").find(word[0]) == std::string_view::npos)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (isWord(word, monthGenitives[m])) {
            if (nominative) *nominative = false;
            return m + 1;
        }
    }
    if (nominative == nullptr) return 0;
    for (int m = 0; m < 12; ++m) {
        if (isWord(word, monthNominatives[m])) {
            *nominative = true;
            return m + 1;
        }
    }
    return 0;
}

bool monthNameAfter(const Text& t, std::size_t end, bool* nominative) {
    return monthOf(wordAfterSpace(t, end, longestMonthName), nominative) != 0;
}

bool monthNameBefore(const Text& t, std::size_t at) {
    bool nominative = false;
    if (at < 2 || !isSpace(t[at - 1])) return false;
    const std::string_view word = wordBefore(t, at - 1, longestMonthName);
    if (monthOf(word, &nominative) != 0) return true;
    for (const Word& locative : monthLocatives)
        if (!word.empty() && isWord(word, locative)) return true;
    return false;
}

// The dot before `end` closes a sentence as well: past spaces and line ends comes a capital, or nothing.
bool sentenceEndsAt(const Text& t, std::size_t end) {
    while (end < t.size() && isBlank(t[end])) ++end;
    return end == t.size() || isCapital(t[end]);
}

bool textEndsAt(const Text& t, std::size_t end) {
    while (end < t.size() && isBlank(t[end])) ++end;
    return end == t.size();
}

namespace {

// One decimal digit of a Roman numeral at `at`, spelt with the letters for one, five and ten of its
// order: I, V and X for the units, X, L and C for the tens, C, D and M for the hundreds.
unsigned romanDigit(std::string_view letters, std::size_t& at, char one, char five, char ten) {
    const auto is = [&](std::size_t i, char c) { return i < letters.size() && letters[i] == c; };
    if (is(at, one) && (is(at + 1, ten) || is(at + 1, five))) {
        const unsigned value = is(at + 1, ten) ? 9 : 4;
        at += 2;
        return value;
    }
    unsigned value = 0;
    if (is(at, five)) {
        value = 5;
        ++at;
    }
    for (int k = 0; k < 3 && is(at, one); ++k, ++at) ++value;
    return value;
}

}  // namespace

unsigned romanValue(std::string_view letters) {
    std::size_t at = 0;
    unsigned value = 0;
    for (int k = 0; k < 3 && at < letters.size() && letters[at] == 'M'; ++k, ++at) value += 1000;
    value += 100 * romanDigit(letters, at, 'C', 'D', 'M');
    value += 10 * romanDigit(letters, at, 'X', 'L', 'C');
    value += romanDigit(letters, at, 'I', 'V', 'X');
    return at == letters.size() ? value : 0;
}

bool isRomanLetter(unsigned char c) {
    return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M';
}

// ---- Time words ----------------------------------------------------------------------------------------

namespace {

struct HourWord {
    Word word;
    CaseSet cases;  // empty: the case of "godz." comes from the word before it
};

// clang-format off
constexpr HourWord hourWords[] = {
    {"godz.",    {}},
    {"godzina",  {Case::nom}},
    {"godziny",  {Case::gen}},
    {"godzinie", {Case::loc, Case::dat}},
    {"godzinę",  {Case::acc}},
    {"godziną",  {Case::inst}},
};
// clang-format on

}  // namespace

// The case of an hour after "godz." or a form of "godzina" before `at` ("o godz. 12": o godzinie
// dwunastej); none where there is no such word.
std::optional<Case> hourWordCase(const Text& t, std::size_t at) {
    const std::string_view word = wordBeforeSpace(t, at, 8);
    if (word.empty() || (word[0] != 'g' && word[0] != 'G'))
        return std::nullopt;  // every hour word's first letter
    for (const HourWord& h : hourWords) {
        if (!isWord(word, h.word)) continue;
        if (!h.cases.empty()) {
            for (Case c : {Case::nom, Case::gen, Case::loc, Case::acc, Case::inst})
                if (h.cases.has(c)) return c;
        }
        return pointInTimeCase(governedBefore(t, at - 1 - word.size(), false), Case::nom);
    }
    return std::nullopt;
}

namespace {

// The forms of "rok" (or "r.") after a year, with the cases each may be in.
struct YearWord {
    Word word;
    CaseSet cases;
};

// clang-format off
constexpr YearWord yearWords[] = {
    {"roku",   {Case::gen, Case::loc}},
    {"rokiem", {Case::inst}},
    {"rok",    {Case::nom, Case::acc}},
    {"rokowi", {Case::dat}},
};
// clang-format on

}  // namespace

// The case of a year before or after one of the words of yearWords: the word's own, the one the
// preposition before it wants among them.
std::optional<Case> yearWordCase(std::string_view word, const Government& governed) {
    for (const YearWord& y : yearWords) {
        if (!isWord(word, y.word)) continue;
        const CaseSet both = governed.cases & y.cases;
        if (both.has(governed.when)) return governed.when;
        for (Case c : {Case::loc, Case::gen, Case::inst, Case::acc, Case::dat})
            if (both.has(c)) return c;
        for (Case c : {Case::gen, Case::nom, Case::inst, Case::loc, Case::acc, Case::dat})
            if (y.cases.has(c)) return c;
    }
    return std::nullopt;
}

namespace {

// The words that join two numbers in one phrase.
constexpr std::string_view joiningWords[] = {" i ", " a ", " lub ", " albo ", " oraz ", " czy ", ", "};

}  // namespace

// What governs a number at `begin`: the preposition before it, or the one before the number it is
// joined to.
namespace {

// "nie może przekroczyć 60 znaków": the object of a verb with "nie" before it is in the genitive. The
// verb and a verb before it ("może"), no form of "być", stand between "nie" and the number.
bool negatedVerbBefore(Scan& s, std::size_t begin) {
    static constexpr Word negation = "nie";
    // The words are looked up only where "nie" is among them: most numbers have none before them.
    // A particle between is passed over: "nie obsługuje nawet 256 kolorów", dwustu pięćdziesięciu sześciu.
    std::string_view words[3];
    int count = 0;
    int seen = 0;
    for (std::size_t at = begin;; ++seen) {
        if (seen == 3) return false;
        const std::string_view word = wordBeforeSpace(s.t, at, 24);
        if (word.empty() || word.back() == '.') return false;
        if (isWord(word, negation)) break;
        if (!isParticle(word)) words[count++] = word;
        at -= 1 + word.size();
    }
    if (count == 0) return false;
    for (int k = 0; k < count; ++k) {
        const Readings& readings = s.lexicon.readingsOf(words[k]);
        if (!readings.verb || readings.formOfBe) return false;
    }
    return true;
}

// "o sprzedanie mi 30 dkg kiełbasy": the object of a verbal noun is in the genitive. A pronoun of one
// syllable may stand between them.
bool gerundBefore(Scan& s, std::size_t begin) {
    static constexpr Word pronouns[] = {"mi", "ci", "mu", "jej", "nam", "wam", "im", "się", "sobie"};
    std::string_view word = wordBeforeSpace(s.t, begin, 24);
    for (const Word& pronoun : pronouns) {
        if (word.empty() || !isWord(word, pronoun)) continue;
        begin -= 1 + word.size();
        word = wordBeforeSpace(s.t, begin, 24);
        break;
    }
    if (word.empty() || word.back() == '.') return false;
    return s.lexicon.readingsOf(word).gerund;
}

Government numberGovernedBeforeOnce(Scan& s, std::size_t begin) {
    const Government governed = governedBefore(s.t, begin, true);
    if (governed.any()) return governed;
    if (s.numberEnd != none && begin > s.numberEnd) {
        const std::string_view between = s.t.slice(s.numberEnd, begin);
        for (std::string_view joining : joiningWords)
            if (between == joining) return s.numberGovernment;
    }
    // An adjective between ("w ciągu ostatnich 20 lat", dla pierwszych 10 osób): the preposition before
    // it; not a noun that governs only an amount ("wartość domyślna 0" is a value named).
    if (const std::string_view word = wordBeforeSpace(s.t, begin, 24); !word.empty() && word.back() != '.') {
        const Readings& readings = s.lexicon.readingsOf(word);
        const std::string_view before = wordBeforeSpace(s.t, begin - 1 - word.size(), longestGovernor);
        const Governor* g = before.empty() ? nullptr : governorOf(before);
        if (readings.adjective && !readings.verb && g && !g->amountsOnly && !g->nounsOnly) return g->government;
    }
    if (negatedVerbBefore(s, begin) || gerundBefore(s, begin)) return governed::gen;
    return governed;
}

}  // namespace

// The noun after "z" that a number before it is a part of ("1 z 6 pytań"), in every case of each of its
// genders; none where there is no such noun.
Readings partitiveAfter(Scan& s, std::size_t end) {
    const Text& t = s.t;
    if (!s.lexicon.hasDictionary() || !isSpace(t[end]) || lowerCase(t[end + 1]) != 'z') return {};
    std::size_t at = end + 2;
    if (lowerCase(t[at]) == 'e') ++at;
    if (!isSpace(t[at])) return {};
    ++at;
    const auto part = [](const Readings& noun) {
        Readings counted;
        for (int g = 0; g < genderCount; ++g) {
            if (!noun.casesOf(Number::plural, static_cast<Gender>(g)).has(Case::gen)) continue;
            for (auto& byNumber : counted.cases)
                byNumber[g] = CaseSet{Case::nom, Case::gen, Case::dat, Case::acc, Case::inst, Case::loc}.bits();
        }
        counted.known = counted.noun = !counted.empty();
        return counted;
    };
    // An adjective that may be a noun too ("ostatnich") is passed over where a noun follows it.
    Readings adjective;
    for (int step = 0; step < 3; ++step) {
        if (isDigit(t[at])) {
            at = t.digitsEnd(at);
        } else {
            const std::string_view word = wordAt(t, at, 32);
            if (word.empty()) break;
            const Readings& readings = s.lexicon.readingsOf(word);
            if (readings.noun && !readings.adjective) return part(readings);
            if (!readings.adjective) break;
            adjective = readings;
            at += word.size();
        }
        if (!isSpace(t[at])) break;
        ++at;
    }
    return adjective.noun ? part(adjective) : Readings{};
}

namespace {

// A form of "wersja" before `at`, past one space.
bool versionNamedBefore(const Text& t, std::size_t at) {
    static constexpr Word forms[] = {"wersja", "wersji", "wersję", "wersją"};
    // Most words before a number end in no letter of these forms.
    if (at < 7 || !isSpace(t[at - 1])) return false;
    const unsigned char last = t[at - 2];
    if (last != 'a' && last != 'i' && last != 0xEA /* ę */ && last != 0xB9 /* ą */) return false;
    const std::string_view word = wordBeforeSpace(t, at, 8);
    for (const Word& w : forms)
        if (isWord(word, w)) return true;
    return false;
}

}  // namespace

Government numberGovernedBefore(Scan& s, std::size_t begin) {
    if (s.governedAt == begin) return s.governed;
    s.governedAt = begin;
    s.governed = numberGovernedBeforeOnce(s, begin);
    return s.governed;
}

Context contextOf(Scan& s, std::size_t begin, std::size_t end) {
    Context context;
    // A number that is part of a name is said as it is: "SCSI-1", "MP3", "POSIX.1"; so is the first of
    // two joined by a dash that are no span ("1400-1600", years; "5-3").
    const unsigned char before = s.t.before(begin);
    if (isLetter(before) || ((before == '-' || before == '.') && begin >= 2 && isLetter(s.t[begin - 2])) ||
        (before == '-' && begin >= 2 && isDigit(s.t[begin - 2])) ||
        (isDash(s.t, end) && isDigit(s.t[end + 1])))
        return context;
    context.governed = numberGovernedBefore(s, begin);
    context.following = readingsAfter(s.t, end, s.lexicon);
    // A common noun with a capital after a number starts a sentence or a heading's text: "PRZYPADEK 2
    // Więzień skazany..."; it counts nothing.
    if (isSpace(s.t[end]) && isCapital(s.t[end + 1]) && !context.following.properName) context.following = {};
    // Nor does an adjective alone that cannot be in the nominative: "a 254 najszybszym" says how, not
    // what.
    if (!context.following.noun && context.following.adjective) {
        bool nominative = false;
        for (const auto& byGender : context.following.adjectiveCases)
            for (std::uint8_t cases : byGender)
                nominative = nominative || CaseSet::fromBits(cases).has(Case::nom);
        if (!nominative) context.following = {};
    }
    // "na 1 z ostatnich 6 pytań" (na jedno z...): a part of a whole takes the gender of the noun counted
    // after "z", an adjective or a number between.
    if (context.following.empty()) context.following = partitiveAfter(s, end);
    // Nor does an acronym: "Perl 5 POD".
    if (isSpace(s.t[end]) && isCapital(s.t[end + 1]) && isCapital(s.t[end + 2])) context.following = {};
    // A version's number names it: "wersja 2 kwot" is wersja dwa (of the quotas), not two quotas.
    if (!context.following.empty() && versionNamedBefore(s.t, begin)) return {};
    // "wartość 5", "wartość 13 zmiennej": a value named, where nothing counted (no noun in the plural, no
    // unit) follows.
    bool counted = false;
    for (std::uint8_t cases : context.following.cases[static_cast<int>(Number::plural)])
        counted = counted || cases != 0;
    if (!counted && isDigit(s.t.before(end))) {
        const std::string_view word = wordBeforeSpace(s.t, begin, longestGovernor + 1);
        if (const Governor* g = word.empty() ? nullptr : governorOf(word); g && g->amountsOnly)
            context.governed = {};
    }
    return context;
}

namespace {

constexpr auto unitRows = indexByFirstByte<16>(units, [](const Unit& unit) { return unit.sign.view(); });

const Abbreviation* abbreviationWritten(std::string_view written) {
    for (const Abbreviation& a : abbreviations)
        if (a.written.view() == written) return &a;
    return nullptr;
}

}  // namespace

// The unit at `at`, directly or after one space, with no letter after it; its end goes to `end`.
const Unit* unitAt(const Text& t, std::size_t at, std::size_t& end) {
    for (std::size_t from : {at, at + 1}) {
        if (from != at && !isSpace(t[at])) break;
        const unsigned char first = t[from];
        for (std::size_t k = 0; k < unitRows.count[first]; ++k) {
            const Unit& unit = units[unitRows.rows[first][k]];
            const std::string_view sign = unit.sign;
            // Most rows differ from the text in their second byte: passed over without the whole comparison.
            if (sign.size() > 1 && t[from + 1] != static_cast<unsigned char>(sign[1])) continue;
            if (!t.holdsAt(from, sign) || isLetter(t[from + sign.size()])) continue;
            // "5 m. 3" in an address is "mieszkanie trzy": the abbreviation read before a number wins.
            const std::size_t signEnd = from + sign.size();
            if (t[signEnd] == '.' && isSpace(t[signEnd + 1]) && isDigit(t[signEnd + 2])) {
                char dotted[8] = {};
                if (sign.size() < sizeof dotted - 1) {
                    sign.copy(dotted, sign.size());
                    dotted[sign.size()] = '.';
                    const Abbreviation* a = abbreviationWritten(std::string_view(dotted, sign.size() + 1));
                    if (a && a->before == ReadBefore::number) continue;
                }
            }
            end = signEnd;
            return &unit;
        }
    }
    return nullptr;
}

// A '-' before a number is a minus at the start of the text or after white space, '(', '[', '=' or a
// quote ("„-0”", "x=-1").
bool minusBefore(const Text& t, std::size_t at) {
    if (at < 1 || t[at - 1] != '-') return false;
    if (at == 1) return true;
    const unsigned char before = t[at - 2];
    return isBlank(before) || before == '(' || before == '[' || before == '=' || before == '"' ||
           before == '\'' || before == 0x84 /* „ */ || before == 0x93 /* “ */;
}

bool isDash(const Text& t, std::size_t at) {
    return t[at] == '-' || t[at] == 0x96;  // '-' and the en dash
}

Readings numberedPartBefore(const Text& t, std::size_t at) {
    static constexpr std::string_view joining[] = {"i", "lub", "oraz", "albo", "a", "do"};
    std::string_view word = wordBeforeSpace(t, at, 12);
    std::size_t wordAt = at - 1 - word.size();
    for (std::string_view join : joining) {
        if (word != join || wordAt < 3 || !isSpace(t[wordAt - 1]) || t[wordAt - 2] != '.' ||
            !isDigit(t[wordAt - 3]))
            continue;
        std::size_t first = wordAt - 3;
        while (first > 0 && isDigit(t[first - 1])) --first;
        word = wordBeforeSpace(t, first, 12);
        break;
    }
    Readings part;
    if (word.empty() || word.back() == '.') return part;
    for (const NounForms* noun : nouns::numberedParts)
        for (Case c : {Case::nom, Case::gen, Case::dat, Case::acc, Case::inst, Case::loc})
            for (Number n : {Number::singular, Number::plural})
                if (isWord(word, (*noun)(c, n)))
                    part.cases[static_cast<int>(Number::singular)][static_cast<int>(noun->gender)] |=
                        CaseSet{c}.bits();
    part.noun = part.known = !part.empty();
    return part;
}

}  // namespace mowa::normalize
