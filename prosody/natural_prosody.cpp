#include "prosody/natural_prosody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "text/char_maps.h"
#include "text/console.h"

namespace mowa {

using namespace prosody;

namespace {

// ---- Bytes of the text --------------------------------------------------------------------------

// The marks for which the transcription writes a pause line, one line each.
constexpr std::string_view pauseMarks = " ,.?!-;:";

struct ByteClasses {
    enum : std::uint8_t {
        pauseMark = 1,
        space = 2,   // splits words without a pause line: line ends, tabs, no-break space
        letter = 4,  // ASCII letters and the letters of code page 1250
        vowelLetter = 8,
        bracket = 16,
    };
    std::array<std::uint8_t, 256> of{};
    constexpr bool is(unsigned char c, std::uint8_t flag) const { return (of[c] & flag) != 0; }
};

constexpr ByteClasses makeByteClasses() {
    ByteClasses c;
    for (unsigned char m : pauseMarks) c.of[m] |= ByteClasses::pauseMark;
    for (unsigned char s : std::string_view("\t\n\v\f\r\xA0")) c.of[s] |= ByteClasses::space;
    for (int b = 'a'; b <= 'z'; ++b) {
        c.of[static_cast<std::size_t>(b)] |= ByteClasses::letter;
        c.of[static_cast<std::size_t>(b - 'a' + 'A')] |= ByteClasses::letter;
    }
    // Letters of code page 1250 above 0x7F: Š Ś Ť Ž Ź š ś ť ž ź Ł Ą Ş Ż ł ą ş Ľ ľ ż, and C0 to FE but × and
    // ÷.
    for (unsigned char b : std::string_view("\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F\xA3\xA5\xAA\xAF"
                                            "\xB3\xB9\xBA\xBC\xBE\xBF"))
        c.of[b] |= ByteClasses::letter;
    for (int b = 0xC0; b <= 0xFE; ++b)
        if (b != 0xD7 && b != 0xF7) c.of[static_cast<std::size_t>(b)] |= ByteClasses::letter;
    // a e i o u y ą ę ó, either case
    for (unsigned char v : std::string_view("aeiouyAEIOUY\xB9\xA5\xEA\xCA\xF3\xD3"))
        c.of[v] |= ByteClasses::vowelLetter;
    for (unsigned char b : std::string_view("()[]{}")) c.of[b] |= ByteClasses::bracket;
    return c;
}
constexpr ByteClasses bytes = makeByteClasses();

// What the tables say of a word, found once for each word.
enum WordFlag : std::uint8_t {
    proclitic = 1,
    enclitic = 2,
    unaccentedWord = 4,
    breaksBefore = 8,
    questionWord = 16,
};

// Sets of bits as arrays of 64-bit words.
template <std::size_t Words>
constexpr bool hasBit(const std::array<std::uint64_t, Words>& set, std::size_t bit) {
    return (set[bit / 64] >> (bit % 64) & 1u) != 0;
}
template <std::size_t Words>
constexpr void setBit(std::array<std::uint64_t, Words>& set, std::size_t bit) {
    set[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// The table words as one open-addressed hash of their bytes, made while compiling.
class WordIndex {
public:
    static constexpr std::size_t slots = 512;

    constexpr WordIndex() {
        add(proclitics, proclitic);
        add(enclitics, enclitic);
        add(unaccented, unaccentedWord);
        add(breakBefore, breaksBefore);
        add(questionWords, questionWord);
        for (const StressRow& row : stressExceptions) {
            const std::uint32_t key = endingKey(row.ending.view());
            std::size_t s = endingSlotOf(key);
            while (endings_[s] != 0 && endings_[s] != key) s = (s + 1) % endingSlots;
            endings_[s] = key;
            const std::string_view e = row.ending.view();
            setBit(endingPairs_, pairBit(static_cast<unsigned char>(e[e.size() - 2]),
                                         static_cast<unsigned char>(e[e.size() - 1])));
        }
    }

    // The flags of a word already in small letters; 0 for a word in no table.
    constexpr std::uint8_t flagsOf(std::string_view word) const {
        if (word.empty() || word.size() > longest_) return 0;
        for (std::size_t s = slotOf(word);; s = (s + 1) % slots) {
            if (flags_[s] == 0) return 0;
            if (words_[s].view() == word) return flags_[s];
        }
    }
    constexpr std::size_t longestWord() const { return longest_; }
    // Whether some table word has this many bytes, starts with this byte and ends with that one (small
    // letters): most words of a text are told apart from the table words without hashing them.
    constexpr bool mayHold(std::size_t size, unsigned char first, unsigned char last) const {
        return size <= longest_ && hasBit(firsts_[size], first) && hasBit(lasts_[size], last);
    }
    // Whether some stress exception ends with these two bytes (small letters), as far as a set of 4,096
    // bits can tell: most words are passed over without hashing their ending.
    constexpr bool mayEndWith(unsigned char beforeLast, unsigned char last) const {
        return hasBit(endingPairs_, pairBit(beforeLast, last));
    }
    // Whether a row of the stress exceptions may end this word (small letters): its last three bytes are
    // the last three of some ending.
    constexpr bool mayEndStressException(std::string_view word) const {
        if (word.size() < 3) return false;
        const std::uint32_t key = endingKey(word);
        for (std::size_t s = endingSlotOf(key);; s = (s + 1) % endingSlots) {
            if (endings_[s] == key) return true;
            if (endings_[s] == 0) return false;
        }
    }

private:
    static constexpr std::size_t slotOf(std::string_view word) {
        std::uint32_t h = 2166136261u;  // FNV-1a
        for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h % slots;
    }
    static constexpr std::size_t endingSlots = 64;
    static constexpr std::size_t endingSlotOf(std::uint32_t key) { return (key * 2654435761u) >> 26; }
    static constexpr std::uint32_t endingKey(std::string_view word) {
        std::uint32_t key = 0;
        for (std::size_t i = word.size() - 3; i < word.size(); ++i)
            key = key << 8 | static_cast<unsigned char>(word[i]);
        return key;
    }
    constexpr void add(std::span<const WordText> table, std::uint8_t flag) {
        for (const WordText& word : table) {
            std::size_t s = slotOf(word.view());
            while (flags_[s] != 0 && words_[s].view() != word.view()) s = (s + 1) % slots;
            words_[s] = word;
            flags_[s] |= flag;
            longest_ = std::max(longest_, word.size());
            setBit(firsts_[word.size()], static_cast<unsigned char>(word.view().front()));
            setBit(lasts_[word.size()], static_cast<unsigned char>(word.view().back()));
        }
    }

    std::array<WordText, slots> words_{};
    std::array<std::uint8_t, slots> flags_{};
    std::size_t longest_ = 0;  // bytes of the longest table word
    // Sets of bits: per size, the first and the last bytes of the table words of that size; the last
    // two bytes of the stress endings.
    template <std::size_t Bits>
    using BitSet = std::array<std::uint64_t, Bits / 64>;
    static constexpr std::size_t pairBit(unsigned char beforeLast, unsigned char last) {
        return (beforeLast & 0x3Fu) << 6 | (last & 0x3Fu);
    }
    std::array<BitSet<256>, 16> firsts_{}, lasts_{};  // a table word holds at most 15 bytes
    BitSet<4096> endingPairs_{};
    std::array<std::uint32_t, endingSlots> endings_{};  // the last three bytes of each ending, hashed
};
constexpr WordIndex wordIndex{};
static_assert(wordIndex.flagsOf(WordText("się").view()) == enclitic);
static_assert(wordIndex.flagsOf(WordText("który").view()) == (breaksBefore | questionWord));
static_assert(wordIndex.flagsOf("kot") == 0);
static_assert(wordIndex.mayEndStressException("muzyka") && !wordIndex.mayEndStressException("kota"));
static_assert(wordIndex.mayHold(3, 's', 0xEA) && !wordIndex.mayHold(3, 'k', 't') &&
              wordIndex.mayEndWith('k', 'a'));
// The filters pass every table word and every stress ending: they only ever spare a look-up that would
// have found nothing.
constexpr bool filtersPassEveryTableWord() {
    for (const std::span<const WordText> table :
         {std::span<const WordText>(proclitics), std::span<const WordText>(enclitics),
          std::span<const WordText>(unaccented), std::span<const WordText>(breakBefore),
          std::span<const WordText>(questionWords)})
        for (const WordText& word : table) {
            const std::string_view w = word.view();
            if (!wordIndex.mayHold(w.size(), static_cast<unsigned char>(w.front()),
                                   static_cast<unsigned char>(w.back())) ||
                wordIndex.flagsOf(w) == 0)
                return false;
        }
    for (const StressRow& row : stressExceptions) {
        const std::string_view e = row.ending.view();
        if (!wordIndex.mayEndWith(static_cast<unsigned char>(e[e.size() - 2]),
                                  static_cast<unsigned char>(e.back())) ||
            !wordIndex.mayEndStressException(e))
            return false;
    }
    return true;
}
static_assert(filtersPassEveryTableWord());

// Small letters, as the transcription makes them: a byte table made once from its mapping, at start.
const std::array<unsigned char, 256> smallLetterTable = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = toLowerPolish(static_cast<unsigned char>(b));
    return t;
}();
const std::array<unsigned char, 256>& smallLetters() {
    return smallLetterTable;
}

// A word of the text in small letters, the first 15 bytes of a longer one marked too long to look up.
struct SmallWord {
    char bytes[16];
    std::size_t size = 0;
    bool tooLong = false;
    explicit SmallWord(std::string_view word) {
        const auto& small = smallLetters();
        tooLong = word.size() > 15;
        size = tooLong ? 0 : word.size();
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(small[static_cast<unsigned char>(word[i])]);
    }
    std::string_view view() const { return {bytes, size}; }
};

// The small letters of a word's last `n` bytes equal `ending`.
bool endsWith(std::string_view word, std::string_view ending) {
    if (word.size() < ending.size()) return false;
    const auto& small = smallLetters();
    const std::size_t from = word.size() - ending.size();
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (small[static_cast<unsigned char>(word[from + i])] != static_cast<unsigned char>(ending[i]))
            return false;
    return true;
}

// What the tables say of a word of the text: its flags and the stress exception it ends with (or none).
struct WordFacts {
    std::uint8_t flags = 0;
    const StressRow* stress = nullptr;
};
WordFacts factsOf(std::string_view word) {
    WordFacts facts;
    if (word.empty()) return facts;
    const auto& lower = smallLetters();
    const unsigned char last = lower[static_cast<unsigned char>(word.back())];
    if (wordIndex.mayHold(word.size(), lower[static_cast<unsigned char>(word.front())], last))
        facts.flags = wordIndex.flagsOf(SmallWord(word).view());
    if (word.size() >= 3 &&
        wordIndex.mayEndWith(lower[static_cast<unsigned char>(word[word.size() - 2])], last)) {
        const char tail[3] = {static_cast<char>(lower[static_cast<unsigned char>(word[word.size() - 3])]),
                              static_cast<char>(lower[static_cast<unsigned char>(word[word.size() - 2])]),
                              static_cast<char>(lower[static_cast<unsigned char>(word[word.size() - 1])])};
        if (wordIndex.mayEndStressException({tail, 3}))
            for (const StressRow& row : stressExceptions)
                if (endsWith(word, row.ending.view())) {
                    facts.stress = &row;
                    break;
                }
    }
    return facts;
}

// The letters of a piece of text: without what comes before its first letter and after its last.
std::string_view lettersOf(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && !bytes.is(static_cast<unsigned char>(text[b]), ByteClasses::letter)) ++b;
    while (e > b && !bytes.is(static_cast<unsigned char>(text[e - 1]), ByteClasses::letter)) --e;
    return text.substr(b, e - b);
}

// ---- Phoneme symbols ----------------------------------------------------------------------------

// A symbol of up to three bytes as one number, the first byte lowest.
constexpr std::uint32_t symbolKey(std::string_view symbol) {
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < symbol.size() && i < 3; ++i)
        key |= std::uint32_t{static_cast<unsigned char>(symbol[i])} << (8 * i);
    return key;
}

// The phoneme table as an open-addressed hash of 128 slots, made while compiling: a line's symbol is
// found with one multiplication and a probe or two.
struct SymbolIndex {
    static constexpr std::size_t slots = 128;
    std::array<std::uint32_t, slots> key{};
    std::array<std::int8_t, slots> row{};

    static constexpr std::size_t slotOf(std::uint32_t k) { return (k * 2654435761u) >> 25; }

    constexpr SymbolIndex() {
        row.fill(-1);
        for (std::size_t r = 0; r < std::size(phonemes); ++r) {
            const std::uint32_t k = symbolKey(phonemes[r].symbol);
            std::size_t s = slotOf(k);
            while (row[s] >= 0) s = (s + 1) % slots;
            key[s] = k;
            row[s] = static_cast<std::int8_t>(r);
        }
    }
    constexpr int find(std::string_view symbol) const {
        if (symbol.empty() || symbol.size() > 3) return -1;
        return find(symbolKey(symbol));
    }
    constexpr int find(std::uint32_t k) const {
        for (std::size_t s = slotOf(k);; s = (s + 1) % slots) {
            if (row[s] < 0) return -1;
            if (key[s] == k) return row[s];
        }
    }
};
constexpr SymbolIndex symbolIndex{};

// The rows and sounds of the one-byte symbols, most of the transcription's, by their byte: no hashing
// for them.
struct OneByteSymbol {
    std::int8_t row = -1;
    Sound sound = Sound::voiced;  // as a symbol the table does not know is taken
};
constexpr std::array<OneByteSymbol, 256> oneByteSymbols = [] {
    std::array<OneByteSymbol, 256> symbols{};
    for (int b = 1; b < 256; ++b) {
        OneByteSymbol& one = symbols[static_cast<std::size_t>(b)];
        one.row = static_cast<std::int8_t>(symbolIndex.find(static_cast<std::uint32_t>(b)));
        if (one.row >= 0) one.sound = phonemes[static_cast<std::size_t>(one.row)].sound;
    }
    return symbols;
}();
static_assert(oneByteSymbols['a'].row == symbolIndex.find("a") && oneByteSymbols['a'].sound == Sound::vowel &&
              oneByteSymbols['_'].row < 0);
static_assert(symbolIndex.find("ts'") >= 0 && phonemes[symbolIndex.find("ts'")].symbol == "ts'");
static_assert(symbolIndex.find("e~") >= 0 && phonemes[symbolIndex.find("e~")].sound == Sound::vowel);
static_assert(symbolIndex.find("_") < 0 && symbolIndex.find("q") < 0);

// ---- Numbers as text ----------------------------------------------------------------------------

// The decimal digits of every number below 1000, made while compiling: a line's numbers are each one copy.
struct alignas(8) NumberText {
    std::array<char, 4> text{};
    std::uint8_t size = 0;
};
constexpr std::array<NumberText, 1000> numberTexts = [] {
    std::array<NumberText, 1000> texts{};
    for (unsigned v = 0; v < 1000; ++v) {
        NumberText& t = texts[v];
        if (v >= 100) t.text[t.size++] = static_cast<char>('0' + v / 100);
        if (v >= 10) t.text[t.size++] = static_cast<char>('0' + v / 10 % 10);
        t.text[t.size++] = static_cast<char>('0' + v % 10);
    }
    return texts;
}();
static_assert(numberTexts[560].size == 3 && numberTexts[560].text[0] == '5' && numberTexts[7].size == 1);

// A number below 1000, as a duration (never above `factors.longest`) or a point's place in its phoneme.
static_assert(factors.longest < 1000);
inline char* writeSmallNumber(char* p, unsigned value) {
    const NumberText& t = numberTexts[value];
    std::memcpy(p, t.text.data(), 4);
    return p + t.size;
}

inline char* writeNumber(char* p, unsigned value) {
    if (value < 1000) {
        std::memcpy(p, numberTexts[value].text.data(), 4);
        return p + numberTexts[value].size;
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

// ---- Durations ----------------------------------------------------------------------------------

// Which duration factors apply to a phoneme, as bits. A vowel's: its stress (two bits), then the factors
// in the order they multiply; a consonant's: its own four; a glide's: which of its three factors.
enum VowelDuration : unsigned {
    unstressedVowel = 0,
    leaningVowel = 1,
    stressedPlainVowel = 2,
    stressedAccentedVowel = 3,
    afterStressBit = 4,
    beforeVoicelessBit = 8,
    closedBit = 16,
    finalPauseBit = 32,
    finalNoPauseBit = 64,
    vowelDurations = 128,
};
enum ConsonantDuration : unsigned {
    clusterBit = 1,
    repeatedBit = 2,
    stressedOnsetBit = 4,
    finalCodaBit = 8,
    consonantDurations = 16,
};
enum GlideDuration : unsigned { plainGlide, peakGlideBeforeStress, peakGlideAfterStress, glideDurations };

// A length in ms with the factors of `m` applied, in the order the factors table gives them.
constexpr double vowelScaled(double d, unsigned m) {
    constexpr double stress[] = {factors.unstressed, factors.leaning, factors.stressedPlain,
                                 factors.stressedAccented};
    d *= stress[m & 3u];
    if (m & afterStressBit) d *= factors.afterStress;
    if (m & beforeVoicelessBit) d *= factors.beforeVoiceless;
    if (m & closedBit) d *= factors.closed;
    if (m & finalPauseBit) d *= factors.phraseFinalPause;
    if (m & finalNoPauseBit) d *= factors.phraseFinalNoPause;
    return d;
}
constexpr double consonantScaled(double d, unsigned m) {
    if (m & clusterBit) d *= factors.cluster;
    if (m & repeatedBit) d *= factors.repeated;
    if (m & stressedOnsetBit) d *= factors.stressedOnset;
    if (m & finalCodaBit) d *= factors.finalCoda;
    return d;
}
constexpr double glideScaled(double d, unsigned m) {
    constexpr double glide[] = {factors.glide, factors.glideBeforeStress, factors.glideAfterStress};
    return d * glide[m];
}
constexpr std::uint16_t roundedDuration(double d) {
    return static_cast<std::uint16_t>(
        std::clamp(static_cast<int>(d + 0.5), factors.shortest, factors.longest));
}

// Every phoneme's length in whole ms for every set of factors, made while compiling from its own length at
// the speaking rate: a phrase is timed by looking its lengths up.
struct DurationTable {
    std::array<std::array<std::uint16_t, vowelDurations>, std::size(phonemes)> vowel{};
    std::array<std::array<std::uint16_t, consonantDurations>, std::size(phonemes)> consonant{};
    std::array<std::array<std::uint16_t, glideDurations>, std::size(phonemes)> glide{};
};
constexpr double inherentAtTempo(std::size_t row) {
    return phonemes[row].inherent * factors.tempo;
}
constexpr DurationTable durations = [] {
    DurationTable t;
    for (std::size_t r = 0; r < std::size(phonemes); ++r) {
        for (unsigned m = 0; m < vowelDurations; ++m)
            t.vowel[r][m] = roundedDuration(vowelScaled(inherentAtTempo(r), m));
        for (unsigned m = 0; m < consonantDurations; ++m)
            t.consonant[r][m] = roundedDuration(consonantScaled(inherentAtTempo(r), m));
        for (unsigned m = 0; m < glideDurations; ++m)
            t.glide[r][m] = roundedDuration(glideScaled(inherentAtTempo(r), m));
    }
    return t;
}();
// The table holds what the factors give one by one: a stressed "a" with an accent before a pause, a "k"
// in a cluster before the accented vowel, a plain glide.
static_assert(durations.vowel[0][stressedAccentedVowel | finalPauseBit] ==
              roundedDuration(96 * factors.tempo * factors.stressedAccented * factors.phraseFinalPause));
static_assert(durations.consonant[10][clusterBit | stressedOnsetBit] ==
              roundedDuration(72 * factors.tempo * factors.cluster * factors.stressedOnset));
static_assert(phonemes[0].symbol == "a" && phonemes[10].symbol == "k" && phonemes[3].symbol == "i");
static_assert(durations.glide[3][plainGlide] == roundedDuration(52 * factors.tempo * factors.glide));

// ---- Pitch in Hz --------------------------------------------------------------------------------

// Semitones in tenths from -30 to +30 around the reference, as the digits of whole Hz (kept within three
// digits).
constexpr int tenthsRange = 300;
struct HzTable {
    std::array<NumberText, 2 * tenthsRange + 1> hz{};
    HzTable() {
        for (int t = -tenthsRange; t <= tenthsRange; ++t) {
            const long value = std::lround(pitchShape.referenceHz * std::exp2(t / 120.0));
            hz[static_cast<std::size_t>(t + tenthsRange)] =
                numberTexts[static_cast<std::size_t>(std::clamp(value, 50L, 999L))];
        }
    }
    const NumberText& operator()(float semitones) const {
        const float tenths = std::clamp(semitones * 10, -float{tenthsRange}, float{tenthsRange});
        return hz[static_cast<std::size_t>(tenths + tenthsRange + 0.5f)];
    }
};
const HzTable& hzTable() {
    static const HzTable table;
    return table;
}

// ---- Reading and writing lines ------------------------------------------------------------------

// The first four bytes of the transcription's pause line "_ 50\n", read as one number.
constexpr std::uint32_t pauseHead = '_' | ' ' << 8 | '5' << 16 | '0' << 24;

// The eight bytes " 0 ddd \n" after a line's duration, read as one number: the bytes but the digits.
constexpr std::uint64_t pitchFormMask = 0xFFFF000000FFFFFFu;
constexpr std::uint64_t pitchForm = std::uint64_t{' '} | std::uint64_t{'0'} << 8 | std::uint64_t{' '} << 16 |
                                    std::uint64_t{' '} << 48 | std::uint64_t{'\n'} << 56;

// The first line end at or after p, or `end`: eight bytes at a time, since lines are a dozen bytes long.
inline const char* nextNewline(const char* p, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    for (; end - p >= 8; p += 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        v ^= ones * '\n';
        const std::uint64_t zero = (v - ones) & ~v & highs;
        if (zero != 0) return p + __builtin_ctzll(zero) / 8;
    }
    while (p < end && *p != '\n') ++p;
    return p;
}

// The most bytes one phoneme line takes: a symbol of three, a duration of five digits, three points.
constexpr std::size_t mostLineBytes = 3 + 1 + 5 + 3 * (1 + 3 + 1 + 5) + 2;

}  // namespace

// ---- The state of one sentence and its phrase ---------------------------------------------------

struct NaturalProsody::State {
    struct Phone {
        std::uint32_t symbol = 0;  // its bytes, the first lowest, and room to copy four
        std::uint8_t symbolSize = 0;
        std::int8_t row = -1;  // in the phoneme table, -1 for a symbol it does not know
        Sound sound = Sound::voiced;
        bool stressed = false;           // the vowel that carries its word's stress
        bool accent = false;             // ... in a word with a pitch accent
        Tone tone = Tone::level;         // a vowel's (or a glide's) part in the phrase's melody
        std::uint16_t lineDuration = 0;  // what the transcription gave, for symbols the table does not know
        std::uint16_t duration = 0;
    };
    struct Word {
        std::uint32_t firstPhone = 0;
        std::uint32_t phoneCount = 0;
        int vowels = 0;
        std::size_t textBegin = 0, textEnd = 0;  // its letters in the sentence
        bool partial = false;                    // the first part of a word cut for length
        int stressed = -1;
        bool accented = false;
        WordFacts facts;
    };

    // The sentence.
    std::string_view text;
    SentenceType type = SentenceType::none;
    std::size_t cursor = 0;                        // just after the last pause mark taken
    bool wordOpen = false;                         // phones have come since the last pause line
    bool afterI = false;                           // the open word's last phone so far is an "i"
    std::size_t segmentBegin = 0, segmentEnd = 0;  // the open word's text: up to its pause mark
    bool segmentTrailingBracket = false;           // a bracket after its letters
    bool segmentSplit = false;                     // a line end or a tab between its letters
    bool anyWord = false;                          // a word of this sentence has gone into a phrase
    Boundary pending = Boundary::word;             // the strongest mark since the last word
    bool bracketPending = false;
    int wordsSeen = 0;
    bool whQuestion = false;
    float declined = 0;        // semitones the baseline has fallen
    bool freshStart = true;    // the next phrase starts the sentence or follows a pause
    bool endsOnPoint = false;  // the last phrase, with no pause after it, ended on a vowel's last point
    std::string carry;         // a line cut at the end of the lines taken

    // The phones of a phrase: room for the most a phrase holds (mostPhrasePhones), taken once, so adding
    // one is a single store.
    class PhoneList {
    public:
        static constexpr std::size_t most = 4096;
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        void clear() { size_ = 0; }
        void resize(std::size_t n) { size_ = n; }  // never larger
        Phone* data() { return items_.get(); }
        const Phone* data() const { return items_.get(); }
        Phone& operator[](std::size_t i) { return items_[i]; }
        const Phone& operator[](std::size_t i) const { return items_[i]; }
        // Adds a copy of `p` and gives it.
        Phone& push(const Phone& p) {
            Phone* const added = &items_[size_++];
            std::memcpy(static_cast<void*>(added), &p, sizeof(Phone));
            return *added;
        }

    private:
        std::unique_ptr<Phone[]> items_ = std::make_unique<Phone[]>(most);
        std::size_t size_ = 0;
    };
    // The phrase under way.
    PhoneList phones;
    std::vector<Word> words;
    int phraseVowels = 0;     // since the last break, across cuts
    int accentsInPhrase = 0;  // accents since the last break, across cuts

    // Words made up by isolating the parts of a word that a line end splits.
    std::string isolated;
    struct Counting {
        void count(std::string_view lines) {
            for (std::size_t at = 0; at < lines.size();) {
                std::size_t end = lines.find('\n', at);
                if (end == std::string_view::npos) end = lines.size();
                const std::string_view line = lines.substr(at, end - at);
                const std::size_t space = line.find(' ');
                const std::string_view symbol = line.substr(0, space);
                if (!symbol.empty() && symbol != "_") ++phones;
                at = end + 1;
            }
        }
        std::size_t phones = 0;
    } counting;
    PhoTextBuffer isolatedLines;
    NullConsole quiet;

    std::vector<WordProsody>* record = nullptr;
    std::unique_ptr<char[]> written;  // the phrase's lines before they go out
    std::size_t writtenRoom = 0;

    void begin(std::string_view sentence, SentenceType sentenceType);
    void take(std::string_view lines, std::string& out);
    void take(std::span<const PhoLine> lines, std::string& out);
    void end(std::string& out);

    void takeLine(std::string_view line, std::string& out);
    void onPhone(std::string_view line, std::string& out);
    // A phoneme line read: its symbol as one number and its size, and the line up to its duration's end.
    void onPhone(std::uint32_t symbol, std::size_t symbolSize, std::string_view head, std::string& out);
    // ... or its symbol and its duration.
    [[gnu::always_inline]] inline void onPhone(std::uint32_t symbol, std::size_t symbolSize,
                                               unsigned lineDuration, std::string& out);
    [[gnu::always_inline]] inline void onPause(std::string& out);
    void openWord(std::string& out);
    void closeWord();
    void splitAtSpaces(std::size_t first);
    std::size_t nextMark(std::size_t from) const;
    Boundary boundaryOf(std::size_t markAt) const;
    bool conjunctionBreak(std::string_view word, std::uint8_t flags) const;
    void flush(Boundary boundary, std::string& out);
    void cutForLength(std::string& out);

    void placeStress();
    void timePhrase(const BoundaryRow& row);
    void voicePhrase(const BoundaryRow& row, std::string& out);
    // Found by timePhrase for voicePhrase: the phrase's last vowel, its nucleus, and the ms from the
    // phrase's start to the end of each.
    std::size_t lastVowel = 0, nucleus = 0;
    std::vector<std::uint32_t> voweled;  // timePhrase's: the phrase's vowels and glides in order
    int nucleusEndTime = 0, lastVowelStartTime = 0;
    std::string_view wordText(const Word& w) const {
        return text.substr(w.textBegin, w.textEnd - w.textBegin);
    }
};

namespace {

// A phrase longer than this is cut between words (or, for one word as long, inside it) with no break.
constexpr std::size_t mostPhrasePhones = NaturalProsody::State::PhoneList::most;

// A phone as it comes for every one-byte symbol, its row and sound looked up: a line of the transcription
// becomes a phone with one copy.
using Phone = NaturalProsody::State::Phone;
constexpr Phone phoneOf(std::uint32_t symbol, std::size_t symbolSize) {
    Phone p;
    p.symbol = symbol;
    p.symbolSize = static_cast<std::uint8_t>(symbolSize);
    p.row = symbolSize >= 1 && symbolSize <= 3 ? static_cast<std::int8_t>(symbolIndex.find(symbol))
                                               : std::int8_t{-1};
    if (p.row >= 0) p.sound = phonemes[static_cast<std::size_t>(p.row)].sound;
    return p;
}
constexpr std::array<Phone, 256> oneBytePhones = [] {
    std::array<Phone, 256> phones{};
    for (std::uint32_t b = 0; b < 256; ++b) phones[b] = phoneOf(b, 1);
    return phones;
}();
static_assert(oneBytePhones['a'].sound == oneByteSymbols['a'].sound &&
              oneBytePhones['a'].row == oneByteSymbols['a'].row && oneBytePhones['k'].symbol == 'k');

}  // namespace

SentenceType sentenceTypeOf(std::string_view sentence) {
    for (std::size_t p = sentence.size(); p-- > 0;) {
        switch (sentence[p]) {
            case '.':
                return SentenceType::statement;
            case '!':
                return SentenceType::exclamation;
            case '?':
                return SentenceType::question;
        }
    }
    return SentenceType::none;
}

void NaturalProsody::State::begin(std::string_view sentence, SentenceType sentenceType) {
    text = sentence;
    type = sentenceType;
    cursor = 0;
    wordOpen = false;
    segmentBegin = segmentEnd = 0;
    anyWord = false;
    pending = Boundary::word;
    bracketPending = false;
    wordsSeen = 0;
    whQuestion = false;
    declined = 0;
    freshStart = true;
    endsOnPoint = false;
    carry.clear();
    phones.clear();
    words.clear();
    phraseVowels = 0;
    accentsInPhrase = 0;
}

void NaturalProsody::State::take(std::string_view lines, std::string& out) {
    if (type == SentenceType::none) {  // a sentence without a type keeps its lines as they are
        out.append(lines);
        return;
    }
    if (!carry.empty()) {
        const std::size_t end = lines.find('\n');
        if (end == std::string_view::npos) {
            carry.append(lines);
            return;
        }
        carry.append(lines.substr(0, end));
        takeLine(carry, out);
        carry.clear();
        lines.remove_prefix(end + 1);
    }
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end) {
        // The transcription's own forms, read without looking for the line end: "_ 50\n", and a symbol
        // of one to three bytes, a space, a duration, then the eight bytes " 0 ddd \n" of its pitch.
        if (end - p >= 16) {
            std::uint32_t head;
            std::memcpy(&head, p, 4);
            if (head == pauseHead && p[4] == '\n') {
                onPause(out);
                p += 5;
                continue;
            }
            const std::size_t symbolSize = (head & 0xFF00u) == 0x2000u       ? 1
                                           : (head & 0xFF0000u) == 0x200000u ? 2
                                           : (head >> 24) == 0x20u           ? 3
                                                                             : 0;
            if (symbolSize != 0) {
                // Every duration has two or three digits.
                // q stays within the 16 bytes: at most 3 + 1 + 3 bytes before it, 8 from it.
                const char* q = p + symbolSize + 1;
                q += q[2] == ' ' ? 2 : 3;
                std::uint64_t pitch;
                std::memcpy(&pitch, q, 8);
                if ((pitch & pitchFormMask) == pitchForm) {
                    const std::uint32_t key = head & (0xFFFFFFFFu >> (8 * (4 - symbolSize)));
                    onPhone(key, symbolSize, {p, static_cast<std::size_t>(q - p)}, out);
                    p = q + 8;
                    continue;
                }
            }
        }
        const char* newline = nextNewline(p, end);
        if (newline == end) {
            carry.assign(p, end);
            return;
        }
        takeLine({p, static_cast<std::size_t>(newline - p)}, out);
        p = newline + 1;
    }
}

void NaturalProsody::State::takeLine(std::string_view line, std::string& out) {
    if (line.empty()) return;
    if (line[0] == '_' && (line.size() == 1 || line[1] == ' '))
        onPause(out);
    else
        onPhone(line, out);
}

void NaturalProsody::State::onPhone(std::string_view line, std::string& out) {
    // The symbol ends at the first space, within its first four bytes; the duration follows it.
    std::size_t space = 1;
    while (space < line.size() && space < 4 && line[space] != ' ') ++space;
    if (space == line.size() || line[space] != ' ') space = std::string_view::npos;
    const std::string_view symbol = line.substr(0, std::min<std::size_t>(space, 3));
    onPhone(symbolKey(symbol), symbol.size(), line, out);
}

void NaturalProsody::State::take(std::span<const PhoLine> lines, std::string& out) {
    // A sentence without a type keeps its lines as they are: the transcription writes only its closing
    // pause line.
    if (type == SentenceType::none) {
        for (const PhoLine& line : lines) {
            char text[16];
            std::memcpy(text, &line.symbol, 4);
            char* end = text + line.symbolSize;
            *end++ = ' ';
            end = writeNumber(end, line.duration);
            *end++ = '\n';
            out.append(text, static_cast<std::size_t>(end - text));
        }
        return;
    }
    for (const PhoLine& line : lines) {
        if (line.pause)
            onPause(out);
        else
            onPhone(line.symbol, line.symbolSize, line.duration, out);
    }
}

void NaturalProsody::State::onPhone(std::uint32_t symbol, std::size_t symbolSize, std::string_view head,
                                    std::string& out) {
    unsigned duration = 0;
    for (std::size_t i = std::min(head.size(), symbolSize + 1);
         i < head.size() && head[i] >= '0' && head[i] <= '9' && duration < 1000; ++i)
        duration = duration * 10 + static_cast<unsigned>(head[i] - '0');
    onPhone(symbol, symbolSize, duration, out);
}

void NaturalProsody::State::onPhone(std::uint32_t symbol, std::size_t symbolSize, unsigned lineDuration,
                                    std::string& out) {
    if (!wordOpen) openWord(out);
    if (phones.size() >= mostPhrasePhones) cutForLength(out);
    // The phone copied from the one its symbol always makes; then the duration its line gives, which a
    // symbol the table does not know keeps.
    Phone& p = phones.push(symbolSize == 1 ? oneBytePhones[symbol & 0xFFu] : phoneOf(symbol, symbolSize));
    p.lineDuration = static_cast<std::uint16_t>(lineDuration);
    Word& w = words.back();
    ++w.phoneCount;
    // Vowels are counted without a branch on the sound: vowels and consonants follow each other with no
    // pattern a processor could foretell.
    const bool vowel = p.sound == Sound::vowel;
    w.vowels += vowel;
    phraseVowels += vowel;
    // An "i" right before another vowel of its word is the softness of its consonant, no syllable.
    if (vowel & afterI) [[unlikely]] {
        phones[phones.size() - 2].sound = Sound::glide;
        --w.vowels;
        --phraseVowels;
    }
    afterI = vowel & (p.symbol == 'i');
}

std::size_t NaturalProsody::State::nextMark(std::size_t from) const {
    while (from < text.size() && !bytes.is(static_cast<unsigned char>(text[from]), ByteClasses::pauseMark))
        ++from;
    return from;
}

Boundary NaturalProsody::State::boundaryOf(std::size_t markAt) const {
    if (markAt >= text.size()) return Boundary::word;
    switch (text[markAt]) {
        case ',':
            return Boundary::comma;
        case ':':
            return Boundary::colon;
        case ';':
            return Boundary::semicolon;
        case '.':
            return Boundary::statement;
        case '!':
            return Boundary::exclamation;
        case '?':
            return Boundary::question;
        case '-': {
            // A dash stands between spaces; a hyphen joins the parts of a compound.
            const bool spaced = (markAt > 0 && text[markAt - 1] == ' ') ||
                                (markAt + 1 < text.size() && text[markAt + 1] == ' ');
            return spaced ? Boundary::dash : Boundary::word;
        }
    }
    return Boundary::word;
}

inline void NaturalProsody::State::onPause(std::string& out) {
    (void)out;
    std::size_t markAt;
    if (wordOpen) {
        markAt = segmentEnd;
        closeWord();
    } else {
        markAt = nextMark(cursor);
        // Brackets in text that made no word of its own, "( " say.
        for (std::size_t i = cursor; i < markAt; ++i)
            if (bytes.is(static_cast<unsigned char>(text[i]), ByteClasses::bracket)) bracketPending = true;
    }
    cursor = markAt < text.size() ? markAt + 1 : text.size();
    // A space, the most frequent mark, is no break.
    if (markAt < text.size() && text[markAt] != ' ') pending = std::max(pending, boundaryOf(markAt));
}

bool NaturalProsody::State::conjunctionBreak(std::string_view word, std::uint8_t flags) const {
    if (phraseVowels < conjunctionBreakBefore || !(flags & breaksBefore)) return false;
    // Enough to say after it before the next punctuation: a break before the last word or two would
    // leave a phrase too short to carry a tone.
    int vowels = 0;
    const std::size_t from = static_cast<std::size_t>(word.data() + word.size() - text.data());
    const std::size_t to = std::min(text.size(), from + conjunctionLookAhead);
    for (std::size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ',' || c == ';' || c == ':' || c == '.' || c == '!' || c == '?') break;
        if (bytes.is(c, ByteClasses::vowelLetter)) ++vowels;
    }
    return vowels >= conjunctionBreakAfter;
}

void NaturalProsody::State::openWord(std::string& out) {
    wordOpen = true;
    afterI = false;
    segmentBegin = cursor;
    // One look through the word's text, up to its pause mark: where its letters begin and end, where a
    // line end first splits it, and the brackets before and after its letters.
    std::size_t at = cursor, firstLetter = std::string_view::npos, lastLetter = 0,
                firstSpace = std::string_view::npos, lastBracket = std::string_view::npos;
    // Most words are letters right up to their pause mark: their letters are passed with one test a byte.
    if (at < text.size() && bytes.is(static_cast<unsigned char>(text[at]), ByteClasses::letter)) {
        firstLetter = at;
        while (at < text.size() && bytes.is(static_cast<unsigned char>(text[at]), ByteClasses::letter)) ++at;
        lastLetter = at - 1;
    }
    for (; at < text.size(); ++at) {
        const std::uint8_t c = bytes.of[static_cast<unsigned char>(text[at])];
        if (c & ByteClasses::pauseMark) break;
        if (c & ByteClasses::letter) {
            if (firstLetter == std::string_view::npos) firstLetter = at;
            lastLetter = at;
        } else if ((c & ByteClasses::space) && firstLetter != std::string_view::npos &&
                   firstSpace == std::string_view::npos) {
            firstSpace = at;
        } else if (c & ByteClasses::bracket) {
            if (firstLetter == std::string_view::npos) bracketPending = true;
            lastBracket = at;
        }
    }
    segmentEnd = at;
    const std::string_view letters = firstLetter == std::string_view::npos
                                         ? text.substr(at, 0)
                                         : text.substr(firstLetter, lastLetter + 1 - firstLetter);
    segmentTrailingBracket = lastBracket != std::string_view::npos && lastBracket > lastLetter &&
                             firstLetter != std::string_view::npos;
    segmentSplit = firstSpace != std::string_view::npos && firstSpace < lastLetter;
    // The first word of a part split by a line end decides the break before it.
    const std::string_view first =
        segmentSplit ? lettersOf(text.substr(firstLetter, firstSpace - firstLetter)) : letters;

    const WordFacts firstFacts = factsOf(first);
    if (anyWord) {
        Boundary boundary = pending;
        if (bracketPending) boundary = std::max(boundary, Boundary::bracket);
        if (boundary == Boundary::word && conjunctionBreak(first, firstFacts.flags))
            boundary = Boundary::conjunction;
        if (boundary >= Boundary::conjunction) flush(boundary, out);
    }
    pending = Boundary::word;
    bracketPending = false;
    anyWord = true;

    Word& w = words.emplace_back();
    w.firstPhone = static_cast<std::uint32_t>(phones.size());
    w.textBegin = static_cast<std::size_t>(letters.data() - text.data());
    w.textEnd = w.textBegin + letters.size();
    w.facts = firstFacts;
    if (wordsSeen < 2 && type == SentenceType::question && (firstFacts.flags & questionWord))
        whQuestion = true;
    ++wordsSeen;
}

void NaturalProsody::State::closeWord() {
    wordOpen = false;
    if (segmentTrailingBracket) bracketPending = true;
    // The open word's entry may have been cut for length; then it stays one word.
    if (segmentSplit && !words.back().partial) splitAtSpaces(words.size() - 1);
}

// A word whose text holds a line end (or a tab) is two words or more for the reader, though the
// transcription wrote no pause line between them. Each part is transcribed alone to count its phonemes;
// when the counts add up to the word's, the word is split there, else it stays whole.
void NaturalProsody::State::splitAtSpaces(std::size_t first) {
    const Word whole = words[first];
    const std::string_view letters = wordText(whole);
    struct Part {
        std::size_t begin, end, phones;
    };
    std::array<Part, 16> parts;
    std::size_t count = 0, total = 0;
    for (std::size_t at = 0; at < letters.size();) {
        while (at < letters.size() && bytes.is(static_cast<unsigned char>(letters[at]), ByteClasses::space))
            ++at;
        std::size_t end = at;
        while (end < letters.size() &&
               !bytes.is(static_cast<unsigned char>(letters[end]), ByteClasses::space))
            ++end;
        if (end == at) break;
        if (count == parts.size()) return;  // too many parts to be worth it: one word
        isolated.assign(letters.substr(at, end - at));
        isolated.push_back('.');
        counting.phones = 0;
        isolatedLines.clear();
        transcribeSentence(isolated, isolatedLines, quiet);
        counting.count(isolatedLines.content());
        parts[count++] = {at, end, counting.phones};
        total += counting.phones;
        at = end;
    }
    if (count < 2 || total != whole.phoneCount) return;
    words.resize(first);
    std::uint32_t phone = whole.firstPhone;
    for (std::size_t k = 0; k < count; ++k) {
        Word& w = words.emplace_back();
        w.firstPhone = phone;
        w.phoneCount = static_cast<std::uint32_t>(parts[k].phones);
        // An "i" that ended a part before another part's vowel is a syllable after all.
        if (w.phoneCount > 0 && phones[phone + w.phoneCount - 1].sound == Sound::glide) {
            phones[phone + w.phoneCount - 1].sound = Sound::vowel;
            ++phraseVowels;
        }
        for (std::uint32_t i = 0; i < w.phoneCount; ++i) w.vowels += phones[phone + i].sound == Sound::vowel;
        const std::string_view part =
            lettersOf(letters.substr(parts[k].begin, parts[k].end - parts[k].begin));
        w.textBegin = static_cast<std::size_t>(part.data() - text.data());
        w.textEnd = w.textBegin + part.size();
        w.facts = factsOf(part);
        phone += w.phoneCount;
    }
}

// A phrase too long to keep: the words before the open one go out with no break; an open word as long as
// that goes out as far as it came, without a stress of its own.
void NaturalProsody::State::cutForLength(std::string& out) {
    const Word open = words.back();
    if (words.size() > 1) {
        words.pop_back();
        const std::uint32_t from = open.firstPhone;
        const std::vector<Phone> rest(phones.data() + from, phones.data() + phones.size());
        phones.resize(from);
        flush(Boundary::cut, out);
        for (const Phone& p : rest) phones.push(p);
        Word& w = words.emplace_back(open);
        w.firstPhone = 0;
    } else {
        words.back().partial = true;
        flush(Boundary::cut, out);
        Word& w = words.emplace_back(open);
        w.firstPhone = 0;
        w.phoneCount = 0;
        w.vowels = 0;
        afterI = false;
    }
}

void NaturalProsody::State::end(std::string& out) {
    if (type == SentenceType::none) return;
    if (wordOpen) closeWord();
    Boundary last = type == SentenceType::exclamation ? Boundary::exclamation
                    : type == SentenceType::question
                        ? (whQuestion ? Boundary::whQuestion : Boundary::question)
                        : Boundary::statement;
    flush(last, out);
}

// ---- One phrase ---------------------------------------------------------------------------------

void NaturalProsody::State::flush(Boundary boundary, std::string& out) {
    const BoundaryRow& row = boundaryRow(boundary);
    if (!phones.empty()) {
        placeStress();
        timePhrase(row);
        voicePhrase(row, out);
    }
    if (row.pause > 0) {
        char pause[16] = {'_', ' '};
        char* end = writeNumber(pause + 2, static_cast<unsigned>(row.pause));
        *end++ = '\n';
        out.append(pause, static_cast<std::size_t>(end - pause));
    }
    if (record != nullptr) {
        std::size_t last = words.size();
        for (std::size_t k = 0; k < words.size(); ++k)
            if (words[k].phoneCount > 0) last = k;
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (words[k].phoneCount == 0) continue;  // digits, an f: no word to speak
            WordProsody& r = record->emplace_back();
            r.text = std::string(wordText(words[k]));
            r.vowels = words[k].vowels;
            r.stressed = words[k].stressed;
            r.accented = words[k].accented;
            r.after = k == last ? boundary : Boundary::word;
        }
    }
    phones.clear();
    words.clear();
    if (boundary != Boundary::cut) {
        phraseVowels = 0;
        accentsInPhrase = 0;
    }
    freshStart = row.pause > 0;
    if (freshStart) {
        declined = std::max(0.0f, declined - static_cast<float>(pitchShape.reset));
        endsOnPoint = false;
    }
}

// The stressed vowel of each word, and whether the word carries a pitch accent.
void NaturalProsody::State::placeStress() {
    for (std::size_t k = 0; k < words.size(); ++k) {
        Word& w = words[k];
        w.stressed = -1;
        w.accented = false;
        if (w.vowels == 0 || w.partial) continue;
        const std::uint8_t flags = w.facts.flags;
        if (flags & enclitic) continue;
        if (flags & proclitic) {
            // Before a word of one syllable the leaning word takes the stress of the pair.
            std::size_t h = k + 1;
            while (h < words.size() && words[h].phoneCount == 0) ++h;
            if (h < words.size()) {
                const Word& host = words[h];
                if (host.vowels == 1 && !host.partial && !(host.facts.flags & (enclitic | proclitic))) {
                    w.stressed = w.vowels - 1;
                    w.accented = true;
                }
            }
            continue;
        }
        if (k > 0 && words[k - 1].stressed >= 0 && (words[k - 1].facts.flags & proclitic)) continue;
        int fromEnd = w.vowels >= 2 ? 2 : 1;
        if (w.facts.stress != nullptr && w.vowels >= w.facts.stress->minSyllables)
            fromEnd = w.facts.stress->fromEnd;
        w.stressed = w.vowels - fromEnd;
        w.accented = w.vowels >= 2 || !(flags & unaccentedWord);
    }
}

// The duration of every phoneme, which vowels carry a stress and an accent, the tone of every vowel, and
// where the boundary tone runs: from the nucleus (the accented vowel of the phrase's last accented word)
// to the phrase's last vowel.
void NaturalProsody::State::timePhrase(const BoundaryRow& row) {
    const std::size_t none = phones.size();
    lastVowel = nucleus = none;
    for (std::size_t k = words.size(); k-- > 0 && lastVowel == none;) {
        const Word& w = words[k];
        if (w.vowels == 0) continue;
        for (std::size_t i = w.firstPhone + w.phoneCount; i-- > w.firstPhone;)
            if (phones[i].sound == Sound::vowel) {
                lastVowel = i;
                break;
            }
    }
    std::size_t nucleusWord = words.size();
    if (row.tone)
        for (std::size_t k = words.size(); k-- > 0 && nucleusWord == words.size();)
            if (words[k].accented) nucleusWord = k;

    const unsigned finalBit = !row.tone ? 0u : row.pause > 0 ? finalPauseBit : finalNoPauseBit;
    const bool finalCoda = row.tone && row.pause > 0;
    // The consonants after the last vowel before a pause, from here on.
    const std::size_t codaFrom = finalCoda && lastVowel != none ? lastVowel + 1 : SIZE_MAX;
    // The phrase in locals (see voicePhrase), and the vowels and glides in order, for the tones around the
    // accents.
    Phone* const ph = phones.data();
    const std::size_t last = lastVowel;
    std::size_t nucleusAt = none;
    if (voweled.size() < none) voweled.resize(none);
    std::uint32_t* const voweledAt = voweled.data();
    std::size_t voweledCount = 0;
    const auto consonant = [](Sound s) { return s == Sound::voiced || s == Sound::voiceless; };
    int time = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Word& w = words[k];
        const std::size_t first = w.firstPhone, end = first + w.phoneCount;
        // An "i" right before the word's last vowel; it takes the word's pitch peak (see Tone).
        std::size_t peakGlide = none;
        for (std::size_t i = end; i-- > first;)
            if (ph[i].sound == Sound::vowel) {
                if (i > first && ph[i - 1].sound == Sound::glide) peakGlide = i - 1;
                break;
            }
        int vowel = 0;
        bool afterStressed = false;
        std::size_t stressedAt = none;
        Sound previous = Sound::none;
        const int onsetBefore = w.accented ? w.stressed : -1;  // the vowel whose consonants are its onset
        for (std::size_t i = first; i < end; ++i) {
            Phone& p = ph[i];
            const Sound sound = p.sound;
            const Sound next = i + 1 < end ? ph[i + 1].sound : Sound::none;
            // A phone is timed once, as it came: not stressed, no accent, its tone level.
            const auto row = static_cast<std::size_t>(p.row);
            if (sound == Sound::vowel) {
                voweledAt[voweledCount++] = static_cast<std::uint32_t>(i);
                const bool stressed = vowel++ == w.stressed;
                const bool accent = stressed && w.accented;
                p.stressed = stressed;
                p.accent = accent;
                unsigned m = stressed         ? (accent ? stressedAccentedVowel : stressedPlainVowel)
                             : w.stressed < 0 ? leaningVowel
                                              : unstressedVowel;
                if (stressed) stressedAt = i;
                m |= afterStressed ? afterStressBit : 0u;
                m |= next == Sound::voiceless ? beforeVoicelessBit : 0u;
                if (consonant(next) && i + 2 < end && consonant(ph[i + 2].sound)) m |= closedBit;
                if (i == last) m |= finalBit;
                afterStressed = stressed;
                if (accent && k == nucleusWord) nucleusAt = i;
                p.duration = durations.vowel[row][m];
            } else if (sound == Sound::glide) {
                voweledAt[voweledCount++] = static_cast<std::uint32_t>(i);
                p.duration = durations.glide[row][i != peakGlide                     ? plainGlide
                                                  : stressedAt == none || vowel == 0 ? peakGlideBeforeStress
                                                                                     : peakGlideAfterStress];
            } else {
                unsigned m = consonant(previous) || consonant(next) ? clusterBit : 0u;
                if (previous != Sound::none && p.row >= 0 && ph[i - 1].row == p.row) m |= repeatedBit;
                // The consonants that open the accented syllable: right before its vowel (a vowel of the
                // word is still to come).
                m |= vowel == onsetBefore && vowel < w.vowels ? stressedOnsetBit : 0u;
                m |= i >= codaFrom ? finalCodaBit : 0u;
                // A symbol the table does not know keeps the duration its line gives, with the factors.
                p.duration = p.row >= 0 ? durations.consonant[row][m]
                                        : roundedDuration(consonantScaled(p.lineDuration, m));
            }
            previous = sound;
            time += p.duration;
            if (i == nucleusAt) nucleusEndTime = time;
            if (i == last) lastVowelStartTime = time - p.duration;
        }
        // The tones of the word's own accent.
        if (stressedAt == none) {
            if (peakGlide != none) {
                ph[peakGlide].tone = Tone::leaningGlide;
                ph[peakGlide + 1].tone = Tone::afterLeaningGlide;
            }
            continue;
        }
        if (!w.accented) continue;
        const bool isNucleus = k == nucleusWord;
        if (peakGlide != none && peakGlide > stressedAt) {
            // zostanie: the stressed vowel rises to the "i", which holds the peak; the last vowel falls.
            ph[stressedAt].tone = isNucleus ? Tone::nucleusToGlide : Tone::accentToGlide;
            ph[peakGlide].tone = isNucleus ? Tone::nucleusGlide : Tone::peakGlide;
            if (!isNucleus) ph[peakGlide + 1].tone = Tone::fallFromPeak;
        } else if (peakGlide != none && peakGlide + 1 == stressedAt) {
            // nie, mnie: the "i" holds the peak and the vowel falls from it.
            ph[peakGlide].tone = isNucleus ? Tone::nucleusGlide : Tone::peakGlide;
            if (!isNucleus) ph[stressedAt].tone = Tone::fallFromPeak;
        } else {
            ph[stressedAt].tone = isNucleus ? Tone::nucleus : Tone::accent;
        }
    }
    nucleus = nucleusAt;
    // The tones of the vowels around the accents, and of those after the nucleus.
    for (std::size_t v = 0; v < voweledCount; ++v) {
        const std::size_t i = voweledAt[v];
        Phone& p = ph[i];
        Phone* const before = v > 0 ? &ph[voweledAt[v - 1]] : nullptr;
        if (nucleusAt != none && i > nucleusAt && p.tone != Tone::nucleusGlide) {
            p.tone = i == last ? Tone::last : Tone::tail;
        } else if (p.tone == Tone::accent || p.tone == Tone::accentToGlide ||
                   (p.tone == Tone::peakGlide && ph[i + 1].tone == Tone::fallFromPeak && ph[i + 1].accent)) {
            if (before != nullptr && before->tone == Tone::level) before->tone = Tone::beforeAccent;
        } else if (p.tone == Tone::level && before != nullptr && before->tone == Tone::accent) {
            p.tone = Tone::afterAccent;
        }
    }
    if (nucleus == none && lastVowel != none && row.tone && phones[lastVowel].tone == Tone::level)
        phones[lastVowel].tone = Tone::last;  // a phrase of unaccented words still ends in its tone
}

// The pitch points of every phoneme, written out line by line as they are found.
void NaturalProsody::State::voicePhrase(const BoundaryRow& row, std::string& out) {
    const std::size_t none = phones.size();
    const float start = static_cast<float>(type == SentenceType::exclamation ? pitchShape.startExclamation
                                                                             : pitchShape.start);
    const float perMs = static_cast<float>(pitchShape.declination / 1000);
    const float mostDeclined = static_cast<float>(pitchShape.mostDeclination);
    const HzTable& hz = hzTable();

    if (writtenRoom < phones.size() * mostLineBytes + 16) {
        writtenRoom = 2 * phones.size() * mostLineBytes + 16;
        written = std::make_unique_for_overwrite<char[]>(writtenRoom);
    }
    // The phrase's state in locals: the lines are written through a char pointer, which the compiler must
    // otherwise assume may change any member.
    char* w = written.get();
    const Phone* const ph = phones.data();
    const std::size_t last = lastVowel, nucleusAt = nucleus;
    const bool fresh = freshStart, asksFact = whQuestion;
    const int tailStart = nucleusEndTime, tailEnd = lastVowelStartTime;
    int accents = accentsInPhrase;
    float fallen = declined;
    // The accent under way, its height above the baseline; the boundary's pitch at the end of the nucleus,
    // before the last vowel and at the end, relative to the baseline at the nucleus.
    float height = static_cast<float>(pitchShape.firstAccent), nucleusBase = 0;
    const float nucleusEnd = static_cast<float>(row.nucleusEnd), final = static_cast<float>(row.final);
    const float beforeLast = nucleusEnd + (final - nucleusEnd) * static_cast<float>(row.tailShare);
    bool onPoint = endsOnPoint;
    int time = 0;
    std::size_t word = 0, wordEnd = words.empty() ? 0 : words[0].firstPhone + words[0].phoneCount;
    for (std::size_t i = 0; i < none; ++i) {
        const Phone& p = ph[i];
        const float base = start - fallen;
        const bool voweled = p.sound == Sound::vowel || p.sound == Sound::glide;
        if (!voweled && !(i == 0 && fresh) && !(i + 1 == none && row.tone && last < i)) {
            // Most consonants: no pitch point of their own, the synthesiser goes on between the vowels'.
            std::memcpy(w, &p.symbol, 4);
            w += p.symbolSize;
            *w++ = ' ';
            w = writeSmallNumber(w, p.duration);
            *w++ = '\n';
            onPoint = false;
            time += p.duration;
            fallen = std::min(mostDeclined, fallen + perMs * static_cast<float>(p.duration));
            continue;
        }
        std::array<std::uint8_t, 3> at{};
        std::array<float, 3> pitch{};
        int points = 0;
        const auto point = [&](int a, float st) {
            at[static_cast<std::size_t>(points)] = static_cast<std::uint8_t>(a);
            pitch[static_cast<std::size_t>(points)] = st;
            ++points;
        };
        if (p.tone == Tone::accent || p.tone == Tone::accentToGlide ||
            (p.tone == Tone::peakGlide && p.sound == Sound::glide)) {
            // A new accent: its height, one downstep below the last in the phrase.
            if (p.tone != Tone::peakGlide || ph[i + 1].accent) {
                height = std::max(static_cast<float>(pitchShape.lowestAccent),
                                  static_cast<float>(pitchShape.firstAccent - pitchShape.downstep * accents));
                while (i >= wordEnd && word + 1 < words.size()) {
                    ++word;
                    wordEnd = words[word].firstPhone + words[word].phoneCount;
                }
                if (asksFact && (words[word].facts.flags & questionWord))
                    height = static_cast<float>(pitchShape.questionWordAccent);
                ++accents;
            }
        }
        const float accentStart = static_cast<float>(pitchShape.accentStart);
        const float lift = static_cast<float>(pitchShape.glideLift);
        switch (p.sound == Sound::vowel || p.sound == Sound::glide ? p.tone : Tone::level) {
            case Tone::level:
                if (voweled) point(50, base);
                break;
            case Tone::beforeAccent:
                point(50, base + static_cast<float>(pitchShape.beforeAccent));
                break;
            case Tone::accent:
                point(0, base + accentStart);
                point(pitchShape.accentPeakAt, base + height);
                point(100, base + height - 0.3f);
                break;
            case Tone::accentToGlide:
                point(0, base + accentStart);
                point(pitchShape.riseToGlideAt, base + height);
                point(100, base + height);
                break;
            case Tone::peakGlide:
                point(50, base + height + lift);
                break;
            case Tone::fallFromPeak:
                point(0, base + height - 0.2f);
                point(100, base + static_cast<float>(pitchShape.afterAccentEnd));
                break;
            case Tone::afterAccent:
                point(0, base + height - static_cast<float>(pitchShape.afterAccent));
                point(100, base + static_cast<float>(pitchShape.afterAccentEnd));
                break;
            case Tone::leaningGlide:
                point(50, base + static_cast<float>(pitchShape.leaningGlide));
                break;
            case Tone::afterLeaningGlide:
                point(0, base + static_cast<float>(pitchShape.leaningGlide) - 0.4f);
                point(100, base - 0.2f);
                break;
            case Tone::nucleus:
                nucleusBase = base;
                point(0, base + static_cast<float>(row.nucleusStart));
                point(row.peakAt, base + static_cast<float>(row.nucleusPeak));
                point(100, base + (i == last ? final : nucleusEnd));
                break;
            case Tone::nucleusToGlide:
                nucleusBase = base;
                point(0, base + static_cast<float>(row.nucleusStart));
                point(100, base + static_cast<float>(row.nucleusPeak));
                break;
            case Tone::nucleusGlide:
                if (ph[i + 1].stressed) nucleusBase = base;  // the nucleus is the vowel after it
                point(50, nucleusBase + static_cast<float>(row.nucleusPeak) +
                              (row.nucleusPeak >= row.nucleusStart ? lift : 0.0f));
                break;
            case Tone::tail: {
                // A straight line in time from the end of the nucleus to the start of the last vowel.
                const float span = static_cast<float>(std::max(1, tailEnd - tailStart));
                const auto along = [&](int t) {
                    return nucleusBase + nucleusEnd +
                           (beforeLast - nucleusEnd) *
                               std::clamp(static_cast<float>(t - tailStart) / span, 0.0f, 1.0f);
                };
                point(0, along(time));
                point(100, along(time + p.duration));
                break;
            }
            case Tone::last:
                if (nucleusAt == none) nucleusBase = base;
                point(0, nucleusBase + beforeLast);
                point(100, nucleusBase + final);
                break;
        }
        if (!voweled) {
            // A phrase after a pause starts from its baseline, not from where the last one ended; the
            // consonants after its last vowel hold its last pitch.
            if (i == 0 && fresh) point(0, base);
            if (i + 1 == none && row.tone && last < i) point(100, nucleusBase + final);
        } else if (onPoint && points > 1 && at[0] == 0) {
            // Right after a vowel's last point the contour goes on from there: a point of its own at the
            // same instant would be a jump.
            --points;
            at = {at[1], at[2], 0};
            pitch = {pitch[1], pitch[2], 0};
        } else if (i > 0 && points > 1 && at[0] == 0 &&
                   (ph[i - 1].sound == Sound::vowel || ph[i - 1].sound == Sound::glide)) {
            // Right after another vowel, with no consonant between: the line goes on from its last point.
            --points;
            at = {at[1], at[2], 0};
            pitch = {pitch[1], pitch[2], 0};
        }
        onPoint = points > 0 && at[static_cast<std::size_t>(points - 1)] == 100;

        std::memcpy(w, &p.symbol, 4);
        w += p.symbolSize;
        *w++ = ' ';
        w = writeSmallNumber(w, p.duration);
        for (int k = 0; k < points; ++k) {
            *w++ = ' ';
            w = writeSmallNumber(w, at[static_cast<std::size_t>(k)]);
            *w++ = ' ';
            const NumberText& digits = hz(pitch[static_cast<std::size_t>(k)]);
            std::memcpy(w, digits.text.data(), 4);
            w += digits.size;
        }
        if (points > 0) *w++ = ' ';
        *w++ = '\n';

        time += p.duration;
        fallen = std::min(mostDeclined, fallen + perMs * static_cast<float>(p.duration));
    }
    out.append(written.get(), static_cast<std::size_t>(w - written.get()));
    declined = fallen;
    accentsInPhrase = row.tone ? 0 : accents;
    endsOnPoint = row.pause == 0 && onPoint;
}

// ---- The public face ----------------------------------------------------------------------------

NaturalProsody::NaturalProsody() : state_(std::make_unique<State>()) {}
NaturalProsody::~NaturalProsody() = default;

void NaturalProsody::begin(std::string_view sentence, SentenceType type) {
    state_->begin(sentence, type);
}
void NaturalProsody::take(std::string_view lines, std::string& out) {
    state_->take(lines, out);
}
void NaturalProsody::take(std::span<const PhoLine> lines, std::string& out) {
    state_->take(lines, out);
}
void NaturalProsody::end(std::string& out) {
    state_->end(out);
}

void NaturalProsody::recordWords(std::vector<WordProsody>* words) {
    state_->record = words;
}

void naturalProsody(std::string_view lines, std::string_view sentence, SentenceType type, std::string& out) {
    NaturalProsody step;
    step.begin(sentence, type);
    step.take(lines, out);
    step.end(out);
}

namespace {

// A pause line: "_" alone or followed by a space.
bool isPauseLine(std::string_view line) {
    return !line.empty() && line[0] == '_' && (line.size() == 1 || line[1] == ' ');
}

}  // namespace

std::size_t naturalOffset(std::string_view plainLines, std::size_t plainOffset,
                          std::string_view naturalLines) {
    // The phoneme lines before the offset, and whether the last line before it was a pause line.
    std::size_t phones = 0;
    bool afterPause = false;
    for (std::size_t at = 0; at < plainLines.size();) {
        std::size_t end = plainLines.find('\n', at);
        end = end == std::string_view::npos ? plainLines.size() : end + 1;
        if (end > plainOffset) break;
        const std::string_view line = plainLines.substr(at, end - at);
        afterPause = isPauseLine(line);
        if (!afterPause && line != "\n") ++phones;
        at = end;
    }
    std::size_t at = 0;
    while (at < naturalLines.size()) {
        std::size_t end = naturalLines.find('\n', at);
        end = end == std::string_view::npos ? naturalLines.size() : end + 1;
        const std::string_view line = naturalLines.substr(at, end - at);
        if (isPauseLine(line)) {
            // Pauses between the phonemes counted are passed, and the one right after them when the
            // plain lines had passed one; the offset stays before any other.
            if (phones == 0 && !afterPause) break;
            if (phones == 0) afterPause = false;
        } else if (line != "\n") {
            if (phones == 0) break;
            --phones;
        }
        at = end;
    }
    return at;
}

std::vector<WordProsody> analyseSentence(std::string_view lines, std::string_view sentence,
                                         SentenceType type) {
    std::vector<WordProsody> words;
    NaturalProsody step;
    step.recordWords(&words);
    std::string out;
    step.begin(sentence, type);
    step.take(lines, out);
    step.end(out);
    return words;
}

}  // namespace mowa
