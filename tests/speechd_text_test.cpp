// What sd_mowa makes of a message before mbrola gets it: the SSML read, the pieces of a text, a letter, a
// key or a spelt text, the phoneme text with each mark's time, the voice settings and the configuration.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "normalize/morphology.h"
#include "speechd/config.h"
#include "speechd/settings.h"
#include "speechd/ssml.h"
#include "speechd/utterance.h"

namespace mowa::speechd {
namespace {

std::string shownSsml(const SpokenText& spoken) {
    std::string shown = spoken.text;
    for (const Mark& mark : spoken.marks) shown += " |" + std::to_string(mark.offset) + ":" + mark.name;
    return shown;
}

// The mark offsets count bytes of the code page 1250 text that readSsml returns. In
// "a<mark/>b<mark name='c'></mark>d" the nameless mark is dropped and c comes after "ab", at
// offset 2. The mark at the very end of "Raz. Dwa." sits at 9, the text's whole length.
TEST(Ssml, KeepsTheTextAndThePlacesOfItsMarks) {
    struct Case {
        std::string ssml;
        std::string shown;
        const char* note;
    };
    // Each case reads one SSML string and compares shownSsml's form of the result, so a wrong
    // offset or a wrong mark name fails just as a wrong text does.
    const std::vector<Case> cases = {
        {"<speak>Dzień dobry</speak>", "Dzień dobry", "the server's frame"},
        {"Dzień dobry", "Dzień dobry", "no markup at all"},
        {"<speak>One <mark name=\"a\"/>two <mark name='b'/>three.</speak>", "One two three. |4:a |8:b",
         "marks"},
        {"<speak>Raz.<mark name=\"__spd_0\"/> Dwa.<mark name=\"__spd_1\"/></speak>",
         "Raz. Dwa. |4:__spd_0 |9:__spd_1", "the server's own marks, one at the very end"},
        {"<mark xname='q' name = \"r\" />x", "x |0:r", "the attribute is found by its whole name"},
        {"a<mark/>b<mark name='c'></mark>d", "abd |2:c", "a mark without a name is none"},
        {"<mark name=\"a\nb&amp;c\"/>", " |0:a b&c", "a mark's name: no line end, references read"},
        {"&lt;b&gt; &amp; &quot;x&quot; &apos; &#261;&#x105;&#X105;", "<b> & \"x\" ' ąąą",
         "character references"},
        {"&foo; & &#0; &#xD800; &#99999999; &#;", "&foo; & &#0; &#xD800; &#99999999; &#;",
         "references that are none stay as they are"},
        {"<p>Ala</p><p>Kot</p><s>Pies</s>a<break time=\"1s\"/>b", " Ala  Kot  Pies a b",
         "paragraphs, sentences and breaks part words"},
        {"<speak><prosody rate='fast'>szyb<emphasis>ko</emphasis></prosody></speak>", "szybko",
         "other elements go"},
        {"a<!-- <mark name='x'/> -->b<?pi x?>c<![CDATA[<d>]]>e", "abc<d>e", "comments, instructions, CDATA"},
        {"<speak>Ala <ma kota", "Ala ", "an element that never closes ends the text"},
        {"a<!-- never closed", "a", "nor a comment"},
    };
    // The note is printed only on failure, to name which markup rule broke.
    for (const Case& c : cases) EXPECT_EQ(shownSsml(readSsml(c.ssml)), c.shown) << c.note;
}

// The pieces, one a line: "words: text |offset:mark", "lines: the symbols of the lines", "mark: name".
// Code page 1250 text is shown in UTF-8.
std::vector<std::string> shownPieces(const std::vector<Piece>& pieces) {
    // One string per piece, kept in order, so a test compares kind, text and marks for the whole
    // sequence at once.
    std::vector<std::string> shown;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Kind::mark:
                shown.push_back("mark: " + piece.bytes);
                break;
            // Words pieces hold code page 1250 bytes, so they are turned back into UTF-8 before
            // being compared with the UTF-8 literals in the cases.
            case Piece::Kind::words: {
                std::string line = "words: ";
                for (const char c : piece.bytes) {
                    // Back to UTF-8 for the few Polish letters the cases use.
                    switch (static_cast<unsigned char>(c)) {
                        case 0xB9:
                            line += "ą";
                            break;
                        case 0xEA:
                            line += "ę";
                            break;
                        case 0xE6:
                            line += "ć";
                            break;
                        case 0xB3:
                            line += "ł";
                            break;
                        case 0xF3:
                            line += "ó";
                            break;
                        case 0x9C:
                            line += "ś";
                            break;
                        case 0xBF:
                            line += "ż";
                            break;
                        case 0xF1:
                            line += "ń";
                            break;
                        default:
                            // Any other byte is copied unchanged. ASCII shows as it is, but a code
                            // page 1250 letter missing from the cases above would appear as a raw,
                            // non-UTF-8 byte.
                            line.push_back(c);
                    }
                }
                // Each mark is appended as " |offset:name", the same form shownSsml uses. The
                // offsets refer to piece.bytes and not to the UTF-8 line built here.
                for (const Mark& mark : piece.marks)
                    line += " |" + std::to_string(mark.offset) + ":" + mark.name;
                shown.push_back(line);
                break;
            }
            case Piece::Kind::lines: {
                std::string line = "lines:";
                // The loop steps to the byte after the next '\n'. It reaches the end of
                // piece.bytes only when every line there, the last one included, ends with '\n'.
                for (std::size_t at = 0; at < piece.bytes.size(); at = piece.bytes.find('\n', at) + 1) {
                    const std::string_view whole =
                        std::string_view(piece.bytes).substr(at, piece.bytes.find('\n', at) - at);
                    // A line starting ";;" is shown whole, so a pitch command such as ";; F=1.300"
                    // stays visible. Any other line is cut at its first space, which keeps the
                    // phoneme symbol and drops the numbers after it.
                    line +=
                        " " + std::string(whole.starts_with(";;") ? whole : whole.substr(0, whole.find(' ')));
                }
                shown.push_back(line);
                break;
            }
        }
    }
    return shown;
}

// Default settings with only the capitals mode changed, so each character case tests just that one
// setting.
VoiceSettings withCapitals(Capitals capitals) {
    VoiceSettings settings;
    settings.capitals = capitals;
    return settings;
}

// The cases cover one letter, digit, symbol or server key name per call. Letters and symbols come
// back as phoneme lines. Digits, punctuation and "space" come back as words. Capitals are marked
// by spelling "wielka" or by raising the pitch in ";;" lines, and a character outside code page
// 1250 gives no piece at all.
TEST(Pieces, NameALetterADigitASymbolAndMarkCapitalsAsAsked) {
    struct Case {
        std::string character;
        Capitals capitals;
        std::vector<std::string> pieces;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"b", Capitals::none, {"lines: b e _"}, "be"},
        {"f", Capitals::none, {"lines: e f _"}, "ef, which the rules would leave silent"},
        {"v", Capitals::none, {"lines: f a w _"}, "fał"},
        {"ó", Capitals::none, {"lines: u k r e s k o v a n e _"}, "u kreskowane"},
        {"ź", Capitals::none, {"lines: z' e t _"}, "ziet"},
        {"Ż", Capitals::none, {"lines: Z e t _"}, "a capital, not marked"},
        {"B", Capitals::spell, {"lines: v j e l k a _ b e _"}, "wielka be"},
        {"B", Capitals::icon, {"lines: ;; F=1.300 b e _ ;; F=1.000"}, "a higher pitch"},
        {"b", Capitals::spell, {"lines: b e _"}, "a small letter stays as it is"},
        {"5", Capitals::none, {"words: pięć"}, "a digit"},
        {",", Capitals::none, {"words: przecinek"}, "punctuation"},
        {"space", Capitals::none, {"words: spacja"}, "the server's name for a space"},
        {"§", Capitals::none, {"lines: p a r a g r a f _"}, "a symbol named in phonemes"},
        {"中", Capitals::none, {}, "a character code page 1250 has not: nothing"},
        {"ab", Capitals::none, {"lines: a _ b e _"}, "more than one character is spelt"},
    };
    // The note names the rule behind the case when the comparison fails.
    for (const Case& c : cases)
        EXPECT_EQ(shownPieces(piecesOfCharacter(c.character, withCapitals(c.capitals))), c.pieces) << c.note;
}

// Modifiers before "_" each become a piece of their own, ahead of the key's pieces. As the cases
// show, "shift_", "foo_bar" and "control_foo_bar" are each read as one word, whole, and "_" alone
// is the underscore.
TEST(Pieces, NameAKeyWithItsModifiersInPolish) {
    struct Case {
        std::string key;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"a", {"lines: a _"}},
        {"A", {"lines: a _"}},
        {"enter", {"words: enter"}},
        {"up", {"words: strzałka w górę"}},
        {"space", {"words: spacja"}},
        {"tab", {"words: tabulator"}},
        {"escape", {"words: eskejp"}},
        {"backspace", {"words: bekspejs"}},
        {"control_a", {"words: kontrol", "lines: a _"}},
        {"control_alt_delete", {"words: kontrol", "words: alt", "words: dilit"}},
        {"shift_kp-enter", {"lines: S I f t _", "words: blok numeryczny", "words: enter"}},
        {"kp-5", {"words: blok numeryczny", "words: pięć"}},
        {"kp-*", {"words: blok numeryczny", "words: gwiazdka"}},
        {"f5", {"lines: e f _", "words: pięć"}},
        {"super_f12", {"words: super", "lines: e f _", "words: dwanaście"}},
        {"underscore", {"words: podkreślenie"}},
        {"_", {"words: podkreślenie"}},
        {"double-quote", {"words: cudzysłów"}},
        {"shift_", {"words: shift_"}},
        {"foo_bar", {"words: foo_bar"}},
        {"control_foo_bar", {"words: control_foo_bar"}},
    };
    // Default settings, so only the key name decides the pieces.
    for (const Case& c : cases)
        EXPECT_EQ(shownPieces(piecesOfKey(c.key, VoiceSettings{})), c.pieces) << c.key;
}

TEST(Pieces, ReadATextWithItsMarksAsTheSettingsAsk) {
    struct Case {
        std::string ssml;
        VoiceSettings settings;
        bool normalize;
        std::vector<std::string> pieces;
        const char* note;
    };
    // Each settings value differs from the defaults in one respect: spelling with capitals spelt,
    // all punctuation, or some punctuation.
    VoiceSettings plain, spelling, all, some;
    spelling.spelling = true;
    spelling.capitals = Capitals::spell;
    all.punctuation = Punctuation::all;
    some.punctuation = Punctuation::some;
    // The 25 and the 11 in the cases below are the mark's code page 1250 byte offsets. "Mam
    // dwadzieścia pięć lat." is 4+11+1+4+5 = 25 bytes, since "ś" and "ę" are one byte each, and
    // "Mam 25 lat." is 11.
    const std::vector<Case> cases = {
        {"<speak>Dzień dobry.</speak>", plain, true, {"words: Dzień dobry."}, "a text"},
        {"<speak>Mam 25 lat.<mark name=\"__spd_0\"/> Tak</speak>",
         plain,
         true,
         {"words: Mam dwadzieścia pięć lat. Tak |25:__spd_0"},
         "read as words, the mark after them"},
        {"<speak>Mam 25 lat.<mark name=\"__spd_0\"/> Tak</speak>",
         plain,
         false,
         {"words: Mam 25 lat. Tak |11:__spd_0"},
         "as mowa reads it"},
        {"<speak>Plik\nEdycja\tWidok</speak>",
         plain,
         true,
         {"words: Plik Edycja Widok"},
         "line ends part words"},
        {"<speak>Ala, ma kota.</speak>",
         all,
         true,
         {"words: Ala przecinek, ma kota kropka."},
         "punctuation read out"},
        {"<speak>a # b (c)</speak>", some, false, {"words: a  hasz  b (c)"}, "only what the mode reads"},
        {"<speak>Ab 1<mark name=\"m\"/>c</speak>",
         spelling,
         true,
         {"lines: v j e l k a _ a _ b e _ _", "words: jeden", "mark: m", "lines: ts e _"},
         "spelt"},
        {"<speak></speak>", plain, true, {"words: "}, "nothing to say"},
    };
    // The third argument turns normalizing on or off, which changes both the words and the mark
    // offsets.
    for (const Case& c : cases)
        EXPECT_EQ(shownPieces(piecesOfText(c.ssml, c.settings, c.normalize)), c.pieces) << c.note;
}

// Without the dictionary the numbers still become words, but not in the case and gender of the
// nouns after them.
TEST(Pieces, ReadNumbersInTheCaseAndGenderTheDictionaryGives) {
    std::string error;
    const std::optional<Morphology> dictionary = Morphology::open(MOWA_DICTIONARY_FILE, error);
    // ASSERT stops the test here, because the first case dereferences the dictionary.
    ASSERT_TRUE(dictionary) << error;
    struct Case {
        std::string ssml;
        const Morphology* dictionary;
        std::vector<std::string> pieces;
        const char* note;
    };
    // The mark falls at 28 in both cases. "Przyszedł z trzema kolegami." is 9+1+1+1+6+1+9 = 28
    // code page 1250 bytes, and "trzech" has the same six bytes as "trzema".
    const std::string text = "<speak>Przyszedł z 3 kolegami.<mark name=\"__spd_0\"/> Mam 2 siostry.</speak>";
    const std::vector<Case> cases = {
        {text,
         &*dictionary,
         {"words: Przyszedł z trzema kolegami. Mam dwie siostry. |28:__spd_0"},
         "the case and gender of the nouns, the server's mark between the sentences"},
        {text,
         nullptr,
         {"words: Przyszedł z trzech kolegami. Mam dwa siostry. |28:__spd_0"},
         "without the dictionary, as written"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownPieces(piecesOfText(c.ssml, VoiceSettings{}, true, c.dictionary)), c.pieces) << c.note;
}

// The plain prosody puts a pause line after each word, which the "_ 50" check below relies on.
TEST(PhoStream, HandsOutTheTextSentenceBySentenceWithEachMarkAtItsTime) {
    VoiceSettings settings;
    PhoStream stream(
        piecesOfText("<speak><mark name=\"start\"/>Ala ma kota.<mark name=\"x\"/> Kot<mark name=\"y\"/> ma "
                     "psa.<mark name=\"end\"/></speak>",
                     settings, true),
        Prosody::plain);
    std::vector<std::string> stretches;
    std::vector<TimedMark> marks;
    std::string all;
    // pho is cleared after each call, so each entry of stretches holds what one call to next gave.
    // The marks vector only grows across the calls.
    for (std::string pho; stream.next(pho, marks); pho.clear()) {
        stretches.push_back(pho);
        all += pho;
    }
    // The third stretch carries no sound of its own, since the last mark's time equals the
    // duration of all that came before it.
    ASSERT_EQ(stretches.size(), 3u) << "two sentences, then the marks after them";
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].name, "start");
    EXPECT_EQ(marks[0].ms, 0);
    EXPECT_EQ(marks[1].name, "x");
    EXPECT_EQ(marks[1].ms, durationOf(stretches[0]));
    // After the pause of the space and the lines of "kot", before the pause after it.
    EXPECT_EQ(marks[2].name, "y");
    const std::string& second = stretches[1];
    std::size_t kot = 0;
    // The second stretch starts with the pause for the space, then "k", "o", "t". Skipping four
    // lines lands on the word's closing pause, and "y" is timed right before it.
    for (int line = 0; line < 4; ++line) kot = second.find('\n', kot) + 1;
    EXPECT_EQ(second.substr(kot, 5), "_ 50\n");
    EXPECT_EQ(marks[2].ms, marks[1].ms + durationOf(second.substr(0, kot)));
    EXPECT_EQ(marks[3].name, "end");
    EXPECT_EQ(marks[3].ms, durationOf(all));
}

// The natural lines here come from SpeechText rather than from fixed numbers, so the expected
// values follow that class.
TEST(PhoStream, PutsEachMarkInTheNaturalLinesWhereItsWordsEnd) {
    VoiceSettings settings;
    const std::string ssml =
        "<speak><mark name=\"start\"/>Ala ma kota.<mark name=\"x\"/> Kot<mark name=\"y\"/> ma "
        "psa.<mark name=\"end\"/></speak>";
    PhoStream stream(piecesOfText(ssml, settings, true), Prosody::natural);
    std::vector<std::string> stretches;
    std::vector<TimedMark> marks;
    std::string all;
    for (std::string pho; stream.next(pho, marks); pho.clear()) {
        stretches.push_back(pho);
        all += pho;
    }
    ASSERT_EQ(stretches.size(), 3u) << "two sentences, then the marks after them";
    // The natural lines: one phrase, no pause between "kot" and "ma". The pause between the sentences is
    // the natural one; the message ends with a short one.
    const std::string text = toCodePage1250(" Kot ma psa.");
    // The same sentence, spoken alone, to compare with the stream's second stretch.
    SpeechText natural(text, TextAfterLastMark::spokenAsStatement, nullptr, Prosody::natural);
    SentenceLines second;
    ASSERT_TRUE(natural.next(second));
    // The first sentence ends on a 600 ms pause, the one between sentences.
    EXPECT_TRUE(stretches[0].ends_with("\n_ 600\n")) << stretches[0];
    const std::size_t closing = second.lines.rfind("\n_ ") + 1;
    // The stream's second stretch equals SpeechText's lines, except that the closing pause is
    // replaced by a 100 ms one, since the message ends there.
    EXPECT_EQ(stretches[1], second.lines.substr(0, closing) + "_ 100\n");
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].name, "start");
    EXPECT_EQ(marks[0].ms, 0);
    EXPECT_EQ(marks[1].name, "x");
    EXPECT_EQ(marks[1].ms, durationOf(stretches[0]));
    // After the lines of "kot", right where "ma" starts.
    EXPECT_EQ(marks[2].name, "y");
    std::size_t kot = 0;
    // In these lines "kot" has no leading pause, so three lines ("k", "o", "t") bring the offset
    // to "ma", where "y" falls.
    for (int line = 0; line < 3; ++line) kot = second.lines.find('\n', kot) + 1;
    EXPECT_EQ(second.lines.substr(kot, 2), "m ");
    EXPECT_EQ(marks[2].ms, marks[1].ms + durationOf(second.lines.substr(0, kot)));
    EXPECT_EQ(marks[3].name, "end");
    EXPECT_EQ(marks[3].ms, durationOf(all));
}

TEST(VoiceSettings, TakesABlockWholeOrNotAtAll) {
    VoiceSettings settings;
    // A valid block is applied whole. "NULL" as synthesis_voice becomes an empty name.
    EXPECT_TRUE(applySettings({{"rate", "20"},
                               {"pitch", "-10"},
                               {"pitch_range", "0"},
                               {"volume", "100"},
                               {"punctuation_mode", "most"},
                               {"spelling_mode", "on"},
                               {"cap_let_recogn", "icon"},
                               {"voice", "female2"},
                               {"language", "pl"},
                               {"synthesis_voice", "NULL"}},
                              settings));
    EXPECT_EQ(settings.rate, 20);
    EXPECT_EQ(settings.pitch, -10);
    EXPECT_EQ(settings.volume, 100);
    EXPECT_EQ(settings.punctuation, Punctuation::most);
    EXPECT_TRUE(settings.spelling);
    EXPECT_EQ(settings.capitals, Capitals::icon);
    EXPECT_EQ(settings.voiceType, "female2");
    EXPECT_EQ(settings.language, "pl");
    EXPECT_EQ(settings.synthesisVoice, "");

    // Each block is refused whole: a number outside -100..100, a value that is not a plain
    // integer, an unknown mode or voice name, or an unknown key. The last block pairs a valid rate
    // with an invalid pitch.
    const std::vector<std::pair<std::string, std::string>> refused[] = {
        {{"rate", "101"}},
        {{"pitch", "-101"}},
        {{"volume", "abc"}},
        {{"rate", "5x"}},
        {{"rate", ""}},
        {{"punctuation_mode", "loud"}},
        {{"spelling_mode", "yes"}},
        {{"cap_let_recogn", "all"}},
        {{"voice", "robot"}},
        {{"loudness", "1"}},
        {{"rate", "0"}, {"pitch", "1000"}},
    };
    // Each refused block is applied to a copy of the accepted settings. Its rate and pitch must
    // still be 20 and -10, so not even the valid rate=0 of the last block may stick.
    for (const auto& params : refused) {
        VoiceSettings kept = settings;
        EXPECT_FALSE(applySettings(params, kept)) << params.front().first << "=" << params.front().second;
        EXPECT_EQ(kept.rate, 20);
        EXPECT_EQ(kept.pitch, -10);
    }
}

TEST(VoiceSettings, SpanHalfToThreeTimesTheSpeedAndHalfToOneAndAHalfThePitch) {
    // Rate maps to a duration factor: 0 keeps speech as it is, -100 doubles its length, 100 makes
    // it three times faster. The factor must fall as the rate rises, even by a single step.
    EXPECT_DOUBLE_EQ(timeRatio(0), 1.0);
    EXPECT_DOUBLE_EQ(timeRatio(-100), 2.0);
    EXPECT_DOUBLE_EQ(timeRatio(100), 1.0 / 3.0);
    EXPECT_LT(timeRatio(50), timeRatio(49));
    // Pitch spans 0.5 to 1.5 around 1. Volume gives 1.5 at 100, 0.75 at 0 and silence at -100.
    EXPECT_DOUBLE_EQ(pitchRatio(0), 1.0);
    EXPECT_DOUBLE_EQ(pitchRatio(100), 1.5);
    EXPECT_DOUBLE_EQ(pitchRatio(-100), 0.5);
    EXPECT_DOUBLE_EQ(volumeRatio(100), 1.5);
    EXPECT_DOUBLE_EQ(volumeRatio(0), 0.75);
    EXPECT_DOUBLE_EQ(volumeRatio(-100), 0.0);
}

TEST(ModuleConfig, ReadsItsSettingsAndSaysWhatIsWrong) {
    // A file of comments and blank lines gives the defaults and no problem.
    ConfigRead defaults = readConfig("# nothing\n\n", "mowa.conf");
    EXPECT_TRUE(defaults.config.normalize);
    EXPECT_EQ(defaults.config.prosody, Prosody::natural);
    EXPECT_EQ(defaults.config.dictionary, "");
    EXPECT_EQ(defaults.problem, "");

    // The input shows the syntax the reader accepts: "#" starts a comment, leading spaces are
    // allowed, and double quotes keep a space inside a value. The folder gains a trailing "/",
    // while the dictionary path does not.
    ConfigRead read = readConfig(
        "MowaNormalize 0   # as mowa reads\n  MowaSoundIconFolder \"/a b\"\nDebug 1\nMowaProsody plain\n"
        "MowaDictionary \"/a b/polish.dict\"\n",
        "mowa.conf");
    EXPECT_FALSE(read.config.normalize);
    EXPECT_EQ(read.config.prosody, Prosody::plain);
    EXPECT_EQ(read.config.soundIconFolder, "/a b/");
    EXPECT_EQ(read.config.dictionary, "/a b/polish.dict");
    EXPECT_EQ(read.problem, "");
    // An unknown setting is only a warning, given with its file name and line, and the rest of the
    // file is still read.
    EXPECT_EQ(read.warnings,
              std::vector<std::string>{"mowa.conf, line 3: unknown setting 'Debug' left alone"});

    EXPECT_EQ(readConfig("\nMowaNormalize yes\n", "mowa.conf").problem,
              "mowa.conf, line 2: MowaNormalize takes 0 or 1, not 'yes'");
    // The values are case-sensitive: "Natural" is refused, and the valid line before it does not
    // help.
    EXPECT_EQ(readConfig("MowaProsody natural\nMowaProsody Natural\n", "mowa.conf").problem,
              "mowa.conf, line 2: MowaProsody takes natural or plain, not 'Natural'");
    // A quote with no closing one on the same line is a problem for that line.
    EXPECT_EQ(readConfig("MowaSoundIconFolder \"/a\n", "m.conf").problem,
              "m.conf, line 1: a value in double quotes must end with them");
}

}  // namespace
}  // namespace mowa::speechd
