// mowa -n / --normalize run as a user runs it: a text with numbers, dates and abbreviations gives exactly
// the phonemes of the same text written out in words by hand, in the file mode and at the menu; -t
// shows the text as mowa reads it, in the text's own encoding, and does nothing else; without the
// dictionary mowa says so once and reads on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "process_support.h"

namespace mowa::testing {
namespace {

// Every rule at least once, and sentences whose ends the normalisation keeps or adds. Text typed at
// the console is read as code page 852, which has no °, § or €: those are in the file's text only.
const std::string typedText =
    "Mam 25 lat, np. w 2026 r. kupiłem dom za 1 500 000 zł.\n"
    "Spotkanie 16.12.2026 r. o 7:05, potem 15 maja o 21:30!\n"
    "Dr Nowak, ul. Długa 5, tel. 22 100 (m.in. w sobotę).\n"
    "Cena wzrosła o 12% itd. Koniec? Wersja 2.5 jest nowsza niż 1.9, a MP3 i 007 to nie liczby.\n"
    "Czy 3,05 kg to 0,5 l? Bitwa pod Grunwaldem była w 1410 r.";
const std::string text = typedText +
                         "\nTemperatura spadła do -3,5 °C, a wiatr wiał 60 km/h.\n"
                         "Potem 2 + 2 = 4 & § 5 kosztuje 5 €.\n";

const std::string typedWrittenOut =
    "Mam dwadzieścia pięć lat, na przykład w dwa tysiące dwudziestym szóstym roku kupiłem dom za milion "
    "pięćset tysięcy złotych.\n"
    "Spotkanie szesnastego grudnia dwa tysiące dwudziestego szóstego roku o siódmej zero pięć, potem "
    "piętnastego maja o dwudziestej pierwszej trzydzieści!\n"
    "doktor Nowak, ulica Długa pięć, telefon dwadzieścia dwa sto (między innymi w sobotę).\n"
    "Cena wzrosła o dwanaście procent i tak dalej. Koniec? Wersja dwa kropka pięć jest nowsza niż jeden "
    "kropka dziewięć, a MP trzy i zero zero siedem to nie liczby.\n"
    "Czy trzy przecinek zero pięć kilograma to zero przecinek pięć litra? Bitwa pod Grunwaldem była w "
    "tysiąc czterysta dziesiątym roku";
const std::string writtenOut = typedWrittenOut +
                               ".\nTemperatura spadła do minus trzy przecinek pięć stopnia Celsjusza, a "
                               "wiatr wiał sześćdziesiąt kilometrów na godzinę.\n"
                               "Potem dwa plus dwa równa się cztery i paragraf pięć kosztuje pięć euro.\n";

class Normalize : public ::testing::Test, protected IsolatedMowa {
protected:
    // The player on PATH speaks nothing.
    Normalize() : IsolatedMowa(MOWA_PATH) { writeFile(root / "standins/phoplayer", "#!/bin/sh\n", true); }
    Finished mowaWith(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), mowa());
        return run({arguments, input, work(), {{"PATH", path()}}});
    }
};

TEST_F(Normalize, FileGivesThePhonemesOfTheTextWrittenOutByHand) {
    writeFile(work("text.txt"), text);
    writeFile(work("written-out.txt"), writtenOut);
    const Finished byHand = mowaWith({"written-out.txt"});
    ASSERT_EQ(byHand.status, 0);
    const std::string expected = readFile(work("mowa.pho"));
    ASSERT_TRUE(byHand.out.ends_with(expected));

    for (const char* option : {"--normalize", "-n"}) {
        const Finished normalized = mowaWith({option, "text.txt"});
        EXPECT_EQ(normalized.status, 0) << option;
        EXPECT_EQ(normalized.err, "") << option;
        EXPECT_EQ(normalized.out, byHand.out) << option;
        EXPECT_EQ(readFile(work("mowa.pho")), expected) << option;
    }
    // Without the option the digits are silent and the abbreviations' dots cut sentences.
    EXPECT_NE(mowaWith({"text.txt"}).out, byHand.out);
}

TEST_F(Normalize, EveryMenuConversionIsNormalised) {
    // The text ends in "r." and then the end of the text: the sentence the dot ends is spoken.
    const Finished byHand = mowaWith({}, "a\n" + typedWrittenOut + ".\n");
    const Finished normalized = mowaWith({"-n"}, "a\n" + typedText + "\n");
    EXPECT_EQ(normalized.status, 0);
    EXPECT_EQ(normalized.err, "");
    EXPECT_EQ(normalized.out, byHand.out);
    EXPECT_GT(normalized.out.size(), 1000u) << normalized.out;
}

TEST_F(Normalize, HelpNamesTheOptions) {
    const Finished help = mowaWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-n, --normalize"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-t, --print-text"), std::string::npos) << help.out;
}

// The text of the sentence in code page 1250 and in UTF-8, as it is written and as it is read.
const std::string utf8Text = "Mam 2 siostry i z 3 kolegami jadę o 7:15 na ul. Polną.\n";
const std::string utf8Read =
    "Mam dwie siostry i z trzema kolegami jadę o siódmej piętnaście na ulicę Polną.\n";
// "żółw", "łabędzi"
const std::string cp1250Text =
    "Mam 2 siostry, \xBF\xF3\xB3w i 5 \xB3"
    "ab\xEA"
    "dzi.\n";
const std::string cp1250Read =
    "Mam dwie siostry, \xBF\xF3\xB3w i pi\xEA\xE6 \xB3"
    "ab\xEA"
    "dzi.\n";

TEST_F(Normalize, PrintTextShowsTheTextInItsOwnEncodingAndDoesNothingElse) {
    writeFile(work("utf8.txt"), utf8Text);
    writeFile(work("cp1250.txt"), cp1250Text);
    for (const char* option : {"-t", "--print-text"}) {
        const Finished utf8 = mowaWith({"-n", option, "utf8.txt"});
        EXPECT_EQ(utf8.status, 0) << option;
        EXPECT_EQ(utf8.err, "") << option;
        EXPECT_EQ(utf8.out, utf8Read) << option;
        const Finished cp1250 = mowaWith({"-n", option, "cp1250.txt"});
        EXPECT_EQ(cp1250.out, cp1250Read) << option;
        // Standard input, and a text of plain ASCII: read back in UTF-8.
        const Finished ascii = mowaWith({"-n", option, "-"}, "Mam 5 lat.\n");
        EXPECT_EQ(ascii.out, "Mam pięć lat.\n") << option;
    }
    // Without -n, the text as it is; a backslash once, as written.
    EXPECT_EQ(mowaWith({"-t", "utf8.txt"}).out, utf8Text);
    EXPECT_EQ(mowaWith({"-t", "-"}, "a\\b.\n").out, "a\\b.\n");
    EXPECT_FALSE(exists(work("mowa.pho")));
    // At the menu, in the encoding typed (code page 852 here: "ż" is 0xBE).
    const Finished menu = mowaWith({"-n", "-t"}, "a\n5 \xBE\n");
    EXPECT_NE(menu.out.find("pi\xA9\x86 \xBE"), std::string::npos) << menu.out;
    EXPECT_FALSE(exists(work("mowa.pho")));
    // It writes nothing, so a sound file or --stop is no use with it.
    EXPECT_EQ(mowaWith({"-t", "-w", "x.wav", "utf8.txt"}).status, 2);
    EXPECT_EQ(mowaWith({"-t", "--stop"}).status, 2);
}

TEST_F(Normalize, WithoutTheDictionaryNumbersAreReadAsWrittenAfterOneLine) {
    writeFile(work("utf8.txt"), utf8Text);
    const std::string missing = root / "nowhere/polish.dict";
    const Finished read = run({{mowa(), "-n", "-t", "utf8.txt"},
                               "",
                               work(),
                               {{"PATH", root / "standins:/usr/bin:/bin"}, {"MOWA_DICTIONARY", missing}}});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "Mam dwa siostry i z trzech kolegami jadę o siódmej piętnaście na ulicy Polną.\n");
    EXPECT_EQ(std::count(read.err.begin(), read.err.end(), '\n'), 1) << read.err;
    EXPECT_NE(read.err.find("mowa: no Polish dictionary"), std::string::npos) << read.err;
    EXPECT_NE(read.err.find(root / "nowhere/"), std::string::npos) << read.err;
    // Without -n the dictionary is not looked for.
    const Finished plain = run({{mowa(), "-t", "utf8.txt"},
                                "",
                                work(),
                                {{"PATH", root / "standins:/usr/bin:/bin"}, {"MOWA_DICTIONARY", missing}}});
    EXPECT_EQ(plain.err, "");
}

}  // namespace
}  // namespace mowa::testing
