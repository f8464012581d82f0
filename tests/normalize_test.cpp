// Text normalisation: for each rule a table of texts and what is read for them, the places where the
// rule must not fire among them; then the tagger and the verbalisers, each on its own.

#include "normalize/normalize.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <iterator>
#include <variant>
#include <string_view>
#include <vector>

#include "normalize/lexicon.h"
#include "normalize/output_buffer.h"
#include "normalize/tagger.h"
#include "normalize/verbalizers.h"
#include "text/text_encoding.h"

namespace mowa {
namespace {

// The test sources are UTF-8; the normalisation reads and writes code page 1250.
std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));
}

// Code page 1250 back to UTF-8, so a failure shows words a reader can check.
std::string utf8(std::string_view text) {
    iconv_t cd = ::iconv_open("UTF-8", "CP1250");
    std::string out(text.size() * 3, '\0');
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    std::size_t inLeft = text.size(), outLeft = out.size();
    const bool converted = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    if (!converted) return std::string(text);
    out.resize(out.size() - outLeft);
    return out;
}

std::string normalized(std::string_view text) {
    return std::string(normalizeText(text).view());
}

struct Case {
    std::string text;  // UTF-8 here, code page 1250 for the normalisation
    std::string read;  // what the normalisation gives, in UTF-8 here
    const char* note;
};

void expectReadings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string got = normalized(cp1250(c.text));
        EXPECT_EQ(got, cp1250(c.read)) << c.note << "\n  text: " << c.text << "\n  read: " << utf8(got);
    }
}

// ---- The rules, through normalizeText --------------------------------------------------------------

TEST(Normalize, CardinalNumbers) {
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

TEST(Normalize, GroupedThousands) {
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
    });
}

TEST(Normalize, Decimals) {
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
    });
}

TEST(Normalize, Minus) {
    expectReadings({
        {"-5", "minus pięć", "at the start of the text"},
        {"od -5 do", "od minus pięć do", "after a space"},
        {"a\n-5", "a\nminus pięć", "after a line end"},
        {"(-2,5)", "(minus dwa przecinek pięć)", "after a bracket, with a fraction"},
        {"-1 °C", "minus jeden stopień Celsjusza", "with a unit"},
        {"5-3", "pięć-trzy", "between numbers: a range, not a minus"},
        {"a-5", "a-pięć", "after a letter"},
        {"- 5", "- pięć", "not directly before the number"},
    });
}

TEST(Normalize, Percent) {
    expectReadings({
        {"25%", "dwadzieścia pięć procent", "directly after the number"},
        {"25 %", "dwadzieścia pięć procent", "after one space"},
        {"1%", "jeden procent", "procent in every form"},
        {"2,5%", "dwa przecinek pięć procent", "after a fraction too"},
        {"25  %", "dwadzieścia pięć  %", "two spaces: not the number's"},
    });
}

TEST(Normalize, Times) {
    expectReadings({
        {"7:05", "siódma zero pięć", "minutes 01 to 09: zero and the digit"},
        {"07:05", "siódma zero pięć", "a two-digit hour with its zero"},
        {"12:00", "dwunasta zero zero", "minutes 00"},
        {"21:30", "dwudziesta pierwsza trzydzieści", "an hour of two ordinal words"},
        {"23:59", "dwudziesta trzecia pięćdziesiąt dziewięć", "the last minute of the day"},
        {"0:15", "zero piętnaście", "hour 0"},
        {"15:75", "piętnaście:siedemdziesiąt pięć", "minutes above 59: two numbers"},
        {"24:00", "dwadzieścia cztery:zero zero", "an hour above 23"},
        {"7:5", "siedem:pięć", "minutes of one digit"},
        {"7:055", "siedem:zero pięć pięć", "minutes of three digits"},
        {"123:45", "sto dwadzieścia trzy:czterdzieści pięć", "an hour of three digits"},
    });
}

TEST(Normalize, Dates) {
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
    });
}

TEST(Normalize, YearsWithR) {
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
        {"w 20 r.", "w dwadzieścia r.", "a year has four digits"},
        {"w 2026 rok", "w dwa tysiące dwadzieścia sześć rok", "rok is no r."},
        {"w 0999 r.", "w zero dziewięć dziewięć dziewięć r.", "nor does it start with 0"},
    });
}

TEST(Normalize, UnitsAndCurrencies) {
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
        {"1 €", "jeden euro", "€ singular"},
        {"5 metrów", "pięć metrów", "m followed by a letter is no unit"},
        {"5 gramów", "pięć gramów", "g followed by a letter"},
        {"5 ml", "pięć ml", "nor is m before l"},
        {"5 m.", "pięć metrów.", "a dot after a unit is no letter"},
        {"5  zł", "pięć  zł", "two spaces: not the number's"},
    });
}

TEST(Normalize, Abbreviations) {
    expectReadings({
        {"np. to", "na przykład to", "np."},
        {"tzn. to", "to znaczy to", "tzn."},
        {"tzw. to", "tak zwany to", "tzw."},
        {"tj. to", "to jest to", "tj."},
        {"m.in. to", "między innymi to", "m.in."},
        {"ok. to", "około to", "ok."},
        {"wg mnie", "według mnie", "wg, no dot"},
        {"ul. Długa", "ulica Długa", "ul."},
        {"al. Róż", "aleja Róż", "al."},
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
        {"godz. 7", "godzina siedem", "godz."},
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
        {"www.ok.pl", "www.ok.pl", "after a dot that ends a word"},
        {"np.Ala", "na przykład Ala", "a letter touching the dot"},
        {"(np. to)", "(na przykład to)", "after a bracket"},
    });
}

TEST(Normalize, AbbreviationsWhoseDotMayEndASentence) {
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
        {"np. Nowak", "na przykład Nowak", "np. never ends a sentence"},
    });
}

TEST(Normalize, Symbols) {
    expectReadings({
        {"2 + 2 = 4", "dwa plus dwa równa się cztery", "+ and ="},
        {"Kowalski & syn", "Kowalski i syn", "&"},
        {"§ 5", "paragraf pięć", "§ at the start of the text"},
        {"art. 5\n§ 2", "art. pięć\nparagraf dwa", "§ after a line end"},
        {"a +", "a plus", "+ at the end of the text"},
        {"A&B", "A&B", "touching letters"},
        {"C++", "C++", "two together"},
        {"1+1", "jeden+jeden", "touching numbers"},
        {"§5", "§pięć", "touching a number"},
    });
}

TEST(Normalize, SpacingAroundTokens) {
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

TEST(Normalize, TextWithoutTokensStaysByteForByte) {
    // Every byte but the digits and the symbols, in words and between them: nothing here is read.
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if ((b >= '0' && b <= '9') || b == '&' || b == '+' || b == '=' || b == 0xA7) continue;
        bytes.push_back(static_cast<char>(b));
    }
    const std::vector<std::string> texts = {
        bytes,
        std::string("a\0b c\\\\d", 8),
        cp1250("Zażółć gęślą jaźń. Konrad, imię, okno, plac, nrx, tys. m. wgrać, itd-x."),
        "",
    };
    for (const std::string& text : texts) EXPECT_EQ(normalized(text), text) << utf8(text);
}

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

// ---- The tagger on its own ---------------------------------------------------------------------------

// The names of the token classes, in the order of TokenValue.
constexpr const char* classNames[] = {"cardinal", "decimal", "measure",  "time",     "date",
                                      "year",     "day",     "ordinal",  "range",    "fraction",
                                      "compound", "address", "phone",    "abbreviation", "symbol"};
static_assert(std::size(classNames) == std::variant_size_v<normalize::TokenValue>);

// Every token of the text as "class<the bytes it replaces>".
std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> found;
    normalize::Lexicon lexicon(nullptr);
    normalize::Tagger tagger(text, lexicon);
    while (auto token = tagger.next())
        found.push_back(std::string(classNames[token->value.index()]) + "<" +
                        utf8(text.substr(token->begin, token->end - token->begin)) + ">");
    return found;
}

TEST(Tagger, FindsEachTokenWithItsClassAndBytes) {
    struct TagCase {
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::vector<TagCase> cases = {
        {"Mam 25 lat, np. w 2026 r. kupiłem", {"cardinal<25>", "abbreviation<np.>", "year<2026 r.>"}},
        {"od -1,5 mln zł do 3 %", {"measure<-1,5 mln zł>", "measure<3 %>"}},
        {"16.12.2026 r., 7:05, 15 maja 2026",
         {"date<16.12.2026 r.>", "time<7:05>", "day<15>", "year<2026>"}},
        {"1 500 000 i 2.5.1 oraz 15:75",
         {"cardinal<1 500 000>", "decimal<2.5.1>", "cardinal<15>", "cardinal<75>"}},
        {"a + b itd. Konrad", {"symbol<+>", "abbreviation<itd.>"}},
        {"bez liczb", {}},
    };
    for (const TagCase& c : cases) EXPECT_EQ(tokensOf(cp1250(c.text)), c.tokens) << c.text;
}

}  // namespace
}  // namespace mowa
