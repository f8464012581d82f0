// Text normalisation: for each rule a table of texts and what is read for them, the places where the
// rule must not fire among them, read with the real dictionary; then the tagger, the choice of a form,
// the declension tables and the scan's fast form, each on its own.

#include "normalize/normalize.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "normalize/agreement.h"
#include "normalize/declension.h"
#include "normalize/lexicon.h"
#include "normalize/output_buffer.h"
#include "normalize/tagger.h"
#include "normalize/verbalizers.h"
#include "tests/test_dictionary.h"
#include "text/text_encoding.h"

namespace mowa {
namespace {

// The test sources are UTF-8; the normalisation reads and writes code page 1250.
std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));
}

// Code page 1250 back to UTF-8, so a failure shows words a reader can check.
std::string utf8(std::string_view text) {
    // iconv converts from code page 1250 to UTF-8. The descriptor is closed below whether or not
    // the conversion succeeded.
    iconv_t cd = ::iconv_open("UTF-8", "CP1250");
    // Each code page 1250 byte becomes at most three UTF-8 bytes, as the euro sign does. So three
    // times the input length is room enough for a single iconv call.
    std::string out(text.size() * 3, '\0');
    // iconv takes a non-const char** for its input. It only advances the pointer, so casting away
    // const does not change the string's bytes.
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    // iconv counts both lengths down as it consumes input and fills output. Afterwards outLeft is
    // the unused tail of the buffer.
    std::size_t inLeft = text.size(), outLeft = out.size();
    // iconv returns (size_t)-1 on an error, such as a byte it cannot map. Any other value means
    // the whole input was converted.
    const bool converted = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    // On failure the raw bytes are returned, so a failure message still prints the text.
    if (!converted) return std::string(text);
    // The used part is the buffer minus what is left. For "zł" the buffer holds 6 bytes; z takes 1
    // and ł takes 2, outLeft is 3, so the string shrinks to 3.
    out.resize(out.size() - outLeft);
    return out;
}

// Every reading and tagging helper below reaches the dictionary through here, so all of them use
// what testDictionary returns.
const Morphology& dictionary() {
    return testDictionary();
}

// Reads bytes already in code page 1250, unconverted, with the dictionary. The view is copied into
// a std::string so the result outlives the temporary that normalizeText returns.
std::string normalized(std::string_view text) {
    return std::string(normalizeText(text, &dictionary()).view());
}

// One row of a rule's table. The text and the expected reading are written in UTF-8 and converted
// before the comparison; note names the case in a failure message.
struct ReadCase {
    std::string text;  // UTF-8 here, code page 1250 for the normalisation
    std::string read;  // what the normalisation gives, in UTF-8 here
    const char* note;
};

// Reads every case and compares the results. A null morphology reads without the dictionary, as
// WithoutTheDictionaryNumbersStayAsWritten does; the default uses the real one.
void expectReadings(const std::vector<ReadCase>& cases, const Morphology* morphology = &dictionary()) {
    for (const ReadCase& c : cases) {
        // The text is converted to code page 1250 before reading. The result is copied out of the
        // temporary's view, so got stays valid for both uses on the next line.
        const std::string got(normalizeText(cp1250(c.text), morphology).view());
        // The expectation is converted too, so both sides compare as code page 1250 bytes. Only
        // the printed reading is turned back into UTF-8 for a reader.
        EXPECT_EQ(got, cp1250(c.read)) << c.note << "\n  text: " << c.text << "\n  read: " << utf8(got);
    }
}

// ---- The rules of the first reading, through normalizeText -------------------------------------------

TEST(Normalize, CardinalNumbers) {
    // A group of thousands ending in 2 to 4, except 12 to 14, takes the nominative plural; the
    // other groups take the genitive plural. Exactly one of a power drops jeden, so 1000 is tysiąc
    // while 101000 keeps its jeden. Twelve digits still read as one cardinal and thirteen digit by
    // digit, as does any run starting with 0.
    expectReadings({
        {"0", "zero", "the single 0"},
        {"7", "siedem", "a unit"},
        {"15", "piętnaście", "a teen"},
        {"21", "dwadzieścia jeden", "tens and units"},
        {"110", "sto dziesięć", "hundreds and a teen"},
        {"999", "dziewięćset dziewięćdziesiąt dziewięć", "the largest below a thousand"},
        {"1000", "tysiąc", "exactly one thousand: no jeden"},
        {"1001", "tysiąc jeden", "empty groups skipped"},
        {"2026", "dwa tysiące dwadzieścia sześć", "a group ending in 2: nominative plural"},
        {"5000", "pięć tysięcy", "a group of 5: genitive plural"},
        {"12000", "dwanaście tysięcy", "12 takes the genitive plural"},
        {"14000", "czternaście tysięcy", "and so does 14"},
        {"22000", "dwadzieścia dwa tysiące", "22 ends in 2 but not in 12"},
        {"101000", "sto jeden tysięcy", "a group ending in 1 but not exactly 1"},
        {"112000", "sto dwanaście tysięcy", "a group ending in 12"},
        {"1000000", "milion", "exactly one million"},
        {"1002000", "milion dwa tysiące", "the thousands between empty groups"},
        {"3000000", "trzy miliony", "millions, nominative plural"},
        {"25000000", "dwadzieścia pięć milionów", "millions, genitive plural"},
        {"1000000000", "miliard", "exactly one milliard"},
        {"999999999999",
         "dziewięćset dziewięćdziesiąt dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów "
         "dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć",
         "twelve digits: still a cardinal"},
        {"1234567890123", "jeden dwa trzy cztery pięć sześć siedem osiem dziewięć zero jeden dwa trzy",
         "thirteen digits: digit by digit"},
        {"007", "zero zero siedem", "a run starting with 0: digit by digit"},
        {"00", "zero zero", "two zeros"},
        {"Mam 25 lat.", "Mam dwadzieścia pięć lat.", "the bytes around stay"},
    });
}

// Groups of three digits after one space or one no-break space join the number before them. The
// first group has one to three digits and does not start with 0.
TEST(Normalize, GroupedThousands) {
    // The rows that split show the separator rule. Two spaces, a group of two or four digits, a
    // first group of four, or a letter glued after the last group (180 160K) each leave separate
    // cardinals.
    expectReadings({
        {"1 500 000", "milion pięćset tysięcy", "groups after single spaces"},
        {"1\u00A0500\u00A0000", "milion pięćset tysięcy", "and after no-break spaces"},
        {"12 345", "dwanaście tysięcy trzysta czterdzieści pięć", "a first group of two"},
        {"1 000 000 000 000", "jeden zero zero zero zero zero zero zero zero zero zero zero zero",
         "thirteen digits in groups: digit by digit"},
        {"1  500", "jeden  pięćset", "two spaces: two numbers"},
        {"1 50", "jeden pięćdziesiąt", "a group of two digits is no group"},
        {"1 5000", "jeden pięć tysięcy", "nor one of four"},
        {"1234 567", "tysiąc dwieście trzydzieści cztery pięćset sześćdziesiąt siedem",
         "a first group of four is no first group"},
        {"05 000", "zero pięć zero zero zero", "nor one starting with 0"},
        {"180 160K", "sto osiemdziesiąt sto sześćdziesiąt K", "must not fire: a letter after the group"},
    });
}

// A comma joins a whole part and a fraction into one decimal. A dot does so only where no date,
// version or release reading takes it first.
TEST(Normalize, Decimals) {
    // The fraction reads each leading zero, then the rest as a cardinal: 3,05 gives zero pięć and
    // 3,50 pięćdziesiąt. A decimal dot is said kropka, but przecinek before a quantity's noun or a
    // unit (5.25 cala, 1.10 zł). A version, a release or a name keeps kropka, and only one comma
    // belongs to a number.
    expectReadings({
        {"3,05", "trzy przecinek zero pięć", "each leading zero of the fraction, then the rest"},
        {"3,50", "trzy przecinek pięćdziesiąt", "the rest is a cardinal"},
        {"3,0", "trzy przecinek zero", "a fraction of zeros only"},
        {"0,5", "zero przecinek pięć", "a whole part of 0"},
        {"05", "zero pięć", "while 05 alone is read digit by digit"},
        {"2.5", "dwa kropka pięć", "a dot between digits that are no date"},
        {"Wersja 2.5.", "Wersja dwa kropka pięć.", "the dot after the number still ends the sentence"},
        {"1.2.3", "jeden kropka dwa kropka trzy", "each further part after a dot"},
        {"192.168.0.1", "sto dziewięćdziesiąt dwa kropka sto sześćdziesiąt osiem kropka zero kropka jeden",
         "an address"},
        {"1 500,25", "tysiąc pięćset przecinek dwadzieścia pięć", "a grouped whole part"},
        {"3, 5", "trzy, pięć", "a comma and a space: two numbers"},
        {"1,2,3", "jeden przecinek dwa,trzy", "only one comma belongs to a number"},
        {"3.", "trzy.", "a dot with no digit after it"},
        {"napędu 5.25 cala", "napędu pięć przecinek dwadzieścia pięć cala",
         "a quantity's decimal dot before its noun is read as a comma"},
        {"wersji 2.0 programu", "wersji dwa kropka zero programu", "but a version's stays a dot"},
        {"w Linuksie 2.2 typu", "w Linuksie dwa kropka dwa typu", "and so does a release after a name"},
        {"Waży 2.5 metra", "Waży dwa przecinek pięć metra", "must not fire: a word of the dictionary with a capital"},
        {"1.10 zł", "jeden przecinek dziesięć złotego", "and so does one before a unit"},
        {"wersji 2.x.", "wersji dwa kropka x.", "any release of a version"},
        {"serii 2.2.x", "serii dwa kropka dwa kropka x", "any release of a series of three parts"},
        {"plik 2.2.xml", "plik dwa kropka dwa kropka xml", "must not fire: x starts a word"},
        {"POSIX.1 i H.264", "POSIX kropka jeden i H kropka dwieście sześćdziesiąt cztery",
         "a dot joining a name and its number"},
    });
}

// A minus is read only where the dash touches the number directly and follows the start of the
// text, a space, a line end or a bracket.
TEST(Normalize, Minus) {
    // After od, the number keeps the preposition's genitive behind minus (minus pięciu). A dash
    // after a letter or a number, or one set apart by a space, stays as written. A + in the same
    // places is read plus.
    expectReadings({
        {"-5", "minus pięć", "at the start of the text"},
        {"od -5 do", "od minus pięciu do", "after a space, in the preposition's case"},
        {"a\n-5", "a\nminus pięć", "after a line end"},
        {"(-2,5)", "(minus dwa przecinek pięć)", "after a bracket, with a fraction"},
        {"-1 °C", "minus jeden stopień Celsjusza", "with a unit"},
        {"5-3", "pięć-trzy", "between numbers, the first the larger: no range and no minus"},
        {"a-5", "a-pięć", "after a letter"},
        {"- 5", "- pięć", "not directly before the number"},
        {"od -20 do +19", "od minus dwudziestu do plus dziewiętnastu", "a plus sign too"},
    });
}

// % belongs to the number when it touches it or follows exactly one space. It takes the case the
// context asks: w 100% gives the locative stu procentach, and do 10% gives the genitive.
TEST(Normalize, Percent) {
    // Two spaces cut the sign off, and the number is then read alone. proc. with its dot is read
    // as procent, and its dot does not end the sentence.
    expectReadings({
        {"25%", "dwadzieścia pięć procent", "directly after the number"},
        {"25 %", "dwadzieścia pięć procent", "after one space"},
        {"1%", "jeden procent", "procent in every form"},
        {"2,5%", "dwa przecinek pięć procent", "after a fraction too"},
        {"25  %", "dwadzieścia pięć  %", "two spaces: not the number's"},
        {"w 100%", "w stu procentach", "in the preposition's case"},
        {"do 10%", "do dziesięciu procent", "the genitive"},
        {"o 7 proc. więcej", "o siedem procent więcej", "proc."},
    });
}

// A colon makes a time only for an hour from 0 to 23 and minutes of exactly two digits up to 59.
// The hour is a feminine ordinal; hour 0 is simply zero.
TEST(Normalize, Times) {
    // Minutes 01 to 09 add zero before the digit, and :00 drops the minutes. Seconds follow only
    // up to 59, and then every part is said, so 12:00:05 keeps its zero zero. A failed part leaves
    // a colon between plain cardinals (15:75, 24:00, 7:055).
    expectReadings({
        {"7:05", "siódma zero pięć", "minutes 01 to 09: zero and the digit"},
        {"07:05", "siódma zero pięć", "a two-digit hour with its zero"},
        {"12:00", "dwunasta", "a full hour is the hour alone"},
        {"21:30", "dwudziesta pierwsza trzydzieści", "an hour of two ordinal words"},
        {"23:59", "dwudziesta trzecia pięćdziesiąt dziewięć", "the last minute of the day"},
        {"0:15", "zero piętnaście", "hour 0"},
        {"15:75", "piętnaście:siedemdziesiąt pięć", "minutes above 59: two numbers"},
        {"24:00", "dwadzieścia cztery:zero zero", "an hour above 23"},
        {"7:5", "siedem:pięć", "minutes of one digit"},
        {"7:055", "siedem:zero pięć pięć", "minutes of three digits"},
        {"123:45", "sto dwadzieścia trzy:czterdzieści pięć", "an hour of three digits"},
        {"01:16:45", "pierwsza szesnaście czterdzieści pięć", "seconds after the minutes"},
        {"12:00:05", "dwunasta zero zero zero pięć", "a full hour with seconds: every part said"},
        {"12:30:75", "dwunasta trzydzieści:siedemdziesiąt pięć", "must not fire: seconds above 59"},
    });
}

// A date is DD.MM.YYYY with a day up to 31 and a month up to 12, YYYY-MM-DD, a Roman month, or a
// day before a month's name. Its year has four digits and does not start with 0.
TEST(Normalize, Dates) {
    // The day and the year are genitive ordinals, and only the year's last words decline: 2026
    // becomes dwa tysiące dwudziestego szóstego. Before a month's name the day needs exactly one
    // space and the whole name, and it agrees with that name's case (22 marzec gives dwudziesty
    // drugi). A first day joined by do or i takes the same form.
    expectReadings({
        {"16.12.2026", "szesnastego grudnia dwa tysiące dwudziestego szóstego", "DD.MM.YYYY"},
        {"1.5.1999", "pierwszego maja tysiąc dziewięćset dziewięćdziesiątego dziewiątego", "D.M.YYYY"},
        {"01.05.2000", "pierwszego maja dwutysięcznego", "leading zeros"},
        {"31.1.1900", "trzydziestego pierwszego stycznia tysiąc dziewięćsetnego", "D and M of two lengths"},
        {"16.12.2026 r.", "szesnastego grudnia dwa tysiące dwudziestego szóstego roku.", "a date with r."},
        {"32.13.2020", "trzydzieści dwa kropka trzynaście kropka dwa tysiące dwadzieścia",
         "day and month out of range: numbers"},
        {"0.5.2026", "zero kropka pięć kropka dwa tysiące dwadzieścia sześć", "day 0"},
        {"16.12.26", "szesnaście kropka dwanaście kropka dwadzieścia sześć", "a two-digit year"},
        {"1.1.0999", "jeden kropka jeden kropka zero dziewięćset dziewięćdziesiąt dziewięć",
         "a year starting with 0"},
        {"15 maja", "piętnastego maja", "a day before a month's name"},
        {"1 Stycznia", "pierwszego Stycznia", "the name with a capital"},
        {"05 maja", "piątego maja", "a day with its zero"},
        {"1 stycznia 2026", "pierwszego stycznia dwa tysiące dwudziestego szóstego", "and the year after"},
        {"od maja 2026", "od maja dwa tysiące dwudziestego szóstego", "a year after a month's name"},
        {"32 maja", "trzydzieści dwa maja", "no day 32"},
        {"15 majowy", "piętnaście majowy", "a word that only begins like a name"},
        {"15  maja", "piętnaście  maja", "two spaces"},
        {"maja 202", "maja dwieście dwa", "a year has four digits"},
        {"22 marzec 2001", "dwudziesty drugi marzec dwa tysiące pierwszego",
         "a month named in the nominative"},
        {"od 7 do 15 maja", "od siódmego do piętnastego maja", "a first day before the second's month"},
        {"5 i 6 maja", "piątego i szóstego maja", "joined by i"},
        {"2019-05-12", "dwunastego maja dwa tysiące dziewiętnastego", "YYYY-MM-DD"},
        {"3.V.1791", "trzeciego maja tysiąc siedemset dziewięćdziesiątego pierwszego", "a Roman month"},
        {"Dnia 8 br. miesiąca", "Dnia ósmego bieżącego miesiąca", "a day of this month"},
    });
}

// A year before r. takes its case from the word before it: the genitive by default, the locative
// after w, W or we, and the instrumental after przed. r. declines to match (roku, rokiem).
TEST(Normalize, YearsWithR) {
    // r. may be glued to the year, or r may stand without its dot before a space, a comma or the
    // text's end. The dot is kept as the sentence's only at the end of the text or before a
    // capital. A leading 0, or an r that starts a glued word (1980ru), stops the rule.
    expectReadings({
        {"1410 r. była", "tysiąc czterysta dziesiątego roku była", "the genitive"},
        {"1410r. była", "tysiąc czterysta dziesiątego roku była", "r. directly after the year"},
        {"w 2026 r. kupiłem", "w dwa tysiące dwudziestym szóstym roku kupiłem", "after w: the locative"},
        {"W 2000 r. kupiłem", "W dwutysięcznym roku kupiłem", "after W"},
        {"we 1900 r. było", "we tysiąc dziewięćsetnym roku było", "after we"},
        {"w\u00A02026 r. było", "w\u00A0dwa tysiące dwudziestym szóstym roku było", "after a no-break space"},
        {"maja 2026 r. było", "maja dwa tysiące dwudziestego szóstego roku było", "after a month's name"},
        {"Było to w 1990 r.", "Było to w tysiąc dziewięćset dziewięćdziesiątym roku.",
         "at the end of the text the dot ends the sentence"},
        {"w 1410 r. Potem", "w tysiąc czterysta dziesiątym roku. Potem", "and before a capital"},
        {"ów 2026 r. był", "ów dwa tysiące dwudziestego szóstego roku był", "w only as a whole word"},
        {"w 20 r.", "w dwudziestym roku.", "a year of two digits with r."},
        {"w 1980r założyć", "w tysiąc dziewięćset osiemdziesiątym roku założyć", "r glued, without its dot"},
        {"od 2000r", "od dwutysięcznego roku", "a glued r at the end adds no dot"},
        {"w 1980ru", "w tysiąc dziewięćset osiemdziesiątym ru", "must not fire: r the start of a word glued"},
        {"w 0999 r.", "w zero dziewięć dziewięć dziewięć r.", "nor does it start with 0"},
        {"przed 1989 r. było", "przed tysiąc dziewięćset osiemdziesiątym dziewiątym rokiem było",
         "r. declined with the year: the instrumental"},
        {"od 1990 r. do dziś", "od tysiąc dziewięćset dziewięćdziesiątego roku do dziś", "the genitive"},
    });
}

// A unit after a number takes the number's count. Exactly 1 gives the nominative singular; 2 to 4,
// but not 12 to 14, give the nominative plural; other integers give the genitive plural, and a
// decimal gives the genitive singular.
TEST(Normalize, UnitsAndCurrencies) {
    // 21 ends in 1 but gives złotych, so only the number 1 itself counts as one. A sign followed
    // by a letter is no unit (5 metrów, 5 ml), and km/h wins over km. A unit after tys., mln or
    // mld is in the genitive plural, and € reads euro in every form but jedno before it.
    expectReadings({
        {"1 zł", "jeden złoty", "exactly 1: the nominative singular"},
        {"2 zł", "dwa złote", "2: the nominative plural"},
        {"22 zł", "dwadzieścia dwa złote", "ending in 2"},
        {"5 zł", "pięć złotych", "5: the genitive plural"},
        {"12 zł", "dwanaście złotych", "12"},
        {"21 zł", "dwadzieścia jeden złotych", "21"},
        {"3,5 zł", "trzy przecinek pięć złotego", "a fraction: the genitive singular"},
        {"5zł", "pięć złotych", "no space"},
        {"50 gr", "pięćdziesiąt groszy", "gr"},
        {"2,5 km", "dwa przecinek pięć kilometra", "km"},
        {"60 km/h", "sześćdziesiąt kilometrów na godzinę", "km/h before km"},
        {"1 km/h", "jeden kilometr na godzinę", "km/h singular"},
        {"3 m", "trzy metry", "m"},
        {"10 cm", "dziesięć centymetrów", "cm"},
        {"4 mm", "cztery milimetry", "mm"},
        {"1 kg", "jeden kilogram", "kg"},
        {"100 g", "sto gramów", "g"},
        {"1,5 l", "jeden przecinek pięć litra", "l"},
        {"3°C", "trzy stopnie Celsjusza", "°C directly"},
        {"25 °C", "dwadzieścia pięć stopni Celsjusza", "°C after a space"},
        {"5 tys.", "pięć tysięcy.", "tys.: its dot may end the sentence"},
        {"5 tys. osób", "pięć tysięcy osób", "or not"},
        {"2 mln", "dwa miliony", "mln"},
        {"1 mld", "jeden miliard", "mld"},
        {"2 tys. zł", "dwa tysiące złotych", "what tys. counts: the genitive plural"},
        {"1 mln zł", "jeden milion złotych", "after exactly one million too"},
        {"2,5 mld $", "dwa przecinek pięć miliarda dolarów", "after a fraction of milliards"},
        {"3 $", "trzy dolary", "$"},
        {"5 €", "pięć euro", "€ in every form"},
        {"1 €", "jedno euro", "€, a neuter noun"},
        {"5 metrów", "pięć metrów", "m followed by a letter is no unit"},
        {"5 gramów", "pięć gramów", "g followed by a letter"},
        {"5 ml", "pięć ml", "nor is m before l"},
        {"5 m.", "pięć metrów.", "a dot after a unit is no letter"},
        {"5  zł", "pięć  zł", "two spaces: not the number's"},
    });
}

// Abbreviations match as whole words. The first letter may be a capital but not the second (NP.
// stays), letters before or after the sign stop it, and a letter touching the dot does not
// (np.Ala).
TEST(Normalize, Abbreviations) {
    // Some fire only before what they belong to. m. needs in. after it, ok. needs a number or a
    // small letter, and law parts such as art., ust. and pkt need a number and decline with the
    // preposition (w pkt 3 gives w punkcie). A dot at the end of the text stays to end the
    // sentence.
    expectReadings({
        {"np. to", "na przykład to", "np."},
        {"tzn. to", "to znaczy to", "tzn."},
        {"tzw. to", "tak zwany to", "tzw., nothing to agree with"},
        {"tj. to", "to jest to", "tj."},
        {"m.in. to", "między innymi to", "m.in."},
        {"M. in. wspiera", "między innymi wspiera", "m. in. written apart"},
        {"m. inny", "m. inny", "must not fire: m. before another word"},
        {"ok. to", "około to", "ok."},
        {"Ok. 30 osób", "około trzydziestu osób", "Ok. with a capital before a number"},
        {"Klient: Ok.", "Klient: Ok.", "must not fire: an answer at the end, OK"},
        {"trwa już ok.\n\t 4 godzin", "trwa już około\n\t czterech godzin", "ok. before a number on the next line"},
        {"Jest ok. Dzięki.", "Jest ok. Dzięki.", "must not fire: ok. before a capital"},
        {"wg mnie", "według mnie", "wg, no dot"},
        {"ul. Długa", "ulica Długa", "ul."},
        {"al. Róż", "aleja Róż", "al., a noun after it in the genitive"},
        {"pl. Bankowy", "plac Bankowy", "pl."},
        {"os. Tysiąclecia", "osiedle Tysiąclecia", "os."},
        {"dr Nowak", "doktor Nowak", "dr"},
        {"prof. Nowak", "profesor Nowak", "prof."},
        {"mgr Nowak", "magister Nowak", "mgr"},
        {"inż. Nowak", "inżynier Nowak", "inż."},
        {"św. Jan", "święty Jan", "św."},
        {"ks. Jan", "ksiądz Jan", "ks."},
        {"nr 5", "numer pięć", "nr"},
        {"tel. 5", "telefon pięć", "tel."},
        {"godz. 7", "godzina siódma", "godz.: the hour after it an ordinal"},
        {"zob. to", "zobacz to", "zob."},
        {"por. to", "porównaj to", "por."},
        {"ds. to", "do spraw to", "ds."},
        {"im. Jana", "imienia Jana", "im."},
        {"pt. Lalka", "pod tytułem Lalka", "pt."},
        {"Np. to", "na przykład to", "a capital first letter"},
        {"Dr Nowak", "doktor Nowak", "a capital first letter, no dot"},
        {"Św. Jan", "święty Jan", "a Polish capital first letter"},
        {"NP. to", "NP. to", "a capital second letter"},
        {"Konrad", "Konrad", "nr inside a word"},
        {"nrx 5", "nrx pięć", "nr at the start of a word"},
        {"mgrx", "mgrx", "mgr at the start of a word"},
        {"np to", "np to", "np. without its dot"},
        {"anp. to", "anp. to", "np. at the end of a word"},
        {"np.Ala", "na przykład Ala", "a letter touching the dot"},
        {"(np. to)", "(na przykład to)", "after a bracket"},
        {"w grze np.", "w grze na przykład.", "at the end of the text the dot stays: the sentence needs it"},
        {"zgodnie z art. 5 ust. 2", "zgodnie z artykułem pięć ustęp dwa", "a law's parts, before a number"},
        {"w pkt 3", "w punkcie trzy", "pkt without its dot, declined"},
        {"na str. 12", "na stronie dwanaście", "str."},
        {"t. 2, rozdz. 3, rys. 4", "tom dwa, rozdział trzy, rysunek cztery", "more before a number"},
        {"t. Potem", "t. Potem", "must not fire: no number after"},
        {"ww. pliku", "wyżej wymienionego pliku", "ww. agreeing"},
        {"nt. błędu", "na temat błędu", "nt."},
        {"ok. 300 r. p.n.e.", "około trzechsetnego roku przed naszą erą.", "p.n.e."},
        {"pon.-pt.", "pon.-pt.", "must not fire: after another abbreviation and a dash"},
    });
}

// The dots of itd., itp., etc., jw. and cdn. end the sentence before a capital, even one after
// line ends and spaces. Any abbreviation at the end of the text, or before trailing spaces or line
// ends only, keeps its dot.
TEST(Normalize, AbbreviationsWhoseDotMayEndASentence) {
    // A small letter, a comma or a bracket after the dot means the sentence goes on, and the dot
    // is dropped. np. drops its dot even before a capital. ul. with nothing after it is left
    // unread and keeps its dot exactly as written.
    expectReadings({
        {"itd.", "i tak dalej.", "the end of the text"},
        {"itd. Potem", "i tak dalej. Potem", "a capital after a space"},
        {"itd.\n\n  Łódź", "i tak dalej.\n\n  Łódź", "a Polish capital after line ends and spaces"},
        {"itd. potem", "i tak dalej potem", "a small letter: the sentence goes on"},
        {"itd., a", "i tak dalej, a", "a comma"},
        {"itd.) Potem", "i tak dalej) Potem", "a bracket comes first"},
        {"itp. Tak", "i tym podobne. Tak", "itp."},
        {"etc. Tak", "et cetera. Tak", "etc."},
        {"jw. Tak", "jak wyżej. Tak", "jw."},
        {"cdn. Tak", "ciąg dalszy nastąpi. Tak", "cdn."},
        {"np. Nowak", "na przykład Nowak", "np. never ends a sentence before a capital"},
        {"ftp itd sa", "ftp i tak dalej sa", "itd without its dot"},
        {"To jest np.", "To jest na przykład.", "any abbreviation at the end of the text keeps its dot"},
        {"Był tam prof.\n", "Był tam profesor.\n", "before the last line end"},
        {"Tak, tzn.  ", "Tak, to znaczy.  ", "before the last spaces"},
        {"Mieszka przy ul.", "Mieszka przy ul.", "one left unread keeps it too"},
    });
}

// +, =, & and § are read only when set apart from letters and numbers: by spaces, the text's
// edges, a line end, or a mark after them that ends the sentence.
TEST(Normalize, Symbols) {
    // When a symbol touches letters (A&B) or numbers (1+1, §5) it stays as written, while the
    // numbers beside it are still read.
    expectReadings({
        {"2 + 2 = 4", "dwa plus dwa równa się cztery", "+ and ="},
        {"Kowalski & syn", "Kowalski i syn", "&"},
        {"§ 5", "paragraf pięć", "§ at the start of the text"},
        {"art. 5\n§ 2", "artykuł pięć\nparagraf dwa", "§ after a line end"},
        {"a +", "a plus", "+ at the end of the text"},
        {"przycisku +.", "przycisku plus.", "+ before a mark that ends the sentence"},
        {"A&B", "A&B", "touching letters"},
        {"1+1", "jeden+jeden", "touching numbers"},
        {"§5", "§pięć", "touching a number"},
    });
}

// A token glued to letters or to another token gets one space on each joined side. Bytes that
// belong to no token stay as they are.
TEST(Normalize, SpacingAroundTokens) {
    // MP3 becomes MP trzy and nr5 becomes numer pięć. Punctuation, tabs and line ends next to a
    // number are kept without any added space.
    expectReadings({
        {"MP3", "MP trzy", "a letter before"},
        {"3D", "trzy D", "a letter after"},
        {"nr5", "numer pięć", "two tokens touching"},
        {"5%5", "pięć procent pięć", "two numbers touching"},
        {"Ą5ą", "Ą pięć ą", "Polish letters"},
        {"(5)", "(pięć)", "other bytes stay as they are"},
        {"\"7\", 8; 9!", "\"siedem\", osiem; dziewięć!", "punctuation"},
        {"1\t2\n3", "jeden\tdwa\ntrzy", "tabs and line ends"},
    });
}

// Text with no token is copied byte for byte. This includes a zero byte, backslashes, an empty
// text and words that only look like abbreviations, addresses or Roman numerals.
TEST(Normalize, TextWithoutTokensStaysByteForByte) {
    // Every byte but the digits and the symbols, in words and between them: nothing here is read.
    std::string bytes;
    // Bytes 1 to 255 are listed; zero is tried in the second text instead. The digits and four
    // symbol bytes are skipped, because any of them could start a token.
    for (int b = 1; b < 256; ++b) {
        if ((b >= '0' && b <= '9') || b == '&' || b == '+' || b == '=' || b == 0xA7) continue;
        bytes.push_back(static_cast<char>(b));
    }
    // The second text is built with an explicit length of 8 so its embedded zero byte is kept.
    // Built from the literal alone, the string would end at that zero.
    const std::vector<std::string> texts = {
        bytes,
        std::string("a\0b c\\\\d", 8),
        cp1250("Zażółć gęślą jaźń. Konrad, imię, okno, plac, nrx, tys. m. wgrać, itd-x. TCP/IP, I/O, OS/X."),
        cp1250("XML, CD i DVD, MIX, CI: I poszedł. Mac OS X, opcja W, DIV, LCD."),
        "",
    };
    // normalized reads the bytes unconverted, so the byte table is tested as code page 1250 input.
    // Only the failure message turns it into UTF-8.
    for (const std::string& text : texts) EXPECT_EQ(normalized(text), text) << utf8(text);
}

// Rules mixed in one sentence. The dots of np. and 2026 r. no longer cut it, r. agrees with the w
// before the year, and the commas and final dot between tokens stay.
TEST(Normalize, TheExampleOfMisreadText) {
    expectReadings({
        {"Mam 25 lat, np. w 2026 r. kupiłem dom.",
         "Mam dwadzieścia pięć lat, na przykład w dwa tysiące dwudziestym szóstym roku kupiłem dom.",
         "numbers and abbreviations in one sentence, whose dots no longer cut it"},
        {"16.12.2026 r. i 3,5 zł",
         "szesnastego grudnia dwa tysiące dwudziestego szóstego roku i trzy przecinek "
         "pięć złotego",
         "a date and an amount"},
    });
}

// ---- Reading as a careful reader does: the form from the words around ---------------------------------

TEST(Normalize, CaseAndGenderFromTheWordsAround) {
    // With the dictionary, the word before the number and the noun after it choose the number's
    // case and gender. Men counted take the men's form (2 braci gives dwóch), dzieci takes a
    // collective, and a singular noun after a preposition turns the number into its place (w 3
    // klasie). The rows that must not fire keep plain cardinals for named values, versions,
    // acronyms, pronouns after z, and nouns with nothing governing.
    expectReadings({
        {"z 3 kolegami", "z trzema kolegami", "the instrumental the noun is in"},
        {"do 40 stopni", "do czterdziestu stopni", "the genitive do governs"},
        {"około 20 minut", "około dwudziestu minut", "około"},
        {"ok. 30 osób", "około trzydziestu osób", "ok. governs as około does"},
        {"2 siostry", "dwie siostry", "a feminine noun"},
        {"2 braci", "dwóch braci", "men in the genitive: the men's form"},
        {"2 panowie", "dwaj panowie", "men in the nominative"},
        {"5 studentów", "pięciu studentów", "five men"},
        {"Widzę 5 kotów.", "Widzę pięć kotów.", "five animals"},
        {"1 książka", "jedna książka", "one, feminine"},
        {"1 okno", "jedno okno", "one, neuter"},
        {"z 1 kobietą", "z jedną kobietą", "one in the instrumental"},
        {"21 lat", "dwadzieścia jeden lat", "21 stays as it is"},
        {"do 21 lat", "do dwudziestu jeden lat", "and keeps its jeden in the genitive"},
        {"o 3 sprawach", "o trzech sprawach", "the locative the noun is in"},
        {"o 5 lat", "o pięć lat", "the accusative o takes with a genitive plural noun"},
        {"kosztem 500 zł", "kosztem pięciuset złotych", "a unit in the genitive"},
        {"w wysokości 25 zł", "w wysokości dwudziestu pięciu złotych", "a noun governing the genitive"},
        {"wielokrotnością 8 bitów", "wielokrotnością ośmiu bitów", "wielokrotność"},
        {"ustawienie wartości 30 sekund", "ustawienie wartości trzydziestu sekund", "an amount's value"},
        {"w okresie 2 lat", "w okresie dwóch lat", "a span of time"},
        {"wartość 5 oznacza", "wartość pięć oznacza", "must not fire: a value named, nothing counted"},
        {"wartość 13 zmiennej x", "wartość trzynaście zmiennej x", "must not fire: a singular noun after"},
        {"Daję 2 psom.", "Daję dwóm psom.", "the dative"},
        {"z 1001 osobami", "z tysiącem jeden osobami", "thousands declined too"},
        {"dla 1000 osób", "dla tysiąca osób", "one thousand in the genitive"},
        {"2000 studentów", "dwa tysiące studentów", "thousands count men as anything else"},
        {"22 studentów", "dwudziestu dwóch studentów", "every word in the men's form"},
        {"2 nowe pliki", "dwa nowe pliki", "an adjective between"},
        {"5 nowych plików", "pięć nowych plików", "an adjective between, the genitive"},
        {"Mam 2 dzieci.", "Mam dwoje dzieci.", "a collective numeral"},
        {"dla 3 dzieci", "dla trojga dzieci", "a collective numeral in the genitive"},
        {"z 2 dziećmi", "z dwoma dziećmi", "but with the instrumental noun the plain numeral"},
        {"między 0 a 11", "między zerem a jedenastoma", "a number joined to one governed: the same case"},
        {"w wieku 9 i 11 lat", "w wieku dziewięciu i jedenastu lat", "joined by i"},
        {"do maksymalnie 75 znaków", "do maksymalnie siedemdziesięciu pięciu znaków", "a particle between"},
        {"do lat 65", "do lat sześćdziesięciu pięciu", "an age after lat"},
        {"nie może przekroczyć 4", "nie może przekroczyć czterech",
         "the object of a verb with nie: genitive"},
        {"nie ma 5 kotów", "nie ma pięciu kotów", "the genitive"},
        {"nie obsługuje nawet 256 kolorów", "nie obsługuje nawet dwustu pięćdziesięciu sześciu kolorów",
         "the genitive, a particle between"},
        {"obsługuje nawet 256 kolorów", "obsługuje nawet dwieście pięćdziesiąt sześć kolorów",
         "must not fire: a particle but no negation"},
        {"w ciągu ostatnich 20 lat", "w ciągu ostatnich dwudziestu lat", "an adjective between"},
        {"na 1 z ostatnich 6 pytań", "na jedno z ostatnich sześciu pytań", "a part of a whole: the noun after z"},
        {"5 z 10 kolegów", "pięciu z dziesięciu kolegów", "men, a part of a whole"},
        {"2 z nich", "dwa z nich", "must not fire: a pronoun after z"},
        {"w stosunku 4 części kokainy", "w stosunku cztery części kokainy",
         "a noun's forms before an adjective's spelt the same (częsty)"},
        {"przez kolejne 3 dni", "przez kolejne trzy dni", "an adjective between, the accusative"},
        {"wartość domyślna 0, a", "wartość domyślna zero, a", "must not fire: a value named after an adjective"},
        {"przeczytanie 5 książek", "przeczytanie pięciu książek", "the object of a verbal noun: genitive"},
        {"o sprzedanie mi 30 dkg kiełbasy", "o sprzedanie mi trzydziestu dekagramów kiełbasy",
         "a pronoun between the verbal noun and its object"},
        {"mieszkanie 50 m2", "mieszkanie pięćdziesiąt metrów kwadratowych",
         "must not fire: a noun that is also a verbal noun"},
        {"nie jest 5 razy lepszy", "nie jest pięć razy lepszy", "must not fire: być takes no object"},
        {"znak ASCII 2 różni się", "znak ASCII dwa różni się",
         "must not fire: an adjective that is a verb too, with no noun after it"},
        {"1 to liczba", "jeden to liczba", "must not fire: to is no noun"},
        {"kursu 1 do 1", "kursu jeden do jednego", "must not fire: do, a note, is a preposition"},
        {"SCSI-1 zgodnego", "SCSI-jeden zgodnego", "must not fire: a number in a name"},
        {"Mam 5 lat.", "Mam pięć lat.", "must not fire: nothing governs"},
        {"lot 56", "lot pięćdziesiąt sześć", "must not fire: a number naming something"},
        {"Perl 5 POD", "Perl pięć POD", "must not fire: an acronym after it counts nothing"},
        {"(wersja 2 kwot, systemy", "(wersja dwa kwot, systemy", "must not fire: a version's number names it"},
        {"w wersji 3 programu", "w wersji trzy programu", "must not fire: a version's number names it"},
        {"do 2 kwot", "do dwóch kwot", "a number counting the noun after it, no version before it"},
        {"a 254 najszybszym (i", "a dwieście pięćdziesiąt cztery najszybszym (i",
         "must not fire: an adjective alone that cannot be in the nominative"},
        {"standardu POSIX.1-2001 dotyczącymi", "standardu POSIX kropka jeden-dwa tysiące jeden dotyczącymi",
         "must not fire: a number joined by a dash to a name's number"},
        {"PRZYPADEK 2 Więzień uciekł", "PRZYPADEK dwa Więzień uciekł",
         "must not fire: a capital starts the text after a heading"},
        {"był w 3 klasie", "był w trzeciej klasie",
         "a singular noun after a preposition: the number is its place"},
        {"do 3 klasy", "do trzeciej klasy", "klasy no genitive plural"},
        {"w 3 wersji", "w trzeciej wersji", "wersji no accusative plural that three could count"},
        {"w 7 wersji", "w siedem wersji", "must not fire: seven may count wersji in the accusative"},
        {"od 5 roku życia", "od piątego roku życia", "the genitive"},
        {"dla 2 osób", "dla dwóch osób", "must not fire: a plural counted"},
        {"o 5 procent", "o pięć procent", "must not fire: the accusative may count a singular noun"},
    });
}

// Without the dictionary no gender or noun case is known, so only the preposition chooses. z then
// gives the genitive trzech where the dictionary would see kolegami and give trzema, and 2 siostry
// stays masculine dwa.
TEST(Normalize, WithoutTheDictionaryNumbersStayAsWritten) {
    // nullptr is passed as the morphology. Times, years and an abbreviation with nothing to agree
    // with read just as they do with it.
    expectReadings(
        {
            {"2 siostry", "dwa siostry", "no gender without the dictionary"},
            {"z 3 kolegami", "z trzech kolegami", "the preposition alone still chooses"},
            {"do 40 stopni", "do czterdziestu stopni", "the genitive do governs"},
            {"o 7:15", "o siódmej piętnaście", "times need no dictionary"},
            {"w 2019", "w dwa tysiące dziewiętnastym", "nor do years"},
            {"ul. Polnej", "ulica Polnej", "nothing to agree with"},
        },
        nullptr);
}

// A time after a preposition or an hour word takes that word's case as a feminine ordinal. After
// godz. or o, a dot may stand between hour and minutes when exactly two digits follow it and no
// unit does.
TEST(Normalize, TimesAfterAPrepositionOrAnHourWord) {
    // o and po give the locative, przed the instrumental, na the accusative, and od and do the
    // genitive. A bare hour after godz. becomes an ordinal too (o godz. 12 gives dwunastej). A dot
    // with no godz. or preposition, a unit after it, one digit after it, or hour 24 leave numbers.
    expectReadings({
        {"o 7:15", "o siódmej piętnaście", "the locative"},
        {"o 9:45", "o dziewiątej czterdzieści pięć", "the locative"},
        {"od 9:00 do 17:00", "od dziewiątej do siedemnastej", "the genitive, a full hour alone"},
        {"przed 8:00", "przed ósmą", "the instrumental"},
        {"po 22:00", "po dwudziestej drugiej", "po: the locative"},
        {"na 8:00", "na ósmą", "na: the accusative"},
        {"między 8:00 a 9:00", "między ósmą a dziewiątą", "an hour joined to one governed"},
        {"o 7:00", "o siódmej", "a full hour"},
        {"o 7:05", "o siódmej zero pięć", "minutes below 10"},
        {"godz. 7.15", "godzina siódma piętnaście", "after godz. a dot between hour and minutes"},
        {"o godz. 12", "o godzinie dwunastej", "the hour alone after godz."},
        {"po godzinie 22:00", "po godzinie dwudziestej drugiej", "after a form of godzina"},
        {"wybiła 7:00", "wybiła siódma", "a full hour, nothing governing"},
        {"od godz. 9 do 17", "od godziny dziewiątej do siedemnastej", "an hour after an hour"},
        {"o godz. 8 i 10", "o godzinie ósmej i dziesiątej", "joined by i"},
        {"o 7.15 wyszedł", "o siódmej piętnaście wyszedł", "a dot between hour and minutes after o"},
        {"około 13.00 rano", "około trzynastej rano", "after około, a full hour"},
        {"7.15 wyszedł", "siedem kropka piętnaście wyszedł", "must not fire: a dot without godz. or o"},
        {"do 2.50 zł", "do dwa przecinek pięćdziesiąt złotego", "must not fire: a unit after it"},
        {"o 2.5 procent", "o dwa kropka pięć procent", "must not fire: one digit after the dot"},
        {"o 24:00", "o dwadzieścia cztery:zero zero", "must not fire: no hour 24"},
    });
}

// A four-digit number reads as a year without r. next to rok in any form, or after w, z, od, przed
// or sprzed. It also does so after a month's name, and when it opens a sentence before a
// participle.
TEST(Normalize, YearsWithoutR) {
    // A year is refused before a plural noun counted, a verb, a plural adjective or an arithmetic
    // sign, after do, and for three digits. Two digits become a year after an apostrophe, with a
    // glued r, or as a decade after lata, latach or lat; the -tych written after a decade is
    // dropped.
    expectReadings({
        {"w 1999 roku", "w tysiąc dziewięćset dziewięćdziesiątym dziewiątym roku", "before roku, after w"},
        {"z 1978 roku", "z tysiąc dziewięćset siedemdziesiątego ósmego roku", "before roku, after z"},
        {"przed 1989 rokiem", "przed tysiąc dziewięćset osiemdziesiątym dziewiątym rokiem", "before rokiem"},
        {"2020 rok był", "dwa tysiące dwudziesty rok był", "before rok"},
        {"w roku 2020", "w roku dwa tysiące dwudziestym", "after roku"},
        {"sprzed 2010", "sprzed dwa tysiące dziesiątego", "after sprzed"},
        {"od 2010", "od dwa tysiące dziesiątego", "after od"},
        {"w 2019", "w dwa tysiące dziewiętnastym", "after w"},
        {"w 2023", "w dwa tysiące dwudziestym trzecim", "after w"},
        {"przed 2000", "przed dwutysięcznym", "after przed"},
        {"w '95!", "w dziewięćdziesiątym piątym!", "two digits after an apostrophe"},
        {"w latach 70.", "w latach siedemdziesiątych.", "a decade after latach"},
        {"lata 80. były", "lata osiemdziesiąte były", "after lata"},
        {"z lat 90-tych", "z lat dziewięćdziesiątych", "with its ending"},
        {"komiks z lat 70: przed", "komiks z lat siedemdziesiątych: przed",
         "a decade without its dot after z lat"},
        {"panna lat 40, ładna", "panna lat czterdzieści, ładna", "must not fire: an age after lat"},
        {"od 1965 naczelny dowódca", "od tysiąc dziewięćset sześćdziesiątego piątego naczelny dowódca",
         "a year before a singular adjective"},
        {"w 80r założyć", "w osiemdziesiątym roku założyć", "two digits with a glued r"},
        {"w 1996 r, potem", "w tysiąc dziewięćset dziewięćdziesiątym szóstym roku, potem",
         "r without its dot"},
        {"ma 20 r, potem", "ma dwadzieścia r, potem", "must not fire: r alone after two digits"},
        {"w 100 r. p.n.e.", "w setnym roku przed naszą erą.", "three digits with r."},
        {"w 2000 plików", "w dwa tysiące plików", "must not fire: a plural counted"},
        {"W artykule z 2001, w pewnej", "W artykule z dwa tysiące pierwszego, w pewnej", "after z"},
        {"z 2000 plików", "z dwóch tysięcy plików", "must not fire: a plural counted after z"},
        {"z 1024 bajtów", "z tysiąca dwudziestu czterech bajtów",
         "must not fire: no year of the last two centuries"},
        {"w styczniu 2020 było", "w styczniu dwa tysiące dwudziestego było",
         "after a month's name in the locative"},
        {"1965 zmuszony do wyjazdu", "tysiąc dziewięćset sześćdziesiąty piąty zmuszony do wyjazdu",
         "a year opening a sentence before a participle"},
        {"1024 oznacza kilobajt", "tysiąc dwadzieścia cztery oznacza kilobajt",
         "must not fire: a verb after"},
        {"1024 kolejne bajty", "tysiąc dwadzieścia cztery kolejne bajty", "must not fire: a plural after"},
        {"w 80 dni", "w osiemdziesiąt dni", "must not fire: two digits without r."},
        {"w 2048 bajtach", "w dwóch tysiącach czterdziestu ośmiu bajtach", "must not fire: a noun counted"},
        {"do 2020", "do dwóch tysięcy dwudziestu", "must not fire: do is no year's preposition"},
        {"przed 999", "przed dziewięciuset dziewięćdziesięcioma dziewięcioma", "must not fire: three digits"},
        {"w 1024 * 2", "w tysiącu dwudziestu czterech razy dwa",
         "must not fire: a sign of arithmetic after it"},
    });
}

// A Roman numeral becomes an ordinal agreeing with a noun before or after it, with a ruler's name,
// or with w. declined as wiek. A lone I, V, X, D or C needs stronger context than a longer
// numeral.
TEST(Normalize, RomanNumerals) {
    // After a noun, XIX w. is genitive; after an adjective it keeps the verb's case (cały
    // dwudziesty wiek). A lone letter is read after a noun naming a part, after a preposition, or
    // before a noun it can agree with. Conjunctions, acronyms, pronouns in capitals and names with
    // a slash stay as written.
    expectReadings({
        {"XIX w.", "dziewiętnasty wiek.", "a century, its w. declined with it"},
        {"w XIX w. powstało", "w dziewiętnastym wieku powstało", "the locative"},
        {"z XIX w. pochodzi", "z dziewiętnastego wieku pochodzi", "the genitive"},
        {"XX wieku", "dwudziestego wieku", "agreeing with wieku"},
        {"koniec XIX w. był", "koniec dziewiętnastego wieku był", "after a noun: the genitive"},
        {"na początku XX w. było", "na początku dwudziestego wieku było",
         "after a noun after a preposition: the genitive"},
        {"przeżył cały XX w. w spokoju", "przeżył cały dwudziesty wiek w spokoju",
         "must not fire: after an adjective it keeps the verb's case"},
        {"Karol IV", "Karol Czwarty", "a ruler's number"},
        {"Karola IV", "Karola Czwartego", "in the ruler's case"},
        {"Jana Pawła II", "Jana Pawła Drugiego", "a pope's"},
        {"III piętro", "trzecie piętro", "before a noun"},
        {"na III piętrze", "na trzecim piętrze", "before a noun in the locative"},
        {"II wojna światowa", "druga wojna światowa", "before a feminine noun"},
        {"tom II", "tom drugi", "after a noun"},
        {"Część I", "Część pierwsza", "a lone I after a noun"},
        {"3.V", "trzeciego maja", "a date with a Roman month"},
        {"XX-wieczny", "dwudziestowieczny", "a compound"},
        {"Argante II", "Argante dwa", "a title's sequel: a number"},
        {"I wojna światowa", "pierwsza wojna światowa", "a lone I before a noun and its adjective"},
        {"w I połowie", "w pierwszej połowie", "a lone I after a preposition"},
        {"W II połowie", "W drugiej połowie", "połowie, not the rare word it also spells (połów)"},
        {"do końca I połowy", "do końca pierwszej połowy", "a lone I between nouns: the next one's"},
        {"tom II powieści", "tom drugi powieści", "after a part named by its number: that part's"},
        {"rozdział X", "rozdział dziesiąty", "a lone X after such a part"},
        {"I poszedł", "I poszedł", "must not fire: the conjunction"},
        {"Mam I oraz V.", "Mam I oraz V.", "must not fire: a lone letter after a word that may be a verb"},
        {"I dom stał.", "I dom stał.", "must not fire: the conjunction before a noun"},
        {"witamina D", "witamina D", "must not fire: a lone D"},
        {"opcja X", "opcja X", "must not fire: a lone X after a noun"},
        {"płyta CD", "płyta CD", "must not fire: an acronym"},
        {"format DVD", "format DVD", "must not fire: no numeral"},
        {"Podaruję CI bukiet", "Podaruję CI bukiet", "must not fire: a pronoun in capitals"},
        {"obciążenie I/O", "obciążenie I/O", "must not fire: a name with a slash"},
        {"BŁĘDY I OGRANICZENIA", "BŁĘDY I OGRANICZENIA",
         "must not fire: a conjunction between words in capitals"},
        {"XML", "XML", "must not fire: not a numeral's spelling"},
    });
}

// A number followed by a dot becomes an ordinal before a noun in small letters, or after a noun
// naming a part such as sekcja or rozdział. A second number joined by i takes the same form.
TEST(Normalize, OrdinalsWrittenWithADot) {
    // A capital, a verb, a bracket or the end of the text after it leaves a cardinal, and the dot
    // is then the sentence's. A sequel after a name the dictionary knows as no noun (Diablo III)
    // reads as a cardinal, but not before a noun.
    expectReadings({
        {"1. miejsce", "pierwsze miejsce", "before a neuter noun"},
        {"Zajął 1. miejsce.", "Zajął pierwsze miejsce.", "inside a sentence"},
        {"w 5. klasie", "w piątej klasie", "the locative"},
        {"na 2. obszar", "na drugi obszar", "the accusative"},
        {"od 1. do 11. jednostki", "od pierwszej do jedenastej jednostki", "the noun after the second"},
        {"na poziomie 3., nic", "na poziomie trzecim, nic", "a dot before a comma, after a noun"},
        {"Sekcja 8. podręcznika", "Sekcja ósma podręcznika", "after a part named by its number"},
        {"w sekcjach 1. i 8. stron", "w sekcjach pierwszej i ósmej stron",
         "one part each, the second joined"},
        {"w rozdziale 3. książki", "w rozdziale trzecim książki", "rozdział"},
        {"dowódca 1. dywizji", "dowódca pierwszej dywizji", "must not fire: no part before, the noun after"},
        {"11. Kiedyś", "jedenaście. Kiedyś", "must not fire: a capital after"},
        {"jest 10.", "jest dziesięć.", "must not fire: the end of the text"},
        {"2. zainstaluj", "dwa. zainstaluj", "must not fire: a verb after"},
        {"w sekcjach 2. i 3.", "w sekcjach drugiej i trzeciej.", "the second of two parts at the text's end"},
        {"w Diablo III", "w Diablo trzy", "a title's sequel after a name the dictionary knows as no noun"},
        {"Teraz II etap", "Teraz drugi etap", "must not fire as a title: a noun after it"},
        {"II Wojna Światowa", "druga Wojna Światowa", "a noun written with a capital after it"},
        {"(Domyślnie: 2.) Liczba", "(Domyślnie: dwa.) Liczba",
         "must not fire: a bracket after it and no noun before"},
    });
}

// A dash between two numbers, the first the smaller, reads od … do … in the genitive. A
// preposition already before the range keeps its own case and drops od, so o 30–50% gives o
// trzydzieści do pięćdziesięciu.
TEST(Normalize, Ranges) {
    // A dash set between spaces still makes a range. The rows that keep the dash are a name's
    // number, a first number that is larger, years, and postal codes with leading zeros or a town
    // after them.
    expectReadings({
        {"10-12 maja", "od dziesiątego do dwunastego maja", "days before a month"},
        {"20-30%", "od dwudziestu do trzydziestu procent", "a unit after"},
        {"o 30–50%", "o trzydzieści do pięćdziesięciu procent", "after a preposition, an en dash"},
        {"5-10 minut", "od pięciu do dziesięciu minut", "a noun after"},
        {"od 2-3 godzin", "od dwóch do trzech godzin", "od already said"},
        {"stron (1-3)", "stron (od jednego do trzech)", "nothing after"},
        {"grupy pól (1 - 4)", "grupy pól (od jednego do czterech)", "a dash between spaces"},
        {"(POSIX.1-2001)", "(POSIX kropka jeden-dwa tysiące jeden)", "must not fire: a name's number"},
        {"5-3", "pięć-trzy", "must not fire: the first the larger"},
        {"1999-2005", "tysiąc dziewięćset dziewięćdziesiąt dziewięć-dwa tysiące pięć",
         "must not fire: years"},
        {"00-950", "zero zero-dziewięćset pięćdziesiąt", "must not fire: a postal code's zeros"},
        {"17-803 Wrota Małe", "siedemnaście-osiemset trzy Wrota Małe",
         "must not fire: a postal code before its town"},
        {"jest 200-230 mln.", "jest od dwustu do dwustu trzydziestu milionów.", "a span of millions"},
        {"10-200 Kb", "od dziesięciu do dwustu Kb", "must not fire: no town after it"},
    });
}

TEST(Normalize, AddressesAndFileNames) {
    // A dot joins a name only in the shapes shown: a file type after it, a host, a folder's .d, or
    // a dot leading a file type. Words of prose with no space after the dot, a capital word, a
    // single slash without a file type, and i/lub stay as written.
    expectReadings({
        {"kontakt@firma.pl", "kontakt małpa firma kropka pl", "an e-mail address"},
        {"www.sejm.gov.pl", "wu wu wu kropka sejm kropka gov kropka pl", "a web address"},
        {"raport.pdf", "raport kropka pdf", "a file name"},
        {"Zobacz https://www.gnu.org/software/grep/manual/ teraz",
         "Zobacz wu wu wu kropka gnu kropka org ukośnik software ukośnik grep ukośnik manual ukośnik teraz",
         "https:// is not said"},
        {"(zob. www.gnu.org).", "(zobacz wu wu wu kropka gnu kropka org).", "the marks after it stay"},
        {"jdm1@eds1.eds.com", "jdm jeden małpa eds jeden kropka eds kropka com", "numbers in an address"},
        {"mam opcje all@all to", "mam opcje all małpa all to", "a host of letters alone"},
        {"my_file-2.txt", "my podkreślnik file myślnik dwa kropka txt", "the signs inside"},
        {"/etc/shells może", "ukośnik etc ukośnik shells może", "a path"},
        {"katalog - /etc/depmod.d/.", "katalog - ukośnik etc ukośnik depmod kropka d ukośnik.",
         "a path's dots"},
        {"(domyślnie „/usr”)", "(domyślnie „ukośnik usr”)", "a path in quotes"},
        {"Documentation/admin-guide/kernel-parameters.txt",
         "Documentation ukośnik admin myślnik guide ukośnik kernel myślnik parameters kropka txt",
         "a relative path"},
        {"Format .lzma", "Format kropka lzma", "a file type"},
        {"rozszerzeń .bz2 i .tbz", "rozszerzeń kropka bz dwa i kropka tbz", "with a digit"},
        {"plik hosts.deny jest", "plik hosts kropka deny jest", "a name of words no dictionary has"},
        {"skryptu init.d.", "skryptu init kropka d.", "a folder's .d, the sentence's dot after it"},
        {"Gdy update-rc.d jest", "Gdy update myślnik rc kropka d jest", "a dash in the name"},
        {"na i18n.commitEncoding", "na i osiemnaście n kropka commitEncoding",
         "a capital inside, a number before"},
        {"plik przykład.txt jest", "plik przykład kropka txt jest", "Polish letters in a file's name"},
        {"na .przykład.txt.", "na kropka przykład kropka txt.", "a hidden file's name with Polish letters"},
        {"koniec.potem nic", "koniec.potem nic", "must not fire: words of prose, no space after the dot"},
        {"jest ładny.wczoraj", "jest ładny.wczoraj", "must not fire: Polish letters and no file type"},
        {"Tak.a", "Tak.a", "must not fire: a capital word before a letter"},
        {"(e.g., bug)", "(e.g., bug)", "must not fire: letters alone, no folder's .d"},
        {"dostępny.wolny", "dostępny.wolny", "must not fire: Polish letters"},
        {"OS/2 i TCP/IP", "OS/dwa i TCP/IP", "must not fire: one slash and no file type"},
        {"i/lub", "i/lub", "must not fire: words with a slash"},
        {"Koniec.Potem", "Koniec.Potem", "must not fire: a dot between words of no name"},
    });
}

// Several groups of digits after tel., telefon or a call such as zadzwoń pod are read group by
// group, each a cardinal. Groups joined by '-' lose their dashes.
TEST(Normalize, TelephoneNumbers) {
    // Groups no single number could make (12 345 67 89) read as a phone even without such a word.
    // Three groups of three alone form one grouped number. A decimal, one group, or dashes with no
    // call before them stay numbers.
    expectReadings({
        {"tel. 12 345 67 89",
         "telefon dwanaście trzysta czterdzieści pięć sześćdziesiąt siedem osiemdziesiąt dziewięć",
         "after tel."},
        {"tel. 600 700 800", "telefon sześćset siedemset osiemset", "groups of three after tel."},
        {"telefon 22 100", "telefon dwadzieścia dwa sto", "after telefon"},
        {"tel. +48 600 700 800", "telefon plus czterdzieści osiem sześćset siedemset osiemset", "+48"},
        {"dzwoń 12 345 67 89",
         "dzwoń dwanaście trzysta czterdzieści pięć sześćdziesiąt siedem osiemdziesiąt dziewięć",
         "groups no number has"},
        {"600-700-800", "sześćset siedemset osiemset", "three groups joined by '-'"},
        {"tel. 022 123", "telefon zero dwa dwa sto dwadzieścia trzy", "a group starting with 0"},
        {"dzwoni na 0-700, nie", "dzwoni na zero siedemset, nie", "after dzwoni na, groups joined by '-'"},
        {"zadzwoń pod 112.", "zadzwoń pod sto dwanaście.", "one group after zadzwoń pod"},
        {"zadzwoń pod 3,5", "zadzwoń pod trzy przecinek pięć", "must not fire: a decimal"},
        {"skok na 0-700 m", "skok na zero do siedmiuset metrów", "must not fire: no call before"},
        {"600 700 800", "sześćset milionów siedemset tysięcy osiemset", "must not fire: a grouped number"},
        {"nr 5", "numer pięć", "must not fire: one group"},
    });
}

// ++ after a letter reads plus plus, and x, * and × between numbers read razy, even glued
// (1920x1080). # after one capital reads sharp, and $ before a number is said after it.
TEST(Normalize, SymbolsInNamesAndBetweenNumbers) {
    // Hexadecimal, a format's width, a row of three + and a # after more than one letter or after
    // a small letter stay as written. A + is still read after a name or a number.
    expectReadings({
        {"C++", "C plus plus", "in a name"},
        {"g++ i C++.", "g plus plus i C plus plus.", "in names"},
        {"3 x 5", "trzy razy pięć", "x between numbers"},
        {"3*5", "trzy razy pięć", "* between numbers"},
        {"3×5", "trzy razy pięć", "× between numbers"},
        {"1920x1080", "tysiąc dziewięćset dwadzieścia razy tysiąc osiemdziesiąt", "x touching both"},
        {"a +", "a plus", "a lone +"},
        {"$10", "dziesięć dolarów", "a currency before its number"},
        {"10 €", "dziesięć euro", "after it"},
        {"0x1F", "zero x jeden F", "must not fire: a hexadecimal number"},
        {"3 x", "trzy x", "must not fire: no number after"},
        {"\"%.250s\"", "\"%.dwieście pięćdziesiąt s\"",
         "must not fire: a format's width is no unit's number"},
        {"%-10s", "%-dziesięć s", "must not fire: nor after a minus"},
        {"C+B", "C+B", "must not fire: + between letters"},
        {"Canal+", "Canal plus", "one after a name"},
        {"+++ Koniec +++", "+++ Koniec +++", "must not fire: a row of three"},
        {"znaki (160+).", "znaki (sto sześćdziesiąt plus).", "after a number"},
        {"język C# i F#.", "język C sharp i F sharp.", "# in a language's name"},
        {"znak (#) i # sam", "znak (#) i # sam", "must not fire: # alone"},
        {"AB# i x#", "AB# i x#", "must not fire: # after more than one letter, or a small one"},
        {"wartość +/- 5", "wartość plus minus pięć", "+/- alone"},
        {"argument „-0” i x=-1", "argument „minus zero” i x=minus jeden", "a minus after a quote or ="},
    });
}

// More units, glued or after one space: byte and bit sizes, rates per second, frequencies, time,
// areas and volumes with their adjective declined, electric units, and currency codes. Common
// misspellings such as Ghz are accepted.
TEST(Normalize, MoreUnits) {
    // The unit's gender rules the number: 2 min gives dwie minuty and 2 kWh gives dwie. A sign
    // followed by a letter (5 mgła, 5 MBit, 5 PLNx), or one inside a name (pow10l), stays unread.
    expectReadings({
        {"5MB", "pięć megabajtów", "glued to the number"},
        {"106ms", "sto sześć milisekund", "ms"},
        {"2 GB", "dwa gigabajty", "GB"},
        {"1 TB", "jeden terabajt", "TB"},
        {"512 kB", "pięćset dwanaście kilobajtów", "kB"},
        {"1 KB", "jeden kilobajt", "KB"},
        {"8 B", "osiem bajtów", "B"},
        {"100 kB/s", "sto kilobajtów na sekundę", "a rate: per second after the noun"},
        {"2 MB/s", "dwa megabajty na sekundę", "MB/s"},
        {"50 Hz", "pięćdziesiąt herców", "Hz"},
        {"2,4 GHz", "dwa przecinek cztery gigaherca", "GHz"},
        {"1,7Ghz i 100 Mhz", "jeden przecinek siedem gigaherca i sto megaherców", "as often written"},
        {"100 MHz", "sto megaherców", "MHz"},
        {"44 kHz", "czterdzieści cztery kiloherce", "kHz"},
        {"2 min", "dwie minuty", "min: feminine"},
        {"5 min. Potem", "pięć minut. Potem", "min. ending a sentence"},
        {"10 s", "dziesięć sekund", "s"},
        {"3 h", "trzy godziny", "h"},
        {"1 h", "jedna godzina", "one hour"},
        {"50 m2", "pięćdziesiąt metrów kwadratowych", "m2: the adjective declined too"},
        {"2 m2", "dwa metry kwadratowe", "m2"},
        {"1 m3", "jeden metr sześcienny", "m3"},
        {"3 km2", "trzy kilometry kwadratowe", "km2"},
        {"100mph", "sto mil na godzinę", "mph"},
        {"5st.C", "pięć stopni Celsjusza", "st.C"},
        {"do 5 MB", "do pięciu megabajtów", "in the preposition's case"},
        {"z 2 GB", "z dwóch gigabajtów", "z before an amount: the genitive"},
        {"110 V lub 220-240 V", "sto dziesięć woltów lub od dwustu dwudziestu do dwustu czterdziestu woltów",
         "V, and a range of it"},
        {"2 kV", "dwa kilowolty", "kV"},
        {"500 mA", "pięćset miliamperów", "mA"},
        {"3000 mAh", "trzy tysiące miliamperogodzin", "mAh"},
        {"2 kWh", "dwie kilowatogodziny", "kWh: feminine"},
        {"30 dkg", "trzydzieści dekagramów", "dkg"},
        {"1 dag", "jeden dekagram", "dag"},
        {"5 mg", "pięć miligramów", "mg"},
        {"niż 9600 bps", "niż dziewięć tysięcy sześćset bitów na sekundę", "bps"},
        {"2 Mb/s", "dwa megabity na sekundę", "Mb/s, bits, not MB/s"},
        {"do 100 Mbps", "do stu megabitów na sekundę", "Mbps"},
        {"56 kbps", "pięćdziesiąt sześć kilobitów na sekundę", "kbps"},
        {"1 Gb/s", "jeden gigabit na sekundę", "Gb/s"},
        {"5 mgła", "pięć mgła", "must not fire: mg inside a word"},
        {"5 MBit", "pięć MBit", "must not fire: a letter after"},
        {"pow10l", "pow dziesięć l", "must not fire: the number of a name"},
        {"od 0° do 180°", "od zera stopni do stu osiemdziesięciu stopni", "degrees of an angle"},
        {"czcionka 12pt.", "czcionka dwanaście punktów.", "a type size, not pt. (pod tytułem)"},
        {"5 PLN", "pięć złotych", "PLN"},
        {"niż 10 pln", "niż dziesięć złotych", "pln"},
        {"za 10 USD", "za dziesięć dolarów", "USD"},
        {"100 EUR", "sto euro", "EUR"},
        {"5 PLNx", "pięć PLNx", "must not fire: a letter after"},
        {"5 Vip", "pięć Vip", "must not fire: a word of a capital"},
    });
}

// Dots or English commas between groups of three make one number in a chain of two or more groups,
// or in one group before a unit or a plural noun counted. Otherwise the mark is read as a decimal.
TEST(Normalize, DotsBetweenThousands) {
    // 1,500 litra stays a fraction because litra is the form a fraction counts. After dot groups,
    // a comma still starts a decimal fraction (1.500,50 zł).
    expectReadings({
        {"1.500.000", "milion pięćset tysięcy", "a chain of groups"},
        {"2.500 zł", "dwa tysiące pięćset złotych", "one group before a unit"},
        {"do 3.000 złotych", "do trzech tysięcy złotych", "one group before a noun"},
        {"pomięte 45.000 zł", "pomięte czterdzieści pięć tysięcy złotych", "two digits first"},
        {"2.500", "dwa kropka pięćset", "must not fire: one group alone"},
        {"1.500.00", "jeden kropka pięćset kropka zero zero", "must not fire: a group of two"},
        {"1.500,50 zł", "tysiąc pięćset przecinek pięćdziesiąt złotego", "a decimal comma after the groups"},
        {"do 1,000,000 osób", "do miliona osób", "English commas, a chain of two groups"},
        {"w 18,000 lamp", "w osiemnaście tysięcy lamp", "one group before a noun counted in the plural"},
        {"1,500 litra", "jeden przecinek pięćset litra", "must not fire: a noun a fraction counts"},
        {"1,000", "jeden przecinek zero zero zero", "must not fire: one group after a comma is a fraction"},
        {"1,000,00", "jeden przecinek zero zero zero,zero zero", "must not fire: a group of two"},
    });
}

// A slash between numbers, the numerator the smaller, reads as a fraction whose denominator is a
// feminine ordinal. 1/2 before a noun or unit becomes pół, and a whole number before a fraction
// adds i (3 1/2 gives trzy i pół).
TEST(Normalize, Fractions) {
    // 1 1/2 gives półtora, or półtorej before a feminine noun. The fraction is accusative only
    // after a verb of measure such as wynosi. A four-digit whole number, a numerator larger than
    // the denominator, a third part or a letter before stop the rule.
    expectReadings({
        {"1/2", "jedna druga", "alone"},
        {"3/4", "trzy czwarte", "2 to 4: the nominative plural"},
        {"5/6", "pięć szóstych", "5 and more: the genitive plural"},
        {"w 1/3", "w jednej trzeciej", "the locative"},
        {"wynosi 1/10 sekundy", "wynosi jedną dziesiątą sekundy", "after a verb of measure: the accusative"},
        {"zostało 1/3 ciasta", "zostało jedna trzecia ciasta", "must not fire: no verb of measure"},
        {"1/2 szklanki", "pół szklanki", "half of a noun"},
        {"1/2 kg", "pół kilograma", "half of a unit"},
        {"3/4 kg", "trzy czwarte kilograma", "a unit in the genitive"},
        {"3 1/2", "trzy i pół", "after a whole number"},
        {"2 1/2 godziny", "dwie i pół godziny", "the whole number of the noun's gender"},
        {"2 3/4 kg", "dwa i trzy czwarte kilograma", "parts after a whole number"},
        {"1 1/2 kg", "półtora kilograma", "one and a half"},
        {"od 1 1/2 roku", "od półtora roku", "one and a half after a preposition"},
        {"1 1/2 godziny", "półtorej godziny", "one and a half of a feminine noun"},
        {"1000 1/2", "tysiąc jedna druga", "must not fire: a whole number of four digits"},
        {"24/7", "dwadzieścia cztery/siedem", "must not fire: the numerator the larger"},
        {"1/2/3", "jeden/dwa/trzy", "must not fire: a third part"},
        {"a1/2", "a jeden/dwa", "must not fire: a letter before"},
    });
}

// A number joined by a dash or a space to an adjective stem becomes the stem's compound prefix: 25
// gives dwudziestopięcio, 100 stu and 2 dwu.
TEST(Normalize, CompoundAdjectives) {
    // Endings such as -cio and -to that repeat the number are dropped, keeping the space after
    // them. A dash with nothing after it leaves the stem to the next compound (12- i 16-bitowych).
    // -ty and -go make an ordinal, and letters before the number stop the rule.
    expectReadings({
        {"10-letni", "dziesięcioletni", "tens"},
        {"3-piętrowy", "trzypiętrowy", "units"},
        {"10-letniego", "dziesięcioletniego", "any form"},
        {"25-letni", "dwudziestopięcioletni", "tens and units"},
        {"64-bitowy", "sześćdziesięcioczterobitowy", "tens and units"},
        {"100-letni", "stuletni", "a hundred"},
        {"128-bitowy", "stodwudziestoośmiobitowy", "a hundred and more"},
        {"2-osobowy", "dwuosobowy", "two"},
        {"XX-wieczny", "dwudziestowieczny", "a Roman numeral"},
        {"5-cio letni", "pięcio letni", "an ending that repeats the number"},
        {"zamiast 12-to godzinnego", "zamiast dwunasto godzinnego", "the ending of a prefix, the rest apart"},
        {"10 letnią", "dziesięcio letnią", "a compound written apart"},
        {"Użyj 24 godzinnego zapisu", "Użyj dwudziestocztero godzinnego zapisu", "another written apart"},
        {"5 bitów", "pięć bitów", "must not fire: the noun itself"},
        {"8 bitowy", "ośmio bitowy", "a stem's shortest form"},
        {"40/128-bitowy", "czterdziesto/stodwudziestoośmiobitowy", "two compounds sharing their end"},
        {"12- i 16-bitowych", "dwunasto- i szesnastobitowych", "a compound's end left to the next"},
        {"od 5- do 10", "od pięciu- do dziesięciu", "must not fire: no compound after"},
        {"5-ty", "piąty", "must not fire: an ordinal's ending"},
        {"21-go", "dwudziestego pierwszego", "an ordinal's ending"},
        {"UTF-8", "UTF-osiem", "must not fire: letters before"},
        {"--inet4-only", "--inet cztery-only", "must not fire: letters glued before the number"},
    });
}

// Abbreviations of places, titles and persons decline with the name after them, or with the
// preposition before them where the name does not show the case.
TEST(Normalize, AbbreviationsThatInflect) {
    // ul. agrees with a feminine adjective name but takes the preposition's case before a genitive
    // noun. p. is pani before a woman's noun, and b. is bardzo only before an adjective or adverb.
    // A single capital letter with a dot, and pl. before no name, stay as written.
    expectReadings({
        {"ul. Polnej", "ulicy Polnej", "agreeing with an adjective"},
        {"przy ul. Długiej", "przy ulicy Długiej", "the locative"},
        {"na ul. Czarnieckiego", "na ulicy Czarnieckiego", "a name in the genitive: the preposition chooses"},
        {"al. Jerozolimskie", "aleje Jerozolimskie", "a plural name"},
        {"w woj. mazowieckim", "w województwie mazowieckim", "woj."},
        {"pow. krakowski", "powiat krakowski", "pow."},
        {"gm. Zabierzów", "gmina Zabierzów", "gm."},
        {"prof. Nowaka", "profesora Nowaka", "a title beside a name"},
        {"prof. Kowalskiego", "profesora Kowalskiego", "a name declined as an adjective"},
        {"prof. Anna Nowak", "profesor Anna Nowak", "a woman's title stays"},
        {"p. Kowalski", "pan Kowalski", "p. before a man's name"},
        {"Podejście p. ekspedientki", "Podejście pani ekspedientki", "p. before a woman's noun"},
        {"z p. Kowalską", "z panią Kowalską", "p. in the case of a woman's name"},
        {"P. Kowalski", "P. Kowalski", "must not fire: an initial"},
        {"na p. 5", "na p. pięć", "must not fire: p. before no person"},
        {"jest b. mało", "jest bardzo mało", "b. before an adverb"},
        {"b. dobry wynik", "bardzo dobry wynik", "b. before an adjective"},
        {"b. prezes firmy", "b. prezes firmy", "must not fire: b. before a noun"},
        {"B. Gates", "B. Gates", "must not fire: an initial"},
        {"św. Jana", "świętego Jana", "św. agreeing, a man"},
        {"św. Anny", "świętej Anny", "a woman"},
        {"dr. Kowalskim", "doktorem Kowalskim", "dr. with a dot"},
        {"o dr. Kowalskim", "o doktorze Kowalskim", "the locative"},
        {"tzw. wolnym rynku", "tak zwanym wolnym rynku", "tzw. agreeing"},
        {"tzw. pliki", "tak zwane pliki", "in the plural"},
        {"pod nr 5", "pod numerem pięć", "the preposition alone chooses"},
        {"nr tel. 5", "numer telefonu pięć", "nr governs a noun"},
        {"na s. 15", "na stronie piętnaście", "s. before a number"},
        {"Zob. s. 15.", "zobacz stronę piętnaście.", "after zob."},
        {"ul. Polna 5 m. 3", "ulica Polna pięć mieszkanie trzy", "m. in an address"},
        {"ub. roku", "ubiegłego roku", "ub."},
        {"10 lutego br. rozboju", "dziesiątego lutego bieżącego roku rozboju", "br. after a date"},
        {"(przyp. tłum.)", "(przypis tłumacza)", "przyp. tłum."},
        {"100 m n.p.m. Potem", "sto metrów nad poziomem morza. Potem", "n.p.m., its dot ending the sentence"},
        {"(ang. file)", "(angielski file)", "ang."},
        {"kropka radiomaryja kropka pl.", "kropka radiomaryja kropka pl.",
         "must not fire: pl. before no name"},
        {"J. S. Bach", "J. S. Bach", "must not fire: initials"},
    });
}

// A long text is read in parts side by side, and its memory given back as it is read: the reading is
// the same as in one pass.
TEST(Normalize, ALongTextReadsTheSameInPartsAndWhenTaken) {
    // Three lines touching most rules are repeated with random padding until the text passes 6
    // MiB, so parts are cut at many kinds of place.
    const std::string lines = cp1250(
        "Mam 2 siostry i z 3 kolegami jadę o 7:15 na ul. Polną, np. w 2026 r. (tel. 600 700 800).\n"
        "itd.\n\n   Potem: XIX w., 1. miejsce, www.gnu.org, 5MB, 20-30% i 1/2 kg itp.\n"
        "Zob. s. 15 i 3 x 5 = 15, a 40/128-bitowy klucz w latach 70. kosztował 2.500 zł.\n");
    std::string text;
    // The fixed seed makes the text the same in every run. The loop stops once the text reaches 6
    // MiB.
    for (std::mt19937 random(7); text.size() < 6 * 1024 * 1024;) {
        text += lines;
        // Up to four spaces and a number below 3000, ending a sentence or followed by zł, keep the
        // repeats from lining up byte for byte.
        text += std::string(random() % 5, ' ');
        text += std::to_string(random() % 3000) + (random() % 2 ? ". " : " zł\n");
    }
    // The reading in one part is the reference that every other count of parts must match byte for
    // byte.
    const std::string once(normalizeTextInParts(text, &dictionary(), 1).view());
    // Wrapping the comparison in EXPECT_TRUE prints only the part count on failure, not the 6 MiB
    // texts.
    for (unsigned parts : {2u, 3u, 8u})
        EXPECT_TRUE(normalizeTextInParts(text, &dictionary(), parts).view() == once) << parts << " parts";
    // The text is copied into an owned ByteBuffer, which normalizeText takes by move. Its reading
    // must also equal the one-part reading.
    ByteBuffer taken(text.size());
    std::copy(text.begin(), text.end(), taken.data());
    // The bytes are written through data() directly, so setSize must mark them as filled before
    // the buffer is read.
    taken.setSize(text.size());
    EXPECT_TRUE(normalizeText(std::move(taken), &dictionary()).view() == once);
}

// ---- The tagger on its own ---------------------------------------------------------------------------

// The names of the token classes, in the order of TokenValue.
constexpr const char* classNames[] = {"cardinal", "decimal", "measure", "time",         "date",
                                      "year",     "day",     "ordinal", "range",        "fraction",
                                      "compound", "address", "phone",   "abbreviation", "symbol"};
// Adding a token class without naming it here fails to compile, so index() below cannot run past
// the array.
static_assert(std::size(classNames) == std::variant_size_v<normalize::TokenValue>);

// Every token of the text as "class<the bytes it replaces>".
std::vector<std::string> tokensOf(const std::string& text) {
    // Each token is printed as its class name, chosen by the variant's index, and the source bytes
    // from begin to end, turned back into UTF-8.
    std::vector<std::string> found;
    normalize::Lexicon lexicon(&dictionary());
    normalize::Tagger tagger(text, lexicon);
    // next() returns an empty optional once no token is left, which ends the loop.
    while (auto token = tagger.next())
        found.push_back(std::string(classNames[token->value.index()]) + "<" +
                        utf8(text.substr(token->begin, token->end - token->begin)) + ">");
    return found;
}

// Each row lists the tokens found and the bytes each replaces. A year's token includes its r., a
// measure spans from the minus to the counted unit, and the spaces around x belong to its symbol.
TEST(Tagger, FindsEachTokenWithItsClassAndBytes) {
    struct TagCase {
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::vector<TagCase> cases = {
        {"Mam 25 lat, np. w 2026 r. kupiłem", {"cardinal<25>", "abbreviation<np.>", "year<2026 r.>"}},
        {"od -1,5 mln zł do 3 %", {"measure<-1,5 mln zł>", "measure<3 %>"}},
        {"16.12.2026 r., 7:05, 15 maja 2026", {"date<16.12.2026 r.>", "time<7:05>", "day<15>", "year<2026>"}},
        {"1 500 000 i 2.5.1 oraz 15:75",
         {"cardinal<1 500 000>", "decimal<2.5.1>", "cardinal<15>", "cardinal<75>"}},
        {"a + b itd. Konrad", {"symbol<+>", "abbreviation<itd.>"}},
        {"XIX w. i Karol IV w 5. klasie", {"ordinal<XIX w.>", "ordinal<IV>", "ordinal<5.>"}},
        {"10-12 maja, 1/2 kg, 10-letni", {"range<10-12>", "fraction<1/2 kg>", "compound<10-letni>"}},
        {"a@b.pl, /etc/x i tel. 600 700 800",
         {"address<a@b.pl>", "address</etc/x>", "abbreviation<tel.>", "phone<600 700 800>"}},
        {"3 x 5", {"cardinal<3>", "symbol< x >", "cardinal<5>"}},
        {"bez liczb", {}},
    };
    // Texts are converted before tagging; the expected strings are UTF-8 because tokensOf turns
    // the bytes back.
    for (const TagCase& c : cases) EXPECT_EQ(tokensOf(cp1250(c.text)), c.tokens) << c.text;
}

// The first token of the text.
normalize::Token firstToken(const std::string& text) {
    // The lexicon and the tagger are local to this helper; only the Token returned by value
    // outlives the call.
    normalize::Lexicon lexicon(&dictionary());
    normalize::Tagger tagger(text, lexicon);
    std::optional<normalize::Token> token = tagger.next();
    // A text with no token fails the test here, and a default Token is returned so the caller
    // still gets a value.
    EXPECT_TRUE(token) << text;
    return token.value_or(normalize::Token{});
}

// z may govern the genitive or the instrumental, and the tagger hands on both. The noun's readings
// come along too, so agreement can choose later.
TEST(Tagger, FindsWhatGovernsANumberAndTheNounAfterIt) {
    using normalize::CardinalToken;
    const std::string text = cp1250("z 3 kolegami");
    const normalize::Token token = firstToken(text);
    const auto* cardinal = std::get_if<CardinalToken>(&token.value);
    ASSERT_TRUE(cardinal);
    // Both cases z can govern are kept in the set, not just one.
    EXPECT_TRUE(cardinal->context.governed.cases.has(Case::gen));
    EXPECT_TRUE(cardinal->context.governed.cases.has(Case::inst));
    // kolegami fits the plural men's instrumental and not the singular one, so casesOf separates
    // number and gender.
    EXPECT_TRUE(cardinal->context.following.casesOf(normalize::Number::plural, Gender::m1).has(Case::inst));
    EXPECT_FALSE(
        cardinal->context.following.casesOf(normalize::Number::singular, Gender::m1).has(Case::inst));

    // Mam governs nothing and no noun follows 5, so both sides of the context come out empty.
    const normalize::Token alone = firstToken(cp1250("Mam 5."));
    const auto* bare = std::get_if<CardinalToken>(&alone.value);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->context.governed.any());
    EXPECT_TRUE(bare->context.following.empty());
}

// The tagger splits one measure into its sign, its whole digits, its separator, its fraction, its
// multiplier and the unit counted. It then gives a year with its preposition's case, and an
// abbreviation that ends the sentence.
TEST(Tagger, HandsOnTheParts) {
    const std::string text = cp1250("(-1 500,05 tys. zł) w 2026 r. itd. Tak");
    normalize::Lexicon lexicon(&dictionary());
    normalize::Tagger tagger(text, lexicon);
    const auto amount = tagger.next();
    ASSERT_TRUE(amount);
    const auto& measure = std::get<normalize::MeasureToken>(amount->value);
    EXPECT_TRUE(measure.number.minus);
    // The whole part keeps its group space as written, without the minus, and the fraction keeps
    // its leading zero.
    EXPECT_EQ(measure.number.whole, "1 500");
    EXPECT_EQ(measure.number.separator, ',');
    EXPECT_EQ(measure.number.fraction, "05");
    // unit holds the multiplier tys. and counted holds the currency; both are reached through ->.
    EXPECT_EQ(measure.unit->sign.view(), "tys.");
    EXPECT_EQ(measure.counted->sign.view(), cp1250("zł"));
    // The bracket after the amount means it ends no sentence.
    EXPECT_FALSE(amount->endsSentence);
    const auto year = tagger.next();
    ASSERT_TRUE(year);
    // The year is kept as a number, its case is the locative from w, and withYearWord records the
    // r. after it.
    EXPECT_EQ(std::get<normalize::YearToken>(year->value).year, 2026u);
    EXPECT_EQ(std::get<normalize::YearToken>(year->value).grammaticalCase, Case::loc);
    EXPECT_TRUE(std::get<normalize::YearToken>(year->value).withYearWord);
    const auto etc = tagger.next();
    ASSERT_TRUE(etc);
    // itd. before the capital of Tak ends the sentence.
    EXPECT_TRUE(etc->endsSentence);
    // Tak holds no token, so the tagger is exhausted.
    EXPECT_FALSE(tagger.next());
}

// The scan's fast form stops wherever the scan itself may stop, in every block of real and of random text.
TEST(Tagger, TheFastScanMissesNoStop) {
    // Real text holding most token starts comes first, then 20000 random bytes appended after it.
    std::string text = cp1250(
        "Dnia 16.12.2026 r. o godz. 7:05 prof. Nowak, m.in. autor tzw. raportu nr 5 (zob. www.gnu.org/x, "
        "kontakt@firma.pl, /etc/passwd), powiedział: XIX w. i Karol IV, mgr Dr Wg itd itp & + = § C++ Nr.");
    std::mt19937 random(1234);
    for (int i = 0; i < 20000; ++i) {
        // Bytes the scan cares about more often than others.
        static const std::string likely = "0123456789.:/@&+=\xA7rgdptwnIVXLCDMaz \n-";
        // In a third of draws any byte is taken; otherwise a byte from the likely set.
        text.push_back(random() % 3 == 0 ? static_cast<char>(random() % 256)
                                         : likely[random() % likely.size()]);
    }
    // The scan functions take unsigned bytes, so high code page 1250 bytes compare as 128 to 255
    // rather than as negative values.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // One candidatesAt call covers this many bytes, one bit of its mask for each.
    const std::size_t width = normalize::candidateBlockWidth();
    // Blocks start at 1 and end a byte short of the text's end, so a byte exists before each block
    // and one after it.
    for (std::size_t at = 1; at + width + 1 <= text.size(); at += width) {
        // Bit i of the mask is set where position at + i may be a stop.
        const std::uint32_t candidates = normalize::candidatesAt(bytes, at);
        for (std::size_t i = 0; i < width; ++i) {
            // The fast form may flag more positions than mayStop does, but every position mayStop
            // accepts must have its bit. The assertion ends the test at the first miss and prints
            // the byte's value.
            if (normalize::mayStop(bytes, text.size(), at + i)) {
                ASSERT_TRUE(candidates & (1u << i))
                    << "a stop missed at " << at + i << ": byte " << static_cast<int>(bytes[at + i]);
            }
        }
    }
}

// ---- Choosing a form -----------------------------------------------------------------------------------

// The readings of a word in the real dictionary.
normalize::Readings readingsOf(std::string_view utf8Word) {
    // The lexicon is built for each call, and readingsOf is given the word in code page 1250.
    normalize::Lexicon lexicon(&dictionary());
    return lexicon.readingsOf(cp1250(utf8Word));
}

// countForm gives the form the number itself takes and whether it is a collective numeral, from
// the number and its context.
TEST(Agreement, ANumberTakesItsFormFromTheNounAndThePreposition) {
    using normalize::Form;
    using normalize::Number;
    // Each row holds a number, the noun after it, what governs it, the expected form and whether a
    // collective is expected.
    struct CountCase {
        std::uint64_t number;
        const char* noun;
        normalize::Government governed;
        Form form;
        bool collective;
    };
    // An empty Government means nothing before the number governs it.
    const normalize::Government none{};
    // 2 braci gives the m1 plural accusative (dwóch), 5 lat after o gives the accusative, and 2
    // dzieci is collective. Without a noun, the gender falls to m3 and the case comes from the
    // government: genitive after gen, instrumental after miedzy, nominative with none.
    const std::vector<CountCase> cases = {
        {2, "siostry", none, {Case::nom, Gender::f, Number::plural}, false},
        {2, "braci", none, {Case::acc, Gender::m1, Number::plural}, false},
        {2, "panowie", none, {Case::nom, Gender::m1, Number::plural}, false},
        {5, "kotów", none, {Case::nom, Gender::m2, Number::plural}, false},
        {3, "kolegami", normalize::governed::z, {Case::inst, Gender::m1, Number::plural}, false},
        {40, "stopni", normalize::governed::gen, {Case::gen, Gender::m3, Number::plural}, false},
        {5, "lat", normalize::governed::o, {Case::acc, Gender::m3, Number::plural}, false},
        {1, "książka", none, {Case::nom, Gender::f, Number::singular}, false},
        {2, "dzieci", none, {Case::nom, Gender::n, Number::plural}, true},
        {40, "", normalize::governed::gen, {Case::gen, Gender::m3, Number::plural}, false},
        {0, "", normalize::governed::miedzy, {Case::inst, Gender::m3, Number::plural}, false},
        {5, "", none, {Case::nom, Gender::m3, Number::plural}, false},
    };
    for (const CountCase& c : cases) {
        normalize::Context context;
        context.governed = c.governed;
        // An empty noun leaves following unset, so the number is tested with no noun after it.
        if (*c.noun) context.following = readingsOf(c.noun);
        const normalize::CountForm got = normalize::countForm(c.number, context);
        EXPECT_EQ(got.form, c.form) << c.number << " " << c.noun;
        EXPECT_EQ(got.collective, c.collective) << c.number << " " << c.noun;
    }
}

// nounForm gives an abbreviation's noun form from the readings of the name after it, the
// government before it, and a gender and case passed in.
TEST(Agreement, AnAbbreviationsNounAgreesAsItsKindDoes) {
    using normalize::Number;
    const normalize::Government none{};
    // A place with the adjective of its name; a person's title with the name itself.
    EXPECT_EQ(normalize::nounForm(readingsOf("Polnej"), none, Gender::f, Case::nom).grammaticalCase,
              Case::gen);
    // Jerozolimskie makes the noun plural, as aleje is in the reading table.
    EXPECT_EQ(normalize::nounForm(readingsOf("Jerozolimskie"), none, Gender::f, Case::nom).number,
              Number::plural);
    // Tysiąclecia is a noun in the genitive, so a neuter noun before it stays nominative
    // (osiedle).
    EXPECT_EQ(normalize::nounForm(readingsOf("Tysiąclecia"), none, Gender::n, Case::nom).grammaticalCase,
              Case::nom);
    // A title takes the case of the name beside it: Nowakowi is dative.
    EXPECT_EQ(normalize::nounForm(readingsOf("Nowakowi"), none, Gender::m1, Case::nom).grammaticalCase,
              Case::dat);
    // With no readings, the government alone decides, and w gives the locative.
    EXPECT_EQ(normalize::nounForm({}, normalize::governed::w, Gender::f, Case::nom).grammaticalCase,
              Case::loc);
}

// ---- The declension tables -------------------------------------------------------------------------------

template <class Write>
std::string wordsOf(Write&& write) {
    // Runs the writer on Words over a fresh OutputBuffer and returns what it wrote, in UTF-8.
    normalize::OutputBuffer out(0);
    normalize::Words words(out);
    write(words);
    return utf8(out.view());
}

// The number is fixed to plural here; the declension table varies only case and gender.
std::string cardinalIn(std::uint64_t number, Case c, Gender g) {
    return wordsOf([&](normalize::Words& w) {
        normalize::addCardinal(number, {c, g, normalize::Number::plural}, w);
    });
}

// The loop casts 0 to 5 to Case, so each row's columns must follow Case's order.
TEST(Declension, CardinalsInEveryCaseAndGender) {
    struct Row {
        std::uint64_t number;
        Gender gender;
        std::vector<std::string> cases;  // nominative, genitive, dative, accusative, instrumental, locative
    };
    // 1 in m1 differs from m3 only in the accusative (jednego), and 5 in m1 is pięciu even in the
    // nominative. 1200 declines both tysiąc and dwieście. 21 keeps jeden in every case, while 22
    // declines dwie.
    const std::vector<Row> rows = {
        {1, Gender::m3, {"jeden", "jednego", "jednemu", "jeden", "jednym", "jednym"}},
        {1, Gender::m1, {"jeden", "jednego", "jednemu", "jednego", "jednym", "jednym"}},
        {1, Gender::f, {"jedna", "jednej", "jednej", "jedną", "jedną", "jednej"}},
        {1, Gender::n, {"jedno", "jednego", "jednemu", "jedno", "jednym", "jednym"}},
        {2, Gender::m3, {"dwa", "dwóch", "dwóm", "dwa", "dwoma", "dwóch"}},
        {2, Gender::f, {"dwie", "dwóch", "dwóm", "dwie", "dwiema", "dwóch"}},
        {2, Gender::m1, {"dwaj", "dwóch", "dwóm", "dwóch", "dwoma", "dwóch"}},
        {4, Gender::m1, {"czterej", "czterech", "czterem", "czterech", "czterema", "czterech"}},
        {5, Gender::m3, {"pięć", "pięciu", "pięciu", "pięć", "pięcioma", "pięciu"}},
        {5, Gender::m1, {"pięciu", "pięciu", "pięciu", "pięciu", "pięcioma", "pięciu"}},
        {21,
         Gender::f,
         {"dwadzieścia jeden", "dwudziestu jeden", "dwudziestu jeden", "dwadzieścia jeden",
          "dwudziestoma jeden", "dwudziestu jeden"}},
        {22,
         Gender::f,
         {"dwadzieścia dwie", "dwudziestu dwóch", "dwudziestu dwóm", "dwadzieścia dwie",
          "dwudziestoma dwiema", "dwudziestu dwóch"}},
        {500, Gender::m3, {"pięćset", "pięciuset", "pięciuset", "pięćset", "pięciuset", "pięciuset"}},
        {1200,
         Gender::m3,
         {"tysiąc dwieście", "tysiąca dwustu", "tysiącu dwustu", "tysiąc dwieście", "tysiącem dwustoma",
          "tysiącu dwustu"}},
        {2000,
         Gender::m3,
         {"dwa tysiące", "dwóch tysięcy", "dwóm tysiącom", "dwa tysiące", "dwoma tysiącami",
          "dwóch tysiącach"}},
        {0, Gender::m3, {"zero", "zera", "zeru", "zero", "zerem", "zerze"}},
    };
    for (const Row& row : rows)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cardinalIn(row.number, static_cast<Case>(c), row.gender), row.cases[c])
                << row.number << " in case " << c;
}

// addOrdinal declines only the last words as an adjective: 2026 in the locative is dwa tysiące
// dwudziestym szóstym. Round thousands and hundreds fuse into one word (dwutysięcznym, tysiąc
// dziewięćsetnego, dwa tysiące setnego).
TEST(Declension, OrdinalsAreAdjectives) {
    using normalize::Form;
    using normalize::Number;
    struct OrdinalCase {
        std::uint64_t number;
        Form form;
        std::string words;
    };
    // 19 in the accusative differs by gender: m3 gives dziewiętnasty and m2 gives dziewiętnastego.
    // 2 in the m1 plural nominative is drudzy.
    const std::vector<OrdinalCase> cases = {
        {1, {Case::nom, Gender::m3, Number::singular}, "pierwszy"},
        {1, {Case::nom, Gender::n, Number::singular}, "pierwsze"},
        {1, {Case::nom, Gender::m1, Number::plural}, "pierwsi"},
        {2, {Case::gen, Gender::f, Number::singular}, "drugiej"},
        {2, {Case::nom, Gender::m1, Number::plural}, "drudzy"},
        {3, {Case::nom, Gender::f, Number::singular}, "trzecia"},
        {3, {Case::acc, Gender::f, Number::singular}, "trzecią"},
        {5, {Case::loc, Gender::f, Number::singular}, "piątej"},
        {19, {Case::acc, Gender::m3, Number::singular}, "dziewiętnasty"},
        {19, {Case::acc, Gender::m2, Number::singular}, "dziewiętnastego"},
        {70, {Case::loc, Gender::m3, Number::plural}, "siedemdziesiątych"},
        {125, {Case::nom, Gender::m3, Number::singular}, "sto dwudziesty piąty"},
        {2026, {Case::loc, Gender::m3, Number::singular}, "dwa tysiące dwudziestym szóstym"},
        {1900, {Case::gen, Gender::m3, Number::singular}, "tysiąc dziewięćsetnego"},
        {2000, {Case::inst, Gender::m3, Number::singular}, "dwutysięcznym"},
        {2100, {Case::gen, Gender::m3, Number::singular}, "dwa tysiące setnego"},
    };
    for (const OrdinalCase& c : cases)
        EXPECT_EQ(wordsOf([&](normalize::Words& w) { normalize::addOrdinal(c.number, c.form, w); }), c.words)
            << c.number;
}

// ordinalFormEndingIn maps a written ending after a number to the ordinal form it marks, or gives
// nothing when the ending is not an ordinal's.
TEST(Declension, OrdinalFormsByTheirWrittenEnding) {
    using normalize::Number;
    // 90 with -tych gives a genitive plural (dziewięćdziesiątych), so both the case and the number
    // are checked.
    EXPECT_EQ(normalize::ordinalFormEndingIn(90, cp1250("tych"))->grammaticalCase, Case::gen);
    EXPECT_EQ(normalize::ordinalFormEndingIn(90, cp1250("tych"))->number, Number::plural);
    // 2 with -gi marks the nominative (drugi).
    EXPECT_EQ(normalize::ordinalFormEndingIn(2, cp1250("gi"))->grammaticalCase, Case::nom);
    // letni and bit are no ordinal endings, so the result is empty.
    EXPECT_FALSE(normalize::ordinalFormEndingIn(10, cp1250("letni")));
    EXPECT_FALSE(normalize::ordinalFormEndingIn(5, cp1250("bit")));
}

// addCollective writes a collective numeral in a case: 2 in the nominative is dwoje and 3 in the
// genitive is trojga.
TEST(Declension, CollectivesAndCompounds) {
    EXPECT_EQ(wordsOf([](normalize::Words& w) { normalize::addCollective(2, Case::nom, w); }), "dwoje");
    EXPECT_EQ(wordsOf([](normalize::Words& w) { normalize::addCollective(3, Case::gen, w); }), "trojga");
    EXPECT_EQ(wordsOf([](normalize::Words& w) { normalize::addCollective(4, Case::inst, w); }), "czworgiem");
    // addInCompounds writes the prefix a number takes in a compound: 1 gives jedno, 2 dwu, 100 stu
    // and 1000 tysiąc, and tens and units fuse (stodwudziestoośmio).
    for (const auto& [number, words] :
         std::vector<std::pair<unsigned, std::string>>{{1, "jedno"},
                                                       {2, "dwu"},
                                                       {10, "dziesięcio"},
                                                       {25, "dwudziestopięcio"},
                                                       {100, "stu"},
                                                       {128, "stodwudziestoośmio"},
                                                       {1000, "tysiąc"}})
        EXPECT_EQ(wordsOf([&](normalize::Words& w) { normalize::addInCompounds(number, w); }), words)
            << number;
}

// nounAfter gives the noun's form after a count, from the count and the number's case and gender.
TEST(Declension, NounsAfterANumber) {
    using normalize::Count;
    using normalize::Form;
    using normalize::nounAfter;
    using normalize::Number;
    // After one, the noun keeps the case in the singular.
    EXPECT_EQ(nounAfter(Count::one, Case::inst, Gender::f), (Form{Case::inst, Gender::f, Number::singular}));
    EXPECT_EQ(nounAfter(Count::few, Case::nom, Gender::m3), (Form{Case::nom, Gender::m3, Number::plural}));
    // After a few in the m1 accusative, the noun turns genitive (dwóch braci).
    EXPECT_EQ(nounAfter(Count::few, Case::acc, Gender::m1), (Form{Case::gen, Gender::m1, Number::plural}));
    // After many in the nominative, the noun is genitive plural.
    EXPECT_EQ(nounAfter(Count::many, Case::nom, Gender::f), (Form{Case::gen, Gender::f, Number::plural}));
    // After many in an oblique case such as the dative, the noun keeps that case.
    EXPECT_EQ(nounAfter(Count::many, Case::dat, Gender::f), (Form{Case::dat, Gender::f, Number::plural}));
}

}  // namespace
}  // namespace mowa
