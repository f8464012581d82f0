/*
 * Declension tables for the nouns read after numbers and abbreviations, one NounForms constant per
 * noun. Each constant gives the singular row and then the plural row, six forms each in the column
 * order of the header above (there is no vocative), and a gender from morphology.h's Gender where
 * one is written. Where none is written, the gender is left to NounForms' own default. The
 * constants are inline constexpr, so each has a single address in the whole program, and
 * `numberedParts` can hold pointers to them.
 */
#pragma once
// The nouns the normalisation declines: units and currencies, and the words abbreviations stand for,
// each as a grammar book gives its declension (see NounForms).

#include "normalize/number_words.h"

namespace mowa::normalize::nouns {

// clang-format off
//                                   nominative      genitive         dative            accusative      instrumental      locative
inline constexpr NounForms zloty    {{"złoty",       "złotego",       "złotemu",        "złoty",        "złotym",         "złotym"},
                                     {"złote",       "złotych",       "złotym",         "złote",        "złotymi",        "złotych"}};
// The genitive plural is "groszy", not "groszów", so "pięć groszy" comes straight from this table.
inline constexpr NounForms grosz    {{"grosz",       "grosza",        "groszowi",       "grosz",        "groszem",        "groszu"},
                                     {"grosze",      "groszy",        "groszom",        "grosze",       "groszami",       "groszach"}};
// Gender::m2 makes the accusative singular the genitive, "dolara" ("mam jednego dolara"), while
// the accusative plural stays the nominative, "dolary", as it does for every gender but m1.
inline constexpr NounForms dolar    {{"dolar",       "dolara",        "dolarowi",       "dolara",       "dolarem",        "dolarze"},
                                     {"dolary",      "dolarów",       "dolarom",        "dolary",       "dolarami",       "dolarach"}, Gender::m2};
// Indeclinable: all twelve forms are the same word, so case and number change nothing but the
// gender, Gender::n, which the numeral before it agrees with ("dwa euro").
inline constexpr NounForms euro     {{"euro",        "euro",          "euro",           "euro",         "euro",           "euro"},
                                     {"euro",        "euro",          "euro",           "euro",         "euro",           "euro"}, Gender::n};
// After a number with a fraction "procent" stays as it is: "dwa przecinek pięć procent".
inline constexpr NounForms procent  {{"procent",     "procent",      "procentowi",     "procent",      "procentem",      "procencie"},
                                     {"procent",     "procent",       "procentom",      "procent",      "procentami",     "procentach"}};
// Inanimate: the accusative singular is the nominative, "metr", unlike "dolar" above.
inline constexpr NounForms metr     {{"metr",        "metra",         "metrowi",        "metr",         "metrem",         "metrze"},
                                     {"metry",       "metrów",        "metrom",         "metry",        "metrami",        "metrach"}};
// Same endings as "metr", the prefix changing nothing in the declension.
inline constexpr NounForms kilometr {{"kilometr",    "kilometra",     "kilometrowi",    "kilometr",     "kilometrem",     "kilometrze"},
                                     {"kilometry",   "kilometrów",    "kilometrom",     "kilometry",    "kilometrami",    "kilometrach"}};
// Declined as "metr".
inline constexpr NounForms centymetr{{"centymetr",   "centymetra",    "centymetrowi",   "centymetr",    "centymetrem",    "centymetrze"},
                                     {"centymetry",  "centymetrów",   "centymetrom",    "centymetry",   "centymetrami",   "centymetrach"}};
// Declined as "metr".
inline constexpr NounForms milimetr {{"milimetr",    "milimetra",     "milimetrowi",    "milimetr",     "milimetrem",     "milimetrze"},
                                     {"milimetry",   "milimetrów",    "milimetrom",     "milimetry",    "milimetrami",    "milimetrach"}};
// The locative singular is "kilogramie": after m the ending is -ie with no change to the stem.
inline constexpr NounForms kilogram {{"kilogram",    "kilograma",     "kilogramowi",    "kilogram",     "kilogramem",     "kilogramie"},
                                     {"kilogramy",   "kilogramów",    "kilogramom",     "kilogramy",    "kilogramami",    "kilogramach"}};
// Genitive singular "grama", with -a as for "kilogram".
inline constexpr NounForms gram     {{"gram",        "grama",         "gramowi",        "gram",         "gramem",         "gramie"},
                                     {"gramy",       "gramów",        "gramom",         "gramy",        "gramami",        "gramach"}};
// Locative singular "litrze": r becomes rz before the -e ending, as in "metrze".
inline constexpr NounForms litr     {{"litr",        "litra",         "litrowi",        "litr",         "litrem",         "litrze"},
                                     {"litry",       "litrów",        "litrom",         "litry",        "litrami",        "litrach"}};
// The stem loses its e when declined ("stopnia"), and the genitive plural is "stopni", with no
// -ów.
inline constexpr NounForms stopien  {{"stopień",     "stopnia",       "stopniowi",      "stopień",      "stopniem",       "stopniu"},
                                     {"stopnie",     "stopni",        "stopniom",       "stopnie",      "stopniami",      "stopniach"}};
// Locative singular "bajcie": t becomes c before -ie. The genitive singular takes -a, while "bit"
// below takes -u.
inline constexpr NounForms bajt     {{"bajt",        "bajta",         "bajtowi",        "bajt",         "bajtem",         "bajcie"},
                                     {"bajty",       "bajtów",        "bajtom",         "bajty",        "bajtami",        "bajtach"}};
// Declined as "bajt".
inline constexpr NounForms kilobajt {{"kilobajt",    "kilobajta",     "kilobajtowi",    "kilobajt",     "kilobajtem",     "kilobajcie"},
                                     {"kilobajty",   "kilobajtów",    "kilobajtom",     "kilobajty",    "kilobajtami",    "kilobajtach"}};
// Declined as "bajt".
inline constexpr NounForms megabajt {{"megabajt",    "megabajta",     "megabajtowi",    "megabajt",     "megabajtem",     "megabajcie"},
                                     {"megabajty",   "megabajtów",    "megabajtom",     "megabajty",    "megabajtami",    "megabajtach"}};
// Declined as "bajt".
inline constexpr NounForms gigabajt {{"gigabajt",    "gigabajta",     "gigabajtowi",    "gigabajt",     "gigabajtem",     "gigabajcie"},
                                     {"gigabajty",   "gigabajtów",    "gigabajtom",     "gigabajty",    "gigabajtami",    "gigabajtach"}};
// Declined as "bajt".
inline constexpr NounForms terabajt {{"terabajt",    "terabajta",     "terabajtowi",    "terabajt",     "terabajtem",     "terabajcie"},
                                     {"terabajty",   "terabajtów",    "terabajtom",     "terabajty",    "terabajtami",    "terabajtach"}};
// Locative singular "hercu", with -u after c, not -ie.
inline constexpr NounForms herc     {{"herc",        "herca",         "hercowi",        "herc",         "hercem",         "hercu"},
                                     {"herce",       "herców",        "hercom",         "herce",        "hercami",        "hercach"}};
// Declined as "herc".
inline constexpr NounForms kiloherc {{"kiloherc",    "kiloherca",     "kilohercowi",    "kiloherc",     "kilohercem",     "kilohercu"},
                                     {"kiloherce",   "kiloherców",    "kilohercom",     "kiloherce",    "kilohercami",    "kilohercach"}};
// Declined as "herc".
inline constexpr NounForms megaherc {{"megaherc",    "megaherca",     "megahercowi",    "megaherc",     "megahercem",     "megahercu"},
                                     {"megaherce",   "megaherców",    "megahercom",     "megaherce",    "megahercami",    "megahercach"}};
// Declined as "herc".
inline constexpr NounForms gigaherc {{"gigaherc",    "gigaherca",     "gigahercowi",    "gigaherc",     "gigahercem",     "gigahercu"},
                                     {"gigaherce",   "gigaherców",    "gigahercom",     "gigaherce",    "gigahercami",    "gigahercach"}};
// Gender::f: the dative and the locative singular are both "sekundzie", with d becoming dz.
inline constexpr NounForms sekunda  {{"sekunda",     "sekundy",       "sekundzie",      "sekundę",      "sekundą",        "sekundzie"},
                                     {"sekundy",     "sekund",        "sekundom",       "sekundy",      "sekundami",      "sekundach"}, Gender::f};
// Declined as "sekunda", with the same two forms "milisekundzie".
inline constexpr NounForms milisekunda{{"milisekunda", "milisekundy", "milisekundzie",  "milisekundę",  "milisekundą",    "milisekundzie"},
                                     {"milisekundy", "milisekund",    "milisekundom",   "milisekundy",  "milisekundami",  "milisekundach"}, Gender::f};
// The dative and locative singular are "minucie", with t becoming c, and the genitive plural is
// "minut", with no ending.
inline constexpr NounForms minuta   {{"minuta",      "minuty",        "minucie",        "minutę",       "minutą",         "minucie"},
                                     {"minuty",      "minut",         "minutom",        "minuty",       "minutami",       "minutach"}, Gender::f};
// Genitive plural "godzin", with no ending: "pięć godzin".
inline constexpr NounForms godzina  {{"godzina",     "godziny",       "godzinie",       "godzinę",      "godziną",        "godzinie"},
                                     {"godziny",     "godzin",        "godzinom",       "godziny",      "godzinami",      "godzinach"}, Gender::f};
// Locative singular "punkcie", with t becoming c. The noun is one of the numbered parts, so "punkt
// 3." is read as an ordinal.
inline constexpr NounForms punkt    {{"punkt",       "punktu",        "punktowi",       "punkt",        "punktem",        "punkcie"},
                                     {"punkty",      "punktów",       "punktom",        "punkty",       "punktami",       "punktach"}};
// Also a numbered part; locative singular "ustępie".
inline constexpr NounForms ustep    {{"ustęp",       "ustępu",        "ustępowi",       "ustęp",        "ustępem",        "ustępie"},
                                     {"ustępy",      "ustępów",       "ustępom",        "ustępy",       "ustępami",       "ustępach"}};
// Locative singular "artykule": ł becomes l before -e.
inline constexpr NounForms artykul  {{"artykuł",     "artykułu",      "artykułowi",     "artykuł",      "artykułem",      "artykule"},
                                     {"artykuły",    "artykułów",     "artykułom",      "artykuły",     "artykułami",     "artykułach"}};
// The genitive, dative and locative singular and the genitive plural are all "pozycji", so these
// cases are told apart only by the words around the noun.
inline constexpr NounForms pozycja  {{"pozycja",     "pozycji",       "pozycji",        "pozycję",      "pozycją",        "pozycji"},
                                     {"pozycje",     "pozycji",       "pozycjom",       "pozycje",      "pozycjami",      "pozycjach"}, Gender::f};
// A numbered part, "tom 2." being read as "tom drugi".
inline constexpr NounForms tom      {{"tom",         "tomu",          "tomowi",         "tom",          "tomem",          "tomie"},
                                     {"tomy",        "tomów",         "tomom",          "tomy",         "tomami",         "tomach"}};
// A numbered part; locative singular "rozdziale", with ł becoming l as in "artykule".
inline constexpr NounForms rozdzial {{"rozdział",    "rozdziału",     "rozdziałowi",    "rozdział",     "rozdziałem",     "rozdziale"},
                                     {"rozdziały",   "rozdziałów",    "rozdziałom",     "rozdziały",    "rozdziałami",    "rozdziałach"}};
// The stem loses its e when declined ("rysunku"), and the locative singular ends in -u, the same
// as the genitive.
inline constexpr NounForms rysunek  {{"rysunek",     "rysunku",       "rysunkowi",      "rysunek",      "rysunkiem",      "rysunku"},
                                     {"rysunki",     "rysunków",      "rysunkom",       "rysunki",      "rysunkami",      "rysunkach"}};
// Gender::f: the genitive, dative and locative singular are all "tabeli".
inline constexpr NounForms tabela   {{"tabela",      "tabeli",        "tabeli",         "tabelę",       "tabelą",         "tabeli"},
                                     {"tabele",      "tabel",         "tabelom",        "tabele",       "tabelami",       "tabelach"}, Gender::f};
// A numbered part; instrumental singular "załącznikiem", with i after k.
inline constexpr NounForms zalacznik{{"załącznik",   "załącznika",    "załącznikowi",   "załącznik",    "załącznikiem",   "załączniku"},
                                     {"załączniki",  "załączników",   "załącznikom",    "załączniki",   "załącznikami",   "załącznikach"}};
// Gender::n: the genitive plural is "wydań", the stem's ni written as ń at the word's end.
inline constexpr NounForms wydanie  {{"wydanie",     "wydania",       "wydaniu",        "wydanie",      "wydaniem",       "wydaniu"},
                                     {"wydania",     "wydań",         "wydaniom",       "wydania",      "wydaniami",      "wydaniach"}, Gender::n};
// clang-format on

// clang-format off
//                                   nominative      genitive         dative            accusative      instrumental      locative
inline constexpr NounForms ulica    {{"ulica",       "ulicy",         "ulicy",          "ulicę",        "ulicą",          "ulicy"},
                                     {"ulice",       "ulic",          "ulicom",         "ulice",        "ulicami",        "ulicach"}, Gender::f};
// The genitive plural "alei" is the same as the genitive singular.
inline constexpr NounForms aleja    {{"aleja",       "alei",          "alei",           "aleję",        "aleją",          "alei"},
                                     {"aleje",       "alei",          "alejom",         "aleje",        "alejami",        "alejach"}, Gender::f};
// Genitive plural "placów"; the locative singular is "placu", the same as the genitive.
inline constexpr NounForms plac     {{"plac",        "placu",         "placowi",        "plac",         "placem",         "placu"},
                                     {"place",       "placów",        "placom",         "place",        "placami",        "placach"}};
// Gender::n, with genitive plural "osiedli".
inline constexpr NounForms osiedle  {{"osiedle",     "osiedla",       "osiedlu",        "osiedle",      "osiedlem",       "osiedlu"},
                                     {"osiedla",     "osiedli",       "osiedlom",       "osiedla",      "osiedlami",      "osiedlach"}, Gender::n};
// Gender::m1: the accusative is the genitive in both numbers ("profesora", "profesorów"), and the
// plural nominative is "profesorowie".
inline constexpr NounForms profesor {{"profesor",    "profesora",     "profesorowi",    "profesora",    "profesorem",     "profesorze"},
                                     {"profesorowie", "profesorów",   "profesorom",     "profesorów",   "profesorami",    "profesorach"}, Gender::m1};
// Gender::m1, with the plural nominative "doktorzy", unlike "profesorowie" above.
inline constexpr NounForms doktor   {{"doktor",      "doktora",       "doktorowi",      "doktora",      "doktorem",       "doktorze"},
                                     {"doktorzy",    "doktorów",      "doktorom",       "doktorów",     "doktorami",      "doktorach"}, Gender::m1};
// Gender::m1; the stem loses its e when declined ("magistra").
inline constexpr NounForms magister {{"magister",    "magistra",      "magistrowi",     "magistra",     "magistrem",      "magistrze"},
                                     {"magistrowie", "magistrów",     "magistrom",      "magistrów",    "magistrami",     "magistrach"}, Gender::m1};
// Gender::m1, declined as "profesor".
inline constexpr NounForms inzynier {{"inżynier",    "inżyniera",     "inżynierowi",    "inżyniera",    "inżynierem",     "inżynierze"},
                                     {"inżynierowie", "inżynierów",   "inżynierom",     "inżynierów",   "inżynierami",    "inżynierach"}, Gender::m1};
// Gender::m1 with an irregular plural ("księża"), whose instrumental is "księżmi", not -ami.
inline constexpr NounForms ksiadz   {{"ksiądz",      "księdza",       "księdzu",        "księdza",      "księdzem",       "księdzu"},
                                     {"księża",      "księży",        "księżom",        "księży",       "księżmi",        "księżach"}, Gender::m1};
// Inanimate: the accusative singular is the nominative, "numer".
inline constexpr NounForms numer    {{"numer",       "numeru",        "numerowi",       "numer",        "numerem",        "numerze"},
                                     {"numery",      "numerów",       "numerom",        "numery",       "numerami",       "numerach"}};
// Locative singular "telefonie".
inline constexpr NounForms telefon  {{"telefon",     "telefonu",      "telefonowi",     "telefon",      "telefonem",      "telefonie"},
                                     {"telefony",    "telefonów",     "telefonom",      "telefony",     "telefonami",     "telefonach"}};
// Gender::f and a numbered part; the nominative and accusative plural are the same as the genitive
// singular, "strony".
inline constexpr NounForms strona   {{"strona",      "strony",        "stronie",        "stronę",       "stroną",         "stronie"},
                                     {"strony",      "stron",         "stronom",        "strony",       "stronami",       "stronach"}, Gender::f};
// Gender::n, with genitive plural "mieszkań" as in "wydań".
inline constexpr NounForms mieszkanie{{"mieszkanie", "mieszkania",    "mieszkaniu",     "mieszkanie",   "mieszkaniem",    "mieszkaniu"},
                                     {"mieszkania",  "mieszkań",      "mieszkaniom",    "mieszkania",   "mieszkaniami",   "mieszkaniach"}, Gender::n};
// Gender::n, with genitive plural "województw", with no ending.
inline constexpr NounForms wojewodztwo{{"województwo", "województwa", "województwu",    "województwo",  "województwem",   "województwie"},
                                     {"województwa", "województw",    "województwom",   "województwa",  "województwami",  "województwach"}, Gender::n};
// Locative singular "powiecie": the a of the stem becomes e and the t becomes c.
inline constexpr NounForms powiat   {{"powiat",      "powiatu",       "powiatowi",      "powiat",       "powiatem",       "powiecie"},
                                     {"powiaty",     "powiatów",      "powiatom",       "powiaty",      "powiatami",      "powiatach"}};
// Gender::f, declined as "godzina".
inline constexpr NounForms gmina    {{"gmina",       "gminy",         "gminie",         "gminę",        "gminą",          "gminie"},
                                     {"gminy",       "gmin",          "gminom",         "gminy",        "gminami",        "gminach"}, Gender::f};
// The plural comes from another word, so after a number the table gives "lata" and "lat" ("pięć
// lat"), never forms of "rok".
inline constexpr NounForms rok      {{"rok",         "roku",          "rokowi",         "rok",          "rokiem",         "roku"},
                                     {"lata",        "lat",           "latom",          "lata",         "latami",         "latach"}};
// Locative singular "wieku", the same as the genitive, as for "rok".
inline constexpr NounForms wiek     {{"wiek",        "wieku",         "wiekowi",        "wiek",         "wiekiem",        "wieku"},
                                     {"wieki",       "wieków",        "wiekom",         "wieki",        "wiekami",        "wiekach"}};
// Gender::f: the genitive, dative and locative singular are all "mili".
inline constexpr NounForms mila     {{"mila",        "mili",          "mili",           "milę",         "milą",           "mili"},
                                     {"mile",        "mil",           "milom",          "mile",         "milami",         "milach"}, Gender::f};
// Genitive plural "miesięcy": the ą becomes ę and the ending is -y.
inline constexpr NounForms miesiac  {{"miesiąc",     "miesiąca",      "miesiącowi",     "miesiąc",      "miesiącem",      "miesiącu"},
                                     {"miesiące",    "miesięcy",      "miesiącom",      "miesiące",     "miesiącami",     "miesiącach"}};
// Locative singular "wolcie", with t becoming c.
inline constexpr NounForms wolt     {{"wolt",        "wolta",         "woltowi",        "wolt",         "woltem",         "wolcie"},
                                     {"wolty",       "woltów",        "woltom",         "wolty",        "woltami",        "woltach"}};
// Declined as "wolt".
inline constexpr NounForms kilowolt {{"kilowolt",    "kilowolta",     "kilowoltowi",    "kilowolt",     "kilowoltem",     "kilowolcie"},
                                     {"kilowolty",   "kilowoltów",    "kilowoltom",     "kilowolty",    "kilowoltami",    "kilowoltach"}};
// Declined as "wolt".
inline constexpr NounForms miliwolt {{"miliwolt",    "miliwolta",     "miliwoltowi",    "miliwolt",     "miliwoltem",     "miliwolcie"},
                                     {"miliwolty",   "miliwoltów",    "miliwoltom",     "miliwolty",    "miliwoltami",    "miliwoltach"}};
// Locative singular "miliamperze", with r becoming rz.
inline constexpr NounForms miliamper{{"miliamper",   "miliampera",    "miliamperowi",   "miliamper",    "miliamperem",    "miliamperze"},
                                     {"miliampery",  "miliamperów",   "miliamperom",    "miliampery",   "miliamperami",   "miliamperach"}};
// Locative singular "kilowacie", with t becoming c.
inline constexpr NounForms kilowat  {{"kilowat",     "kilowata",      "kilowatowi",     "kilowat",      "kilowatem",      "kilowacie"},
                                     {"kilowaty",    "kilowatów",     "kilowatom",      "kilowaty",     "kilowatami",     "kilowatach"}};
// Gender::f, declined as "godzina".
inline constexpr NounForms miliamperogodzina{{"miliamperogodzina", "miliamperogodziny", "miliamperogodzinie", "miliamperogodzinę", "miliamperogodziną", "miliamperogodzinie"},
                                     {"miliamperogodziny", "miliamperogodzin", "miliamperogodzinom", "miliamperogodziny", "miliamperogodzinami", "miliamperogodzinach"}, Gender::f};
// Gender::f, declined as "godzina".
inline constexpr NounForms kilowatogodzina{{"kilowatogodzina", "kilowatogodziny", "kilowatogodzinie", "kilowatogodzinę", "kilowatogodziną", "kilowatogodzinie"},
                                     {"kilowatogodziny", "kilowatogodzin", "kilowatogodzinom", "kilowatogodziny", "kilowatogodzinami", "kilowatogodzinach"}, Gender::f};
// Declined as "kilogram".
inline constexpr NounForms dekagram {{"dekagram",    "dekagrama",     "dekagramowi",    "dekagram",     "dekagramem",     "dekagramie"},
                                     {"dekagramy",   "dekagramów",    "dekagramom",     "dekagramy",    "dekagramami",    "dekagramach"}};
// Declined as "kilogram".
inline constexpr NounForms miligram {{"miligram",    "miligrama",     "miligramowi",    "miligram",     "miligramem",     "miligramie"},
                                     {"miligramy",   "miligramów",    "miligramom",     "miligramy",    "miligramami",    "miligramach"}};
// Genitive singular "bitu", not "bita", and locative singular "bicie".
inline constexpr NounForms bit      {{"bit",         "bitu",          "bitowi",         "bit",          "bitem",          "bicie"},
                                     {"bity",        "bitów",         "bitom",          "bity",         "bitami",         "bitach"}};
// Declined as "bit".
inline constexpr NounForms kilobit  {{"kilobit",     "kilobitu",      "kilobitowi",     "kilobit",      "kilobitem",      "kilobicie"},
                                     {"kilobity",    "kilobitów",     "kilobitom",      "kilobity",     "kilobitami",     "kilobitach"}};
// Declined as "bit".
inline constexpr NounForms megabit  {{"megabit",     "megabitu",      "megabitowi",     "megabit",      "megabitem",      "megabicie"},
                                     {"megabity",    "megabitów",     "megabitom",      "megabity",     "megabitami",     "megabitach"}};
// Declined as "bit".
inline constexpr NounForms gigabit  {{"gigabit",     "gigabitu",      "gigabitowi",     "gigabit",      "gigabitem",      "gigabicie"},
                                     {"gigabity",    "gigabitów",     "gigabitom",      "gigabity",     "gigabitami",     "gigabitach"}};
// Gender::m1: the accusative is the genitive in both numbers ("pana", "panów").
inline constexpr NounForms pan      {{"pan",         "pana",          "panu",           "pana",         "panem",          "panu"},
                                     {"panowie",     "panów",         "panom",          "panów",        "panami",         "panach"}, Gender::m1};
// Gender::f: "panią" is both the accusative and the instrumental, and the genitive plural is
// "pań".
inline constexpr NounForms pani     {{"pani",        "pani",          "pani",           "panią",        "panią",          "pani"},
                                     {"panie",       "pań",           "paniom",         "panie",        "paniami",        "paniach"}, Gender::f};
// Gender::f and the first of the numbered parts; four cells are "sekcji", as in "pozycja".
inline constexpr NounForms sekcja   {{"sekcja",      "sekcji",        "sekcji",         "sekcję",       "sekcją",         "sekcji"},
                                     {"sekcje",      "sekcji",        "sekcjom",        "sekcje",       "sekcjami",       "sekcjach"}, Gender::f};
// Gender::f: "części" fills seven of the twelve cells, so the number and case before it decide
// little of its form.
inline constexpr NounForms czesc    {{"część",       "części",        "części",         "część",        "częścią",        "części"},
                                     {"części",      "części",        "częściom",       "części",       "częściami",      "częściach"}, Gender::f};
// clang-format on

// Parts of a text named by their number: after one of them "N." is that part's ordinal, one part each
// ("Sekcja 8. podręcznika", sekcja ósma; "w sekcjach 1. i 8.", w sekcjach pierwszej i ósmej), not the
// next noun's.
inline constexpr const NounForms* numberedParts[] = {
    &sekcja, &czesc, &rozdzial, &punkt, &ustep, &artykul, &tom, &strona, &tabela, &rysunek, &zalacznik,
};

}  // namespace mowa::normalize::nouns
