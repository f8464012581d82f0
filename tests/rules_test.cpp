// The four letter-rule groups, through the whole chain: for each group a table of words and sentences
// with the lines they must give, and one paragraph of ordinary text against its golden phoneme file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/char_maps.h"
#include "transcription/frame.h"
#include "transcription/rule_groups.h"
#include "transcription/windows.h"

namespace mowa {
namespace {

// The test sources are UTF-8; the transcription reads code page 1250.
std::string cp1250(std::string_view utf8) {
    // Pairs a letter's UTF-8 spelling with its code page 1250 byte; the table below is searched by
    // comparing spellings at the current position of the input.
    struct Letter {
        std::string_view utf8;
        char byte;
    };
    // The nine small Polish letters and their nine capitals. Each spelling is two UTF-8 bytes, so
    // a match moves the position two bytes: "ął" becomes the bytes B9 B3.
    static constexpr Letter polish[] = {
        {"ą", '\xB9'}, {"ć", '\xE6'}, {"ę", '\xEA'}, {"ł", '\xB3'}, {"ń", '\xF1'}, {"ó", '\xF3'},
        {"ś", '\x9C'}, {"ź", '\x9F'}, {"ż", '\xBF'}, {"Ą", '\xA5'}, {"Ć", '\xC6'}, {"Ę", '\xCA'},
        {"Ł", '\xA3'}, {"Ń", '\xD1'}, {"Ó", '\xD3'}, {"Ś", '\x8C'}, {"Ź", '\x8F'}, {"Ż", '\xAF'},
    };
    // Any ASCII byte passes through as it is. Any other byte must begin one of the table's
    // spellings, or the conversion throws.
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        // Bytes below 0x80 are one-byte UTF-8 characters, the same in code page 1250, so "Ala." is
        // copied byte for byte.
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            out += utf8[at++];
            continue;
        }
        bool known = false;
        // Checks every table entry in turn against the text at `at`. substr shortens at the end of
        // the input, so a lead byte cut short matches nothing and falls through to the throw.
        for (const Letter& l : polish) {
            if (utf8.substr(at, l.utf8.size()) == l.utf8) {
                out += l.byte;
                at += l.utf8.size();
                known = true;
                break;
            }
        }
        // A character outside the table would otherwise reach the transcription as stray bytes.
        // Throwing makes such a test sentence fail loudly instead of giving a confusing diff.
        if (!known) throw std::invalid_argument("not a Polish letter in a test sentence");
    }
    return out;
}

// Each line cut after its duration ("n' 60 0 218 \n" gives "n' 60", a pause line "_ 50"), joined by " | ".
// A phoneme line that does not end in " 0 <pitch> " is kept whole, so a broken line shows in the diff.
std::string symbolsAndDurations(std::string_view pho) {
    // The input is cut into lines at each '\n'. Every line, shortened or not, is appended with " |
    // " between lines.
    std::string out;
    while (!pho.empty()) {
        const std::size_t end = pho.find('\n');
        std::string_view line = pho.substr(0, end);
        // A final piece without '\n' is taken whole and empties the input. A trailing '\n' leaves
        // the input empty, so no empty last line is added: "a 70\n_ 50\n" gives "a 70 | _ 50".
        pho = end == std::string_view::npos ? std::string_view{} : pho.substr(end + 1);
        // The first " 0 " marks where the pitch point starts. The cut happens only if the line
        // also ends in a space, so a pause line "_ 50" is kept whole. In "n' 60 0 218 " the match
        // is at index 5, which leaves "n' 60".
        const std::size_t pitchPoint = line.find(" 0 ");
        if (pitchPoint != std::string_view::npos && line.ends_with(' ')) line = line.substr(0, pitchPoint);
        if (!out.empty()) out += " | ";
        out += line;
    }
    return out;
}

// Both outputs are kept so that checkAll can also compare what the transcription prints. For
// example, "dzik." is expected to print "Tu\n".
struct Transcribed {
    std::string pho;      // the whole phoneme text of the sentence
    std::string console;  // what the transcription wrote on the console
};

// Each call uses a fresh buffer and console, so no lines or console text carry over from one case
// to the next.
Transcribed transcribe(std::string_view utf8) {
    std::string sentence = cp1250(utf8);
    PhoTextBuffer lines;
    StringConsole console;
    transcribeSentence(sentence, lines, console);
    return {std::string(lines.content()), console.text};
}

// The rule that fires at every visited position, as "[position] group #number", to show beside a failure.
std::string firedRules(std::string_view utf8) {
    // The sentence is lower-cased first, which transcribeSentence is described as doing. Without
    // this, the rules seen here would be looked up on different letters than the transcription
    // saw.
    std::string sentence = cp1250(utf8);
    for (char& c : sentence) c = static_cast<char>(toLowerPolish(static_cast<unsigned char>(c)));
    // The windows are read from unsigned bytes, so that code page 1250 letters above 0x7F are not
    // negative.
    const auto* s = reinterpret_cast<const unsigned char*>(sentence.c_str());
    std::string out;
    // At each position the rule groups are tried in ruleChain order. The first group with a
    // holding rule is reported, and the position moves on by 1 plus that rule's extraSkip. A rule
    // that consumes the z of "sz" therefore moves the position two steps.
    for (std::size_t j = 0; j < sentence.size();) {
        const Windows w = windowsAt(s, sentence.size(), j);
        for (const RuleGroup* group : ruleChain) {
            if (const Rule* rule = group->firstHolding(w)) {
                out += "  [" + std::to_string(j) + "] " + std::string(group->name()) + " #" +
                       std::to_string(rule->number) + "\n";
                j += 1 + static_cast<std::size_t>(rule->extraSkip);
                break;
            }
        }
    }
    return out;
}

// Most cases expect nothing on the console, so `console` defaults to empty. Only cases whose words
// print something set it.
struct Case {
    std::string_view sentence;  // UTF-8, as typed
    std::string_view expected;  // symbol and duration of every line, pause lines included
    std::string_view note;
    std::string_view console = "";
};

// On a mismatch the message adds the rules that fired at each position. That shows which group
// produced a wrong line without rerunning the case.
void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Transcribed t = transcribe(c.sentence);
        EXPECT_EQ(symbolsAndDurations(t.pho), c.expected)
            << c.sentence << ": " << c.note << "\nrules fired:\n"
            << firedRules(c.sentence);
        EXPECT_EQ(t.console, c.console) << c.sentence << ": " << c.note;
    }
}

// Each expected text ends in two "_ 50" lines, since every sentence here closes with a mark. A
// word or comma break adds one "_ 50" of its own, as in "idą, a.".
TEST(Rules, VowelsAndNasalVowels) {
    checkAll({
        {"dania.", "d 110 | a 70 | n' 110 | j 110 | a 70 | _ 50 | _ 50",
         "d with ania: five lines, ania consumed"},
        {"badania.", "b 60 | a 70 | d 110 | a 70 | n' 110 | j 110 | a 70 | _ 50 | _ 50",
         "ania inside a word"},
        {"dani.", "d 50 | a 70 | n 110 | i 70 | _ 50 | _ 50",
         "the four characters after d are ani. not ania"},
        {"d ania.", "d 50 | _ 50 | a 70 | n 110 | i 70 | a 70 | _ 50 | _ 50", "a space after the d"},
        {"auto.", "a 70 | w 50 | t 50 | o 70 | _ 50 | _ 50", "u after a is the glide w"},
        {"euro.", "e 70 | w 50 | r 50 | o 70 | _ 50 | _ 50", "u after e is the glide w"},
        {"ou.", "o 70 | u 50 | _ 50 | _ 50", "u after o stays u"},
        {"ul.", "u 50 | l 50 | _ 50 | _ 50", "u at position 0, where prev is the filler"},
        {"pies.", "p 50 | j 110 | e 70 | s 60 | _ 50 | _ 50", "i between p and a vowel is the glide j"},
        {"pióro.", "p 50 | i 70 | u 50 | r 50 | o 70 | _ 50 | _ 50", "ó is no glide vowel: the i stays i"},
        {"nie.", "n 110 | i 70 | e 70 | _ 50 | _ 50", "n is no glide consonant"},
        {"chemii.", "x 70 | e 70 | m 110 | j 110 | i 70 | _ 50 | _ 50",
         "double i after m: j and i, one position"},
        {"piii.", "p 50 | j 110 | i 70 | i 70 | _ 50 | _ 50", "the third i follows an i and stays i"},
        {"ręka.", "r 50 | e 70 | N 60 | k 50 | a 70 | _ 50 | _ 50", "ę before k"},
        {"dąb.", "d 50 | o 70 | m 110 | b 60 | _ 50 | _ 50", "ą before b"},
        {"kąt.", "k 50 | o 70 | n 110 | t 50 | _ 50 | _ 50", "ą before t"},
        {"pięć.", "p 50 | j 110 | e 70 | n' 60 | ts' 60 | _ 50 | _ 50", "ę before ć"},
        {"gęsi.", "g 70 | e 70 | n' 60 | s 60 | i 70 | _ 50 | _ 50", "ę before si"},
        {"będzie.", "b 60 | e 70 | n' 60 | dz' 60 | e 70 | _ 50 | _ 50",
         "ę before dzi: soft n' before dental n"},
        {"pędzel.", "p 50 | e 70 | n 110 | d 50 | z 60 | e 70 | l 50 | _ 50 | _ 50", "ę before dz without i"},
        {"węch.", "v 70 | e 70 | n 110 | x 70 | _ 50 | _ 50", "ę before ch gives n"},
        {"wziął.", "v 70 | z 60 | i 70 | o 70 | w 70 | _ 50 | _ 50", "ą before ł: the oral vowel alone"},
        {"kęs.", "k 50 | e~ 110 | s 60 | _ 50 | _ 50", "ę before s without i stays whole"},
        {"mąż.", "m 110 | o~ 110 | Z 110 | _ 50 | _ 50", "ą before ż stays whole"},
        {"idę.", "i 70 | d 50 | e~ 110 | _ 50 | _ 50", "ę before the sentence mark"},
        {"idą, a.", "i 70 | d 50 | o~ 110 | _ 50 | _ 50 | a 70 | _ 50 | _ 50", "ą before a comma"},
        {"idę tam.", "i 70 | d 50 | e~ 110 | _ 50 | t 50 | a 70 | m 110 | _ 50 | _ 50", "ę before a space"},
    });
}

// The whole text is compared, pitch points included, because only those show the word counter.
// Five lines stay at 220 and the i after m is the first at 225.
TEST(Rules, DaniaLeavesTheWordCounterAtZero) {
    // In a question's first word the pitch stays at 220 while no counted phoneme has been written, then rises
    // by 5: the m after "dania" is still the word's first phoneme.
    EXPECT_EQ(transcribe("Daniami?").pho,
              "d 110 0 220 \na 70 0 220 \nn' 110 0 220 \nj 110 0 220 \na 70 0 220 \n"
              "m 110 0 220 \ni 70 0 225 \n_ 50\n_ 50\n");
}

// The cases with upper-case starts ("Szwagier.", "Czwarty.") check what the rules see near the
// start of a sentence. The same words later in a sentence ("Mój szwagier.", "Na czwartek.") give f
// instead of v.
TEST(Rules, WSzZZhZi) {
    checkAll({
        {"wtedy.", "f 70 | t 50 | e 70 | d 50 | I 70 | _ 50 | _ 50", "w before t"},
        {"kwiat.", "k 50 | f 70 | j 110 | a 70 | t 50 | _ 50 | _ 50", "w after k"},
        {"chwała.", "x 70 | f 70 | a 70 | w 70 | a 70 | _ 50 | _ 50", "w after ch, through prev = h"},
        {"w cieniu.", "f 70 | _ 50 | ts' 60 | e 70 | n 110 | i 70 | u 50 | _ 50 | _ 50",
         "next word begins with c"},
        {"w ćmie.", "f 70 | _ 50 | ts' 60 | m 110 | j 110 | e 70 | _ 50 | _ 50", "next word begins with ć"},
        {"w domu.", "v 70 | _ 50 | d 50 | o 70 | m 110 | u 50 | _ 50 | _ 50", "next word begins with d"},
        {"lwów.", "l 50 | v 70 | u 50 | v 70 | _ 50 | _ 50", "the last w has the mark after it"},
        {"Szwagier.", "S 70 | v 70 | a 70 | g 70 | j 110 | e 70 | r 50 | _ 50 | _ 50",
         "at position 2 prevPair is still 00: the w after sz stays v"},
        {"Mój szwagier.",
         "m 110 | u 50 | j 110 | _ 50 | S 70 | f 70 | a 70 | g 70 | j 110 | e 70 | r 50 | _ 50 | _ 50",
         "after a space the w sees sz in prevPair"},
        {"Czwarty.", "tS 60 | v 70 | a 70 | r 50 | t 50 | I 70 | _ 50 | _ 50",
         "cz at the start: the w stays v"},
        {"Na czwartek.",
         "n 110 | a 70 | _ 50 | tS 60 | f 70 | a 70 | r 50 | t 50 | e 70 | k 50 | _ 50 | _ 50",
         "later in the sentence the w sees cz"},
        {"kapelusz.", "k 50 | a 70 | p 50 | e 70 | l 50 | u 50 | S 70 | _ 50 | _ 50",
         "sz is one S, z consumed"},
        {"podszewka.", "p 50 | o 70 | t 50 | S 110 | e 70 | f 70 | k 50 | a 70 | _ 50 | _ 50",
         "sz after d is long"},
        {"sam.", "s 60 | a 70 | m 110 | _ 50 | _ 50", "s without z goes to the default letters"},
        {"zsyp.", "s 60 | s 60 | I 70 | p 50 | _ 50 | _ 50", "z before s"},
        {"raz ty.", "r 50 | a 70 | s 60 | _ 50 | t 50 | I 70 | _ 50 | _ 50",
         "z before a word beginning with t"},
        {"raz, ty.", "r 50 | a 70 | z 60 | _ 50 | _ 50 | t 50 | I 70 | _ 50 | _ 50",
         "a comma hides the next word"},
        {"łyżka.", "w 70 | I 70 | S 110 | k 50 | a 70 | _ 50 | _ 50", "ż before k"},
        {"już ty.", "j 110 | u 50 | S 110 | _ 50 | t 50 | I 70 | _ 50 | _ 50",
         "ż before a word beginning with t"},
        {"każdy.", "k 50 | a 70 | Z 110 | d 50 | I 70 | _ 50 | _ 50", "ż before d"},
        {"weźcie.", "v 70 | e 70 | s' 60 | ts' 60 | e 70 | _ 50 | _ 50", "ź before c"},
        {"gałąź ta.", "g 70 | a 70 | w 70 | o 70 | n' 60 | s' 60 | _ 50 | t 50 | a 70 | _ 50 | _ 50",
         "ź before a word beginning with t; ą before ź"},
        {"groźba.", "g 70 | r 50 | o 70 | z' 60 | b 60 | a 70 | _ 50 | _ 50", "ź before b"},
        {"źle.", "z' 60 | l 50 | e 70 | _ 50 | _ 50", "ź at position 0"},
        {"Otzaw.", "o 70 | t 50 | s 60 | a 70 | v 70 | _ 50 | _ 50", "made up: z after t"},
        {"Otżo.", "o 70 | t 50 | S 110 | o 70 | _ 50 | _ 50", "made up: ż after t"},
        {"Otźo.", "o 70 | t 50 | s' 60 | o 70 | _ 50 | _ 50", "made up: ź after t"},
    });
}

// Several cases come in pairs that differ only in the next word. This shows that a final b or g is
// devoiced only before some word beginnings, for example "grób wtedy." against "grób wody.".
TEST(Rules, SibilantsAffricatesAndStops) {
    checkAll({
        {"chleb.", "x 70 | l 50 | e 70 | b 60 | _ 50 | _ 50", "ch is one x; b before the mark stays b"},
        {"chleb smaczny.",
         "x 70 | l 50 | e 70 | p 50 | _ 50 | s 60 | m 110 | a 70 | tS 60 | n 110 | I 70 | _ 50 | _ 50",
         "b before a word beginning with s"},
        {"grób wtedy.", "g 70 | r 50 | u 50 | p 50 | _ 50 | f 70 | t 50 | e 70 | d 50 | I 70 | _ 50 | _ 50",
         "b before a word beginning with wt"},
        {"grób wody.", "g 70 | r 50 | u 50 | b 60 | _ 50 | v 70 | o 70 | d 50 | I 70 | _ 50 | _ 50",
         "b before a word beginning with wo"},
        {"czy.", "tS 60 | I 70 | _ 50 | _ 50", "cz, z consumed"},
        {"ciasto.", "ts' 60 | a 70 | s 60 | t 50 | o 70 | _ 50 | _ 50",
         "ci before a vowel: the i gives no line"},
        {"cisza.", "ts' 60 | i 70 | S 70 | a 70 | _ 50 | _ 50", "ci before a consonant: the i has its line"},
        {"liczba.", "l 50 | i 70 | dZ 60 | p 50 | a 70 | _ 50 | _ 50",
         "cz before b is dZ; the b sees cz behind it"},
        {"Czba.", "dZ 60 | b 60 | a 70 | _ 50 | _ 50", "at position 2 prevPair is 00: the b stays b"},
        {"obcy.", "o 70 | p 50 | ts 60 | I 70 | _ 50 | _ 50", "b before c; plain c"},
        {"noc.", "n 110 | o 70 | ts 60 | _ 50 | _ 50", "c before the mark"},
        {"ćma.", "ts' 60 | m 110 | a 70 | _ 50 | _ 50", "ć"},
        {"hak.", "x 70 | a 70 | k 50 | _ 50 | _ 50", "h"},
        {"śruba.", "s' 60 | r 50 | u 50 | b 60 | a 70 | _ 50 | _ 50", "ś"},
        {"taxi.", "t 50 | a 70 | k 50 | s 60 | i 70 | _ 50 | _ 50", "x is two lines"},
        {"Bóg to.", "b 60 | u 50 | k 50 | _ 50 | t 50 | o 70 | _ 50 | _ 50",
         "g before a word beginning with t"},
        {"róg wsi.", "r 50 | u 50 | k 50 | _ 50 | f 70 | s 60 | i 70 | _ 50 | _ 50",
         "g before a word beginning with ws"},
        {"gdzie.", "g 70 | dz' 60 | e 70 | _ 50 | _ 50", "g before d stays g"},
        {"Ogta.", "o 70 | k 50 | t 50 | a 70 | _ 50 | _ 50", "made up: g before t"},
        {"Osga.", "o 70 | s 60 | k 50 | a 70 | _ 50 | _ 50", "made up: g after s"},
    });
}

// The "dzik" cases also check the console: the line "Tu" is printed once for each "dzi" before k,
// so two "dzik" give it twice.
TEST(Rules, SonorantsRzAndD) {
    checkAll({
        {"bank.", "b 60 | a 70 | N 60 | k 50 | _ 50 | _ 50", "n before k"},
        {"noga.", "n 110 | o 70 | g 70 | a 70 | _ 50 | _ 50", "n before a vowel"},
        {"pan.", "p 50 | a 70 | n 110 | _ 50 | _ 50", "n before the mark"},
        {"koń.", "k 50 | o 70 | n' 60 | _ 50 | _ 50", "ń"},
        {"łąka.", "w 70 | o 70 | N 60 | k 50 | a 70 | _ 50 | _ 50", "ł"},
        {"rzeka.", "Z 70 | e 70 | k 50 | a 70 | _ 50 | _ 50", "rz, z consumed"},
        {"trzy.", "t 50 | S 70 | S 70 | I 70 | _ 50 | _ 50", "trz: two S lines"},
        {"przy.", "p 50 | S 70 | I 70 | _ 50 | _ 50", "rz after p"},
        {"chrzan.", "x 70 | S 70 | a 70 | n 110 | _ 50 | _ 50", "rz after ch, through prev = h"},
        {"gorzko.", "g 70 | o 70 | S 70 | k 50 | o 70 | _ 50 | _ 50", "rz before k"},
        {"marznie.", "m 110 | a 70 | r 50 | z 110 | n 110 | i 70 | e 70 | _ 50 | _ 50", "rzn: r and z apart"},
        {"dzień.", "dz' 60 | e 70 | n' 60 | _ 50 | _ 50", "dzi before e: the i gives no line"},
        {"dzisiaj.", "dz' 60 | s 60 | i 70 | a 70 | j 110 | _ 50 | _ 50", "dzi before s"},
        {"dzik.", "dz' 60 | i 70 | k 50 | _ 50 | _ 50", "dzi before k: the i has its line", "Tu\n"},
        {"dzik i dzik.", "dz' 60 | i 70 | k 50 | _ 50 | i 70 | _ 50 | dz' 60 | i 70 | k 50 | _ 50 | _ 50",
         "the console line every time", "Tu\nTu\n"},
        {"drzewo.", "d 50 | Z 70 | e 70 | v 70 | o 70 | _ 50 | _ 50", "drz, r and z consumed"},
        {"wódka.", "v 70 | u 50 | t 50 | k 50 | a 70 | _ 50 | _ 50", "d before k"},
        {"pod stołem.", "p 50 | o 70 | d 50 | _ 50 | s 60 | t 50 | o 70 | w 70 | e 70 | m 110 | _ 50 | _ 50",
         "no devoicing of d before a next word beginning with s"},
        {"pod wpływem.",
         "p 50 | o 70 | t 50 | _ 50 | f 70 | p 50 | w 70 | I 70 | v 70 | e 70 | m 110 | _ 50 | _ 50",
         "d before a word beginning with wp"},
        {"wódz pije.", "v 70 | u 50 | ts 60 | _ 50 | p 50 | i 70 | j 110 | e 70 | _ 50 | _ 50",
         "dz ending a word before p"},
        {"wódz idzie.", "v 70 | u 50 | d 50 | z 60 | _ 50 | i 70 | dz' 60 | e 70 | _ 50 | _ 50",
         "dz ending a word before a vowel: d and z apart"},
        {"Odzcha.", "o 70 | ts 60 | x 70 | a 70 | _ 50 | _ 50", "made up: dz before ch"},
        {"Aszdza.", "a 70 | S 70 | ts 60 | a 70 | _ 50 | _ 50", "made up: dz after sz"},
        {"brydż ten.", "b 60 | r 50 | I 70 | tS 60 | _ 50 | t 50 | e 70 | n 110 | _ 50 | _ 50",
         "dż ending a word before t"},
        {"dżem.", "d 50 | Z 110 | e 70 | m 110 | _ 50 | _ 50", "voiced dż: d, then ż by its own row"},
        {"jedź tam.", "j 110 | e 70 | ts' 60 | _ 50 | t 50 | a 70 | m 110 | _ 50 | _ 50",
         "dź ending a word before t"},
        {"jedź do.", "j 110 | e 70 | d 50 | z' 60 | _ 50 | d 50 | o 70 | _ 50 | _ 50",
         "dź before d: d and ź apart"},
        {"chodźcie.", "x 70 | o 70 | d 50 | s' 60 | ts' 60 | e 70 | _ 50 | _ 50",
         "dź before c is not one sound: d, then ź devoiced by its own row"},
        {"sad.", "s 60 | a 70 | d 50 | _ 50 | _ 50", "d before the mark"},
        {"Chdo.", "x 70 | t 50 | o 70 | _ 50 | _ 50", "made up: at position 2 after ch, prev = h devoices"},
        {"Czdo.", "dZ 60 | d 50 | o 70 | _ 50 | _ 50", "made up: at position 2 after cz, prevPair is 00"},
        {"Liczdo.", "l 50 | i 70 | dZ 60 | t 50 | o 70 | _ 50 | _ 50",
         "made up: from position 3 the d sees cz"},
        {"Odżcha.", "o 70 | tS 60 | x 70 | a 70 | _ 50 | _ 50", "made up: dż before ch"},
        {"Otdżo.", "o 70 | t 50 | tS 60 | o 70 | _ 50 | _ 50", "made up: dż after t"},
        {"Odźcza.", "o 70 | ts' 60 | tS 60 | a 70 | _ 50 | _ 50", "made up: dź before cz"},
        {"Osdźo.", "o 70 | s 60 | ts' 60 | o 70 | _ 50 | _ 50", "made up: dź after s"},
    });
}

// A file that cannot be opened fails the test through EXPECT_TRUE and yields an empty string. The
// ASSERT on the paragraph then stops the golden test.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// These are the three marks that end a sentence, both in splitSentences and in the expected
// tables.
bool isMark(char c) {
    return c == '.' || c == '!' || c == '?';
}

// Sentences end at a '.', '!' or '?' not followed by another mark; a mark followed by one is dropped, and
// the text after the last kept mark is left out.
std::vector<std::string> splitSentences(const std::string& text) {
    // Example: "Tak?! Nie. Reszta" gives "Tak!" and " Nie.". The '?' is followed by a mark and is
    // dropped, the space stays with the next sentence, and " Reszta" has no mark, so it is left
    // out.
    std::vector<std::string> sentences;
    std::string sentence;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isMark(c)) {
            sentence += c;
        } else if (i + 1 < text.size() && isMark(text[i + 1])) {
            continue;
        } else {
            sentences.push_back(sentence + c);
            sentence.clear();
        }
    }
    return sentences;
}

// The first line where the two texts differ, numbered from 1, with both versions of it.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    // getline drops each '\n', so the comparison sees line contents only. A difference only in a
    // final line end shows up as both streams ending together.
    std::istringstream e(expected), a(actual);
    std::string le, la;
    for (int line = 1;; ++line) {
        const bool moreE = static_cast<bool>(std::getline(e, le));
        const bool moreA = static_cast<bool>(std::getline(a, la));
        // Both texts ran out without a differing line, so the mismatch can only lie in the line
        // ends.
        if (!moreE && !moreA) return "no line differs (a line end differs)";
        // A text that ends early counts as differing and is shown as "(end)". This is what happens
        // when one side has more lines.
        if (!moreE || !moreA || le != la) {
            return "line " + std::to_string(line) + ":\n  expected: " + (moreE ? "\"" + le + "\"" : "(end)") +
                   "\n  actual:   " + (moreA ? "\"" + la + "\"" : "(end)");
        }
    }
}

TEST(Rules, ParagraphMatchesGoldenPhonemeText) {
    const std::string dir = MOWA_TEST_DATA "/golden/";
    const std::string paragraph = readFile(dir + "paragraph.txt");
    const std::string expected = readFile(dir + "paragraph.pho");
    ASSERT_FALSE(paragraph.empty());

    // All sentences are transcribed into one buffer and one console, in order. The buffer then
    // holds the whole paragraph's lines, as a run writes them, and the console gathers every
    // sentence's output.
    PhoTextBuffer lines;
    StringConsole console;
    for (std::string sentence : splitSentences(paragraph)) transcribeSentence(sentence, lines, console);
    // The phoneme file ends with the last pause line, without its line end.
    const std::string actual(lines.content().substr(0, lines.content().size() - 1));
    // EXPECT_TRUE is used rather than EXPECT_EQ so that a failure prints only the first differing
    // line, not both whole phoneme texts.
    EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
    // Of the paragraph's words only "dzika" prints the console line. Finding it exactly once shows
    // that the console text of one sentence is not repeated by the next.
    EXPECT_EQ(console.text, "Tu\n") << "dzika writes the console line once";
}

}  // namespace
}  // namespace mowa
