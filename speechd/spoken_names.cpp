/*
 * Holds the names of letters, digits, symbols, keys and modifiers and answers lookups on them. The
 * letter, digit and symbol rows are folded at compile time into one 256-entry table indexed by a
 * code page 1250 byte, so characterName and isCapitalLetter are each a single array read. keyName
 * and modifierName search their small tables in order, comparing whole names. Every pointer they
 * give points into static constexpr tables and stays valid for the program's life.
 */
#include "speechd/spoken_names.h"

#include <array>

namespace mowa::speechd {

namespace {

// Both cases of a letter share one name, and only the upper case is marked capital in the table.
struct LetterRow {
    // Only the first byte of each case's text is used, as the table index.
    Cp1250String<2> lower;
    Cp1250String<2> upper;
    SpokenName name;
};

// The letters of the alphabet in its order, each with its name as the voice's phonemes (the name as
// written in the comment).
// clang-format off
constexpr LetterRow letterNames[] = {
    {"a", "A", phonemes("a")},                      // a
    {"ą", "Ą", phonemes("o~")},                     // ą
    {"b", "B", phonemes("b e")},                    // be
    {"c", "C", phonemes("ts e")},                   // ce
    {"ć", "Ć", phonemes("ts' e")},                  // cie
    {"d", "D", phonemes("d e")},                    // de
    {"e", "E", phonemes("e")},                      // e
    {"ę", "Ę", phonemes("e~")},                     // ę
    {"f", "F", phonemes("e f")},                    // ef
    {"g", "G", phonemes("g j e")},                  // gie
    {"h", "H", phonemes("x a")},                    // ha
    {"i", "I", phonemes("i")},                      // i
    {"j", "J", phonemes("j o t")},                  // jot
    {"k", "K", phonemes("k a")},                    // ka
    {"l", "L", phonemes("e l")},                    // el
    {"ł", "Ł", phonemes("e w")},                    // eł
    {"m", "M", phonemes("e m")},                    // em
    {"n", "N", phonemes("e n")},                    // en
    {"ń", "Ń", phonemes("e n'")},                   // eń
    {"o", "O", phonemes("o")},                      // o
    {"ó", "Ó", phonemes("u k r e s k o v a n e")},  // u kreskowane
    {"p", "P", phonemes("p e")},                    // pe
    {"q", "Q", phonemes("k u")},                    // ku
    {"r", "R", phonemes("e r")},                    // er
    {"s", "S", phonemes("e s")},                    // es
    {"ś", "Ś", phonemes("e s'")},                   // eś
    {"t", "T", phonemes("t e")},                    // te
    {"u", "U", phonemes("u")},                      // u
    {"v", "V", phonemes("f a w")},                  // fał
    {"w", "W", phonemes("v u")},                    // wu
    {"x", "X", phonemes("i k s")},                  // iks
    {"y", "Y", phonemes("I g r e k")},              // igrek
    {"z", "Z", phonemes("z e t")},                  // zet
    {"ź", "Ź", phonemes("z' e t")},                 // ziet
    {"ż", "Ż", phonemes("Z e t")},                  // żet
};
// clang-format on

constexpr SpokenName capitalName = phonemes("v j e l k a");  // wielka

// Indexed by the digit's value: makeCharacterTable puts digitNames[d] at byte '0' + d, which
// relies on the standard's guarantee that '0' to '9' are consecutive.
constexpr SpokenName digitNames[] = {
    words("zero"), words("jeden"), words("dwa"),    words("trzy"),  words("cztery"),
    words("pięć"), words("sześć"), words("siedem"), words("osiem"), words("dziewięć"),
};

// makeCharacterTable copies level into CharacterName.level for the symbol's byte.
struct SymbolRow {
    Cp1250String<2> symbol;
    SpokenName name;
    Punctuation level;  // read out inside text from this punctuation mode on
};

// The symbols, from those read out inside text at "some" on (signs a sentence cannot do without) to those
// read only at "all" (the sentence marks themselves).
// clang-format off
constexpr SymbolRow symbolNames[] = {
    {"#",  words("hasz"),                      Punctuation::some},
    {"$",  words("dolar"),                     Punctuation::some},
    {"%",  words("procent"),                   Punctuation::some},
    {"&",  words("ampersand"),                 Punctuation::some},
    {"*",  words("gwiazdka"),                  Punctuation::some},
    {"+",  words("plus"),                      Punctuation::some},
    {"/",  words("ukośnik"),                   Punctuation::some},
    {"<",  words("mniejsze"),                  Punctuation::some},
    {"=",  words("równa się"),                 Punctuation::some},
    {">",  words("większe"),                   Punctuation::some},
    {"@",  words("małpa"),                     Punctuation::some},
    {"\\", words("lewy ukośnik"),              Punctuation::some},
    {"^",  words("daszek"),                    Punctuation::some},
    {"_",  words("podkreślenie"),              Punctuation::some},
    {"|",  words("pionowa kreska"),            Punctuation::some},
    {"~",  words("tylda"),                     Punctuation::some},
    {"€",  words("euro"),                      Punctuation::some},
    {"§",  phonemes("p a r a g r a f"),        Punctuation::some},  // paragraf
    {"°",  words("stopień"),                   Punctuation::some},
    {"×",  words("razy"),                      Punctuation::some},
    {"÷",  words("dzielone przez"),            Punctuation::some},
    {"±",  words("plus minus"),                Punctuation::some},
    {"•",  words("punktor"),                   Punctuation::some},
    {"\"", words("cudzysłów"),                 Punctuation::most},
    {"„",  words("cudzysłów dolny"),           Punctuation::most},
    {"”",  words("cudzysłów"),                 Punctuation::most},
    {"“",  words("cudzysłów"),                 Punctuation::most},
    {"«",  words("cudzysłów"),                 Punctuation::most},
    {"»",  words("cudzysłów"),                 Punctuation::most},
    {"(",  words("lewy nawias"),               Punctuation::most},
    {")",  words("prawy nawias"),              Punctuation::most},
    {"[",  words("lewy nawias kwadratowy"),    Punctuation::most},
    {"]",  words("prawy nawias kwadratowy"),   Punctuation::most},
    {"{",  words("lewa klamra"),               Punctuation::most},
    {"}",  words("prawa klamra"),              Punctuation::most},
    {"-",  words("minus"),                     Punctuation::most},
    {"–",  words("półpauza"),                  Punctuation::most},
    {"—",  words("pauza"),                     Punctuation::most},
    {":",  words("dwukropek"),                 Punctuation::most},
    {";",  words("średnik"),                   Punctuation::most},
    {"`",  words("grawis"),                    Punctuation::most},
    {"'",  words("apostrof"),                  Punctuation::all},
    {"’",  words("apostrof"),                  Punctuation::all},
    {",",  words("przecinek"),                 Punctuation::all},
    {".",  words("kropka"),                    Punctuation::all},
    {"…",  words("wielokropek"),               Punctuation::all},
    {"!",  words("wykrzyknik"),                Punctuation::all},
    {"?",  words("pytajnik"),                  Punctuation::all},
    {" ",  words("spacja"),                    Punctuation::all},
};
// clang-format on

struct KeyRow {
    // Compared whole and case-sensitively with the server's key name, so only these exact
    // spellings match.
    std::string_view key;
    SpokenName name;
};

// The server's key names, as a Polish user hears them; the English names are written as the rules
// read them aloud.
// clang-format off
constexpr KeyRow keyNames[] = {
    {"space",        words("spacja")},
    {"underscore",   words("podkreślenie")},
    {"double-quote", words("cudzysłów")},
    {"backspace",    words("bekspejs")},
    {"break",        words("brejk")},
    {"delete",       words("dilit")},
    {"down",         words("strzałka w dół")},
    {"end",          words("end")},
    {"enter",        words("enter")},
    {"return",       words("enter")},
    {"escape",       words("eskejp")},
    {"home",         words("hołm")},
    {"insert",       words("insert")},
    {"left",         words("strzałka w lewo")},
    {"menu",         words("menu")},
    {"next",         words("pejdż dałn")},
    {"num-lock",     words("namlok")},
    {"pause",        words("pauza")},
    {"print",        words("print skrin")},
    {"prior",        words("pejdż ap")},
    {"right",        words("strzałka w prawo")},
    {"scroll-lock",  words("skrol lok")},
    {"tab",          words("tabulator")},
    {"up",           words("strzałka w górę")},
    {"window",       words("windows")},
};

// shift, like paragraf among the symbols, holds an f and so is given as phonemes, since the
// transcription rules leave f silent.
constexpr KeyRow modifierNames[] = {
    {"alt",     words("alt")},
    {"control", words("kontrol")},
    {"hyper",   words("hiper")},
    {"meta",    words("meta")},
    {"shift",   phonemes("S I f t")},  // szift
    {"super",   words("super")},
};
// clang-format on

struct CharacterTable {
    // One entry per byte value. A byte with no row keeps the default CharacterName, whose name is
    // null.
    std::array<CharacterName, 256> of{};
    // True only at the bytes of upper-case letters, and false elsewhere by value-initialization.
    std::array<bool, 256> capital{};
};

// Fills the table in three passes: letters, then digits, then symbols. A later pass would
// overwrite an earlier entry at the same byte. Letters and digits get level all and readInText
// false, so they are never read out inside text; each symbol takes its row's level.
constexpr CharacterTable makeCharacterTable() {
    CharacterTable table;
    for (const LetterRow& row : letterNames) {
        // Both cases point at the same row's name in the static array.
        table.of[static_cast<unsigned char>(row.lower.view()[0])] = {&row.name, Punctuation::all, false};
        table.of[static_cast<unsigned char>(row.upper.view()[0])] = {&row.name, Punctuation::all, false};
        table.capital[static_cast<unsigned char>(row.upper.view()[0])] = true;
    }
    for (int d = 0; d < 10; ++d) table.of['0' + d] = {&digitNames[d], Punctuation::all, false};
    // A space is named when said alone or spelt, never inside text.
    for (const SymbolRow& row : symbolNames)
        table.of[static_cast<unsigned char>(row.symbol.view()[0])] = {&row.name, row.level,
                                                                      row.symbol.view() != " "};
    return table;
}

// Evaluated at compile time, so lookups need no start-up work.
constexpr CharacterTable characterTable = makeCharacterTable();

// Compile-time check that the letter f's name is in phonemes, as the letters' names must be.
static_assert(characterTable.of['f'].name->form == SpokenName::Form::phonemes);
// Checks that the capital flag is set for the upper case of this pair and not for its lower case.
static_assert(characterTable.capital[0xA5] && !characterTable.capital[0xB9]);  // Ą and ą

}  // namespace

// A plain index: every byte value lies within the 256 entries, and a byte with no row gives a null
// name.
CharacterName characterName(unsigned char c) {
    return characterTable.of[c];
}

// False for every byte that is not the upper case of a letterNames row, digits and symbols
// included.
bool isCapitalLetter(unsigned char c) {
    return characterTable.capital[c];
}

// Returns a reference to a static constexpr name, valid for the whole program.
const SpokenName& capitalWord() {
    return capitalName;
}

// Searches in table order. "enter" and "return" give the same name, and any unlisted spelling
// gives null.
const SpokenName* keyName(std::string_view key) {
    for (const KeyRow& row : keyNames)
        if (row.key == key) return &row.name;
    return nullptr;
}

// Searches like keyName, over modifierNames only. A full key such as "control_a" finds nothing;
// only the part before '_' matches.
const SpokenName* modifierName(std::string_view modifier) {
    for (const KeyRow& row : modifierNames)
        if (row.key == modifier) return &row.name;
    return nullptr;
}

}  // namespace mowa::speechd
