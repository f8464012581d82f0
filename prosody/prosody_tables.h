#pragma once
// The data of the natural prosody, one table per question it answers: which syllable of a word is
// stressed, which words lean on their neighbours, where a sentence breaks into phrases, how each phrase
// ends in pitch and pause, and how long each phoneme lasts. Pitch is in semitones above the reference
// pitch; durations are in milliseconds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "prosody/word_text.h"

namespace mowa::prosody {

// ---- Phonemes -----------------------------------------------------------------------------------

// A glide is not in the table: it is an "i" the transcription writes before another vowel of its word
// (nie, się, ciało), which a reader says as the softness of the consonant before it, not as a syllable.
enum class Sound : std::uint8_t { vowel, voiced, voiceless, glide, none };  // none: past the word's edge

struct PhonemeRow {
    std::string_view symbol;
    Sound sound;
    int inherent;  // ms in a plain unstressed syllable at the natural speaking rate
};

// Every symbol the transcription writes, with its own length: open vowels longer than close ones, fricatives
// and affricates longer than stops, liquids and glides shortest.
// clang-format off
inline constexpr PhonemeRow phonemes[] = {
    // vowels
    {"a",   Sound::vowel,     96}, {"e",   Sound::vowel,     82}, {"o",   Sound::vowel,     84},
    {"i",   Sound::vowel,     52}, {"I",   Sound::vowel,     56}, {"u",   Sound::vowel,     54},
    {"e~",  Sound::vowel,    104}, {"o~",  Sound::vowel,    104},
    // stops
    {"p",   Sound::voiceless, 72}, {"t",   Sound::voiceless, 68}, {"k",   Sound::voiceless, 72},
    {"b",   Sound::voiced,    62}, {"d",   Sound::voiced,    58}, {"g",   Sound::voiced,    62},
    // fricatives
    {"f",   Sound::voiceless, 82}, {"s",   Sound::voiceless, 88}, {"S",   Sound::voiceless, 88},
    {"s'",  Sound::voiceless, 88}, {"x",   Sound::voiceless, 78},
    {"v",   Sound::voiced,    58}, {"z",   Sound::voiced,    72}, {"Z",   Sound::voiced,    72},
    {"z'",  Sound::voiced,    72},
    // affricates
    {"ts",  Sound::voiceless, 90}, {"tS",  Sound::voiceless, 92}, {"ts'", Sound::voiceless, 92},
    {"dz",  Sound::voiced,    78}, {"dZ",  Sound::voiced,    78}, {"dz'", Sound::voiced,    78},
    // nasals, liquids, glides
    {"m",   Sound::voiced,    62}, {"n",   Sound::voiced,    58}, {"n'",  Sound::voiced,    62},
    {"N",   Sound::voiced,    58}, {"l",   Sound::voiced,    52}, {"r",   Sound::voiced,    44},
    {"w",   Sound::voiced,    50}, {"j",   Sound::voiced,    52},
};
// clang-format on

// ---- Duration factors ---------------------------------------------------------------------------

// Each applies to a phoneme's inherent length where its condition holds; they multiply.
struct DurationFactors {
    double tempo = 1.08;               // every phoneme: the speaking rate
    double stressedAccented = 1.16;    // the stressed vowel of a word with a pitch accent
    double stressedPlain = 1.10;       // the stressed vowel of a word without one (a leaning word's group)
    double unstressed = 0.95;          // every other vowel
    double afterStress = 0.85;         // ... and the vowel right after the stressed one, besides
    double leaning = 0.75;             // a vowel of a word that leans on its neighbour, unstressed
    double beforeVoiceless = 0.65;     // a vowel before a voiceless consonant of its own word
    double closed = 0.78;              // a vowel before two consonants of its own word
    double phraseFinalPause = 1.75;    // the last vowel before a pause
    double phraseFinalNoPause = 1.25;  // the last vowel before a break without a pause
    double finalCoda = 1.20;           // a consonant after the last vowel before a pause
    double cluster = 0.80;             // a consonant next to another consonant of its word
    double stressedOnset = 1.10;       // a consonant right before an accented stressed vowel
    double repeated = 0.50;            // a consonant written twice in a row (the second "S" of trz)
    double glide = 0.55;               // an "i" before another vowel of its word
    double glideAfterStress = 0.85;    // ... before the last vowel, after the stressed one (zostanie)
    double glideBeforeStress = 1.0;    // ... before the last vowel, the only one (nie, mnie)
    int shortest = 25;                 // no phoneme shorter: the synthesiser needs room for its diphones
    int longest = 300;
};
inline constexpr DurationFactors factors{};

// ---- Stress -------------------------------------------------------------------------------------

// Polish stresses the last syllable but one. A word with one of these endings is stressed on the syllable
// `fromEnd` counted from its end (3: the one before the last but one), when it has at least `minSyllables`
// syllables. A syllable is a vowel of the transcription. The first row that matches decides.
struct StressRow {
    WordText ending;
    int fromEnd;
    int minSyllables;
};
// clang-format off
inline constexpr StressRow stressExceptions[] = {
    // -yka and -ika: words from Greek and Latin (matematyka, muzyka, polityka, technika, Ameryka)
    {"yka",     3, 3}, {"ika",     3, 3},
    // their other cases, only from four syllables on, so that języki and indyki keep the usual stress
    {"yki",     3, 4}, {"iki",     3, 4}, {"yce",     3, 4}, {"yką",     3, 4}, {"iką",     3, 4},
    {"ykę",     3, 4}, {"ikę",     3, 4},
    // the conditional with -śmy and -ście (zrobilibyśmy, chcielibyście): the fourth from the end
    {"byśmy",   4, 4}, {"byście",  4, 4},
    // the first and second person plural of the past (byliśmy, zrobiliście, czytałyśmy)
    {"liśmy",   3, 3}, {"łyśmy",   3, 3}, {"liście",  3, 3}, {"łyście",  3, 3},
    // the conditional (zrobiłby, chciałabym, mógłbyś, zrobiłoby, zrobiliby)
    {"łby",     3, 3}, {"łbym",    3, 3}, {"łbyś",    3, 3}, {"łaby",    3, 3}, {"łabym",   3, 3},
    {"łabyś",   3, 3}, {"łoby",    3, 3}, {"liby",    3, 3}, {"łyby",    3, 3},
    // hundreds said with -sta and -set (czterysta, siedemset, osiemset, dziewięćset)
    {"czterysta", 3, 3}, {"emset", 3, 3}, {"ęćset",   3, 3},
};
// clang-format on

// ---- Words that lean on a neighbour -------------------------------------------------------------

// Words that lean on the next word and form one stress group with it (one-syllable prepositions and the
// negation): before a one-syllable word they take the stress themselves (nie ma, do mnie).
// clang-format off
inline constexpr WordText proclitics[] = {
    "w", "we", "z", "ze", "na", "do", "od", "ode", "po", "za", "o", "u", "ku", "przy", "przez", "przeze",
    "pod", "pode", "nad", "nade", "przed", "przede", "bez", "beze", "dla", "spod", "znad", "zza", "sprzed",
    "nie",
};

// Words that lean on the word before them and are never stressed: the short pronouns and the reflexive.
inline constexpr WordText enclitics[] = {
    "się", "mi", "ci", "cię", "go", "mu", "ją", "je", "by",
};

// One-syllable words said without a pitch accent of their own: conjunctions and particles.
inline constexpr WordText unaccented[] = {
    "i", "a", "że", "bo", "czy", "lub", "ani", "oraz", "to", "jak", "gdy", "niż", "aż", "już", "też",
};

// ---- Phrase breaks ------------------------------------------------------------------------------

// A new phrase begins before these words when the phrase before them holds at least
// `conjunctionBreakBefore` syllables and the text after them at least `conjunctionBreakAfter` vowels
// before the next punctuation mark: coordinating and subordinating conjunctions and the relative pronoun.
inline constexpr WordText breakBefore[] = {
    "a", "ale", "lecz", "oraz", "lub", "albo", "ani", "bądź", "więc", "natomiast", "że", "bo", "gdy", "gdyż",
    "jeśli", "jeżeli", "ponieważ", "aby", "żeby", "chociaż", "choć", "który", "która", "które", "którego",
    "której", "którym", "których", "którą", "kiedy", "jednak", "dlatego", "albowiem",
};
// clang-format on
inline constexpr int conjunctionBreakBefore = 5;
inline constexpr int conjunctionBreakAfter = 4;
inline constexpr std::size_t conjunctionLookAhead = 48;  // bytes of text looked through after the word

// A question whose first or second word is one of these asks for a fact and falls at its end; any other
// question asks yes or no and rises.
// clang-format off
inline constexpr WordText questionWords[] = {
    "kto", "kogo", "komu", "kim", "co", "czego", "czemu", "czym", "gdzie", "skąd", "dokąd", "kiedy", "jak",
    "jaki", "jaka", "jakie", "jakiego", "jakiej", "jakim", "jakich", "który", "która", "które", "którego",
    "której", "których", "ile", "ilu", "dlaczego", "czyj", "czyja", "czyje", "odkąd",
};
// clang-format on

// ---- Boundaries: pause and tone -----------------------------------------------------------------

// What separates one word from the next, weakest first; the strongest mark between two words decides.
enum class Boundary : std::uint8_t {
    word,         // a space or a hyphen inside a compound: no break
    cut,          // a very long phrase cut without a break, to bound memory
    conjunction,  // before a conjunction: a break without a pause
    bracket,      // an opening or closing bracket
    comma,
    dash,  // a dash between spaces
    colon,
    semicolon,
    statement,  // the end of the sentence
    exclamation,
    question,    // a yes/no question
    whQuestion,  // a question with a question word
};
inline constexpr std::size_t boundaryCount = 12;

// The pitch of the phrase's last accented word, its nucleus, in semitones above the baseline: the
// stressed vowel at its start, at its peak (`peakAt` per cent of it) and at its end; then the vowels after
// it on a straight line in time, `tailShare` of the way to `final` by the start of the phrase's last
// vowel, which goes on to `final` at its end. A nucleus that is the phrase's last vowel goes from its start
// through its peak straight to `final`.
struct BoundaryRow {
    Boundary boundary;
    int pause;  // ms of silence after the phrase, 0 for none
    bool tone;  // false: the phrase ends with no tone of its own
    double nucleusStart;
    double nucleusPeak;
    int peakAt;
    double nucleusEnd;
    double tailShare;  // how much of the way from the nucleus's end to `final` is gone before the last vowel
    double final;
};
// clang-format off
inline constexpr BoundaryRow boundaries[boundaryCount] = {
    // boundary              pause  tone   start  peak  at   end   tail   final
    {Boundary::word,            0,  false,   0.0,  0.0,  0,   0.0,  0.0,   0.0},
    {Boundary::cut,             0,  false,   0.0,  0.0,  0,   0.0,  0.0,   0.0},
    {Boundary::conjunction,     0,  true,    1.5,  4.0, 45,   3.5,  0.5,   2.0},  // held high: more to come
    {Boundary::bracket,       200,  true,   -0.5,  0.0, 30,   0.0,  0.25,  4.5},  // a continuation rise
    {Boundary::comma,         250,  true,   -0.5,  0.0, 30,   0.0,  0.25,  5.0},
    {Boundary::dash,          270,  true,   -0.5,  0.0, 30,   0.0,  0.25,  5.0},
    {Boundary::colon,         340,  true,    1.5,  3.0, 40,   1.5,  0.5,  -3.0},  // half a fall
    {Boundary::semicolon,     370,  true,    1.5,  3.0, 40,   1.5,  0.5,  -3.0},
    {Boundary::statement,     600,  true,    2.5,  3.5, 30,   2.0,  0.6,  -4.0},  // falls to the bottom
    {Boundary::exclamation,   620,  true,    4.0,  5.0, 30,   3.0,  0.6,  -5.0},  // higher, and falls further
    {Boundary::question,      620,  true,   -0.5, -1.5, 40,  -1.5,  0.5,   9.0},  // low, then the rise
    {Boundary::whQuestion,    620,  true,    2.0,  2.5, 30,   1.0,  0.6,  -3.5},
};
// clang-format on
constexpr const BoundaryRow& boundaryRow(Boundary b) {
    return boundaries[static_cast<std::size_t>(b)];
}

// ---- Pitch --------------------------------------------------------------------------------------

// The part a vowel plays in its phrase's melody, which decides its pitch points. An "i" before the last
// vowel of its word (nie, zostanie) takes the word's peak: a listener hears it as the softness of the
// consonant, and the peak there keeps the pitch line rising through the stressed syllable into it.
enum class Tone : std::uint8_t {
    level,              // the baseline
    beforeAccent,       // right before an accent: a little above it
    accent,             // an accented vowel: a rise from `accentStart` to the accent's height
    accentToGlide,      // an accented vowel before its word's peak "i": a rise to the height at its end
    peakGlide,          // that "i" (also before the only vowel of nie, mnie): the height and `glideLift`
    fallFromPeak,       // the vowel after a peak "i" in an accented word: down to `afterAccentEnd`
    afterAccent,        // the vowel after an accented one: from `afterAccent` below the height down
    leaningGlide,       // an "i" before the last vowel of a word without a stress: `leaningGlide` up
    afterLeaningGlide,  // the vowel after it: down again
    nucleus,            // the phrase's last accent: its boundary's shape
    nucleusToGlide,     // the nucleus before its word's peak "i": from the start up to the peak
    nucleusGlide,       // that "i": the peak
    tail,               // after the nucleus: a straight line in time to the last vowel
    last,               // the phrase's last vowel after the nucleus: to the boundary's final pitch
};

struct PitchShape {
    double referenceHz = 200;  // 0 semitones
    double start = 1.5;        // the baseline at the start of a sentence
    double startExclamation = 2.5;
    double declination = 2.4;      // semitones per second of speech the baseline falls
    double mostDeclination = 3.5;  // and no further below its start
    double reset = 1.2;            // how far the baseline goes back up after a pause inside the sentence
    double firstAccent = 4.2;      // the peak of a phrase's first accent above the baseline
    double downstep = 0.5;         // each later accent of the phrase that much lower
    double lowestAccent = 3.5;
    double questionWordAccent = 5.0;  // the question word of a question that asks for a fact
    double accentStart = 2.0;         // the accented vowel rises from here to its peak
    int accentPeakAt = 40;            // per cent of the vowel
    int riseToGlideAt = 70;           // per cent of a vowel before a peak "i"
    double glideLift = 0.4;           // a peak "i" above the accent's height
    double afterAccent = 3.2;         // the vowel after an accent starts this far below the peak
    double afterAccentEnd = 0.3;      // and ends here
    double beforeAccent = 0.0;        // the vowel before an accented one
    double leaningGlide = 1.0;        // the "i" of an unstressed nie, się
};
inline constexpr PitchShape pitchShape{};

static_assert(boundaryRow(Boundary::question).boundary == Boundary::question);
static_assert(boundaryRow(Boundary::whQuestion).boundary == Boundary::whQuestion);

}  // namespace mowa::prosody
