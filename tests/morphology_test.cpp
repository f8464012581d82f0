// The morphological dictionary: words looked up in the real dictionary the build took out of Debian's
// package, a table of words and the readings they must have; tags decoded; a missing or broken file
// refused in one line; and a small dictionary of the same format cut and changed at every byte, none of
// which may make a look-up read outside the bytes or run without end.

#include "normalize/morphology.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/small_dictionary.h"
#include "tests/test_dictionary.h"
#include "text/text_encoding.h"

namespace mowa {
namespace {

// Converts a UTF-8 literal to code page 1250, the encoding the dictionary is searched in. When
// fromUtf8 gives no value, the UTF-8 bytes are passed on unchanged instead.
std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));
}

// Every test here reads the same dictionary object that testDictionary() returns.
const Morphology& dictionary() {
    return testDictionary();
}

// One reading as the callback of analyse gave it. The lemma and tag are copied into strings the
// entry owns, so the list can be used after analyse has returned.
struct Found {
    WordReading reading;
    std::string lemma;
    std::string tag;
};

// Gathers the readings in the order analyse reports them. It also checks that the count analyse
// returns equals the number of callbacks it made, so each look-up in this file tests that as well.
std::vector<Found> readingsOf(const Morphology& morphology, std::string_view cp1250Word) {
    std::vector<Found> found;
    const int count = morphology.analyse(cp1250Word, [&](const WordReading& reading, std::string_view lemma) {
        found.push_back({reading, std::string(lemma), std::string(reading.tag)});
    });
    EXPECT_EQ(count, static_cast<int>(found.size()));
    return found;
}

// Builds the tail of a failure message, one indented "lemma tag" line per reading. When there are
// none it gives " none", so the message ends "among none".
std::string listed(const std::vector<Found>& found) {
    std::string list;
    for (const Found& f : found) list += "\n    " + f.lemma + " " + f.tag;
    return list.empty() ? " none" : list;
}

// ---- The real dictionary ---------------------------------------------------------------------------

struct Expected {
    // The lookup converts this with cp1250(), so Polish letters must be ones that code page holds.
    const char* word;  // UTF-8 here, looked up in code page 1250
    const char* lemma;
    WordClass wordClass;
    // This is a subset test: a reading with more cases than these still matches, and a mask of 0
    // matches any reading, because x & 0 == 0.
    std::uint8_t cases;    // every one of these bits must be in the reading
    std::uint8_t genders;  // likewise
    std::uint8_t numbers;  // likewise
    const char* note;
};

// An empty mask, which the subset test below always meets; it marks a property the row does not
// check.
constexpr std::uint8_t anyForm = 0;

// Each row needs one reading with the same lemma and class that holds every required bit. Rows
// that share a word, such as "siostry" or "roku", pass through the same reading or through
// different ones.
TEST(Morphology, WordsAfterNumbersHaveTheirReadings) {
    const Expected table[] = {
        {"kolegami", "kolega", WordClass::noun, bit(Case::inst), bit(Gender::m1), plural, "z 3 kolegami"},
        {"stopni", "stopień", WordClass::noun, bit(Case::gen), bit(Gender::m3), plural, "do 40 stopni"},
        {"minut", "minuta", WordClass::noun, bit(Case::gen), bit(Gender::f), plural, "około 20 minut"},
        {"siostry", "siostra", WordClass::noun, bit(Case::nom), bit(Gender::f), plural, "2 siostry"},
        {"siostry", "siostra", WordClass::noun, bit(Case::gen), bit(Gender::f), singular, "a sister's"},
        {"braci", "brat", WordClass::noun, bit(Case::gen), bit(Gender::m1), plural, "2 braci"},
        {"książka", "książka", WordClass::noun, bit(Case::nom), bit(Gender::f), singular, "1 książka"},
        {"lat", "rok", WordClass::noun, bit(Case::gen), bit(Gender::m3), plural, "21 lat: the plural of rok"},
        {"sprawach", "sprawa", WordClass::noun, bit(Case::loc), bit(Gender::f), plural, "o 3 sprawach"},
        {"roku", "rok", WordClass::noun, bit(Case::gen), bit(Gender::m3), singular, "w 1999 roku"},
        {"roku", "rok", WordClass::noun, bit(Case::loc), bit(Gender::m3), singular, "w 1999 roku"},
        {"rokiem", "rok", WordClass::noun, bit(Case::inst), bit(Gender::m3), singular, "przed 1989 rokiem"},
        {"złotych", "złoty", WordClass::noun, bit(Case::gen), bit(Gender::m2), plural, "500 złotych"},
        {"osób", "osoba", WordClass::noun, bit(Case::gen), bit(Gender::f), plural, "ok. 30 osób"},
        {"dzieci", "dziecko", WordClass::noun, bit(Case::gen), bit(Gender::n), plural, "neuter n1"},
        {"okna", "okno", WordClass::noun, bit(Case::nom), bit(Gender::n), plural, "neuter n2"},
        {"drzwi", "drzwi", WordClass::noun, bit(Case::nom), bit(Gender::n), plural, "p2 agrees as a neuter"},
        {"państwo", "państwo", WordClass::noun, bit(Case::nom), bit(Gender::m1), plural, "p1 agrees as m1"},
        {"klasie", "klasa", WordClass::noun, bit(Case::loc), bit(Gender::f), singular, "w 5. klasie"},
        {"zł", "złoty", WordClass::abbreviation, anyForm, anyForm, anyForm, "kosztem 500 zł"},
        {"godz", "godzina", WordClass::abbreviation, anyForm, anyForm, anyForm, "godz. with its dot off"},
        {"Polnej", "polny", WordClass::adjective, bit(Case::gen), bit(Gender::f), singular,
         "ul. Polnej: not as written, found in lower case"},
        {"KOLEGAMI", "kolega", WordClass::noun, bit(Case::inst), bit(Gender::m1), plural, "in capitals"},
        {"Kraków", "Kraków", WordClass::noun, bit(Case::nom), bit(Gender::m3), singular, "a name as written"},
        {"wolnym", "wolny", WordClass::adjective, bit(Case::loc), bit(Gender::m3), singular,
         "tzw. wolnym rynku"},
        {"najlepszy", "dobry", WordClass::adjective, bit(Case::nom), bit(Gender::m1), singular,
         "superlative"},
        {"z", "z", WordClass::preposition, bit(Case::inst), anyForm, anyForm, "z 3 kolegami: governs inst"},
        {"do", "do", WordClass::preposition, bit(Case::gen), anyForm, anyForm, "do 40 stopni: governs gen"},
        {"o", "o", WordClass::preposition, bit(Case::loc), anyForm, anyForm, "o 3 sprawach: governs loc"},
        {"około", "około", WordClass::preposition, bit(Case::gen), anyForm, anyForm, "około 20 minut"},
        {"trzema", "trzy", WordClass::numeral, bit(Case::inst), bit(Gender::m3), plural, "a numeral"},
        {"pisze", "pisać", WordClass::verb, anyForm, anyForm, singular, "a verb"},
        {"szybko", "szybko", WordClass::adverb, anyForm, anyForm, anyForm, "an adverb"},
        {"ich", "on", WordClass::pronoun, bit(Case::gen), anyForm, plural, "a pronoun"},
    };
    // Looks each word up afresh; the table order does not matter.
    for (const Expected& e : table) {
        const std::vector<Found> found = readingsOf(dictionary(), cp1250(e.word));
        bool matched = false;
        // matched is ORed over all readings, so a single matching reading is enough, and extra
        // readings of the word never fail the row.
        for (const Found& f : found)
            matched |= f.lemma == e.lemma && f.reading.wordClass == e.wordClass &&
                       (f.reading.cases & e.cases) == e.cases &&
                       (f.reading.genders & e.genders) == e.genders &&
                       (f.reading.numbers & e.numbers) == e.numbers;
        // On failure the message lists every reading found, so a wrong lemma or missing bit can be
        // seen at once.
        EXPECT_TRUE(matched) << e.word << " (" << e.note << "): no such reading among" << listed(found);
    }
}

// Checks the reading flags beyond case, gender and number: degree, collective, pluralOnly and
// congruent.
TEST(Morphology, ReadingsCarryDegreeCountingAndAgreement) {
    // Keeps only the readings of one word class and demands at least one, so that none of the
    // loops below can pass by having nothing to check.
    auto only = [](std::string_view word, WordClass wordClass) {
        std::vector<Found> kept;
        for (Found& f : readingsOf(dictionary(), cp1250(word)))
            if (f.reading.wordClass == wordClass) kept.push_back(f);
        // Without this, a word missing from the dictionary would make its loop below pass empty.
        EXPECT_FALSE(kept.empty()) << word;
        return kept;
    };
    for (const Found& f : only("najlepszy", WordClass::adjective))
        EXPECT_EQ(f.reading.degree, Degree::superlative) << f.tag;
    for (const Found& f : only("szybciej", WordClass::adverb))
        EXPECT_EQ(f.reading.degree, Degree::comparative) << f.tag;
    for (const Found& f : only("dzieci", WordClass::noun)) EXPECT_TRUE(f.reading.collective) << f.tag;
    for (const Found& f : only("okna", WordClass::noun)) EXPECT_FALSE(f.reading.collective) << f.tag;
    for (const Found& f : only("drzwi", WordClass::noun))
        EXPECT_TRUE(f.reading.pluralOnly && f.reading.collective) << f.tag;
    for (const Found& f : only("spodnie", WordClass::noun))
        EXPECT_TRUE(f.reading.pluralOnly && !f.reading.collective) << f.tag;
    for (const Found& f : only("dwoje", WordClass::numeral)) EXPECT_TRUE(f.reading.collective) << f.tag;
    // "pięciu" agrees in the genitive, dative, instrumental and locative ("pięciu kotom") and governs
    // the genitive as the accusative of men ("widzę pięciu panów").
    for (const Found& f : only("pięciu", WordClass::numeral))
        EXPECT_EQ(f.reading.congruent, !f.reading.hasCase(Case::acc) && !f.reading.hasCase(Case::nom))
            << f.tag;
}

// Strings that must give no reading at all, which also makes analyse return 0.
TEST(Morphology, WhatIsNoWordHasNoReading) {
    // The byte string is built with an explicit length of 4, so its embedded NUL is kept rather
    // than ending the string.
    const std::string words[] = {
        "qwzxv",                             // letters, but no word
        "kolegamix",                         // a word and more
        "kolegam",                           // part of a word
        std::string("\x81\x00\xff\x83", 4),  // bytes with no character or none in words
        "kot;BA;subst",                      // the dictionary's separator inside
        std::string(300, 'a'),               // longer than any word
        "",
        "12",
    };
    // readingsOf also checks that analyse's count is 0 here, matching the empty list.
    for (const std::string& word : words) EXPECT_EQ(readingsOf(dictionary(), word).size(), 0u) << word;
}

// All 256 one-byte words, NUL and the high bytes included. Nothing is expected of the readings;
// the test only needs each look-up to return, and readingsOf still checks each count.
TEST(Morphology, EveryByteAloneIsLookedUpSafely) {
    for (int b = 0; b < 256; ++b) readingsOf(dictionary(), std::string(1, static_cast<char>(b)));
}

// ---- Tags ------------------------------------------------------------------------------------------

TEST(Morphology, TagsAreDecoded) {
    // One tag and the fields decodeTag must give it, compared for equality rather than as a
    // subset.
    struct Row {
        const char* tag;
        WordClass wordClass;
        std::uint8_t cases, genders, numbers;
        Degree degree;
    };
    // Only m1: the rows below expect "m1.p1" to decode to this bit alone.
    const std::uint8_t virile = bit(Gender::m1);
    // The three masculine genders together, as "m1.m2.m3" must decode.
    const std::uint8_t masculine = bit(Gender::m1) | bit(Gender::m2) | bit(Gender::m3);
    // The rows show several mappings. "n1.n2.p2.p3" gives just the neuter bit, and a preposition
    // carries the case it governs. A "wok" or "pun" part changes nothing, an unknown part such as
    // "xyz" is skipped while "sg" after it is still read, and the empty tag is WordClass::other
    // with no bits.
    const Row rows[] = {
        {"subst:pl:inst:f", WordClass::noun, bit(Case::inst), bit(Gender::f), plural, Degree::none},
        {"adj:sg:nom.voc:m1.m2.m3:pos", WordClass::adjective, bit(Case::nom) | bit(Case::voc), masculine,
         singular, Degree::positive},
        {"num:pl:nom.acc:m2.m3.f.n:congr", WordClass::numeral, bit(Case::nom) | bit(Case::acc),
         bit(Gender::m2) | bit(Gender::m3) | bit(Gender::f) | bit(Gender::n), plural, Degree::none},
        {"adj:pl:nom.voc:m1.p1:com", WordClass::adjective, bit(Case::nom) | bit(Case::voc), virile, plural,
         Degree::comparative},
        {"adj:pl:acc:m2.m3.f.n1.n2.p2.p3:sup", WordClass::adjective, bit(Case::acc),
         bit(Gender::m2) | bit(Gender::m3) | bit(Gender::f) | bit(Gender::n), plural, Degree::superlative},
        {"prep:gen", WordClass::preposition, bit(Case::gen), 0, 0, Degree::none},
        {"prep:inst:wok", WordClass::preposition, bit(Case::inst), 0, 0, Degree::none},
        {"brev:pun", WordClass::abbreviation, 0, 0, 0, Degree::none},
        {"verb:fin:sg:ter:imperf:refl.nonrefl", WordClass::verb, 0, 0, singular, Degree::none},
        {"ppron3:pl:gen:m1.p1:ter:akc.nakc:npraep", WordClass::pronoun, bit(Case::gen), virile, plural,
         Degree::none},
        {"conj", WordClass::other, 0, 0, 0, Degree::none},
        {"qub:xyz:sg", WordClass::other, 0, 0, singular, Degree::none},
        {"", WordClass::other, 0, 0, 0, Degree::none},
    };
    for (const Row& row : rows) {
        const WordReading r = decodeTag(row.tag);
        EXPECT_EQ(r.wordClass, row.wordClass) << row.tag;
        EXPECT_EQ(r.cases, row.cases) << row.tag;
        EXPECT_EQ(r.genders, row.genders) << row.tag;
        EXPECT_EQ(r.numbers, row.numbers) << row.tag;
        EXPECT_EQ(r.degree, row.degree) << row.tag;
        // The decoded reading keeps the whole tag text it came from.
        EXPECT_EQ(r.tag, row.tag);
    }
}

// '+' and '|' both separate tags, and the empty pieces that the trailing "++" leaves give no
// reading. Three tags are therefore reported, in the order written.
TEST(Morphology, JoinedTagsGiveOneReadingEach) {
    std::vector<std::string> seen;
    const int count = forEachTagReading("subst:sg:gen:f+subst:pl:nom.acc.voc:f|subst:pl:gen:m1++",
                                        [&](const WordReading& r) { seen.emplace_back(r.tag); });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"subst:sg:gen:f", "subst:pl:nom.acc.voc:f", "subst:pl:gen:m1"}));
}

// ---- Opening ---------------------------------------------------------------------------------------

class TemporaryFolder {
public:
    // mkdtemp replaces the XXXXXX in the buffer in place and returns a pointer to it. The buffer
    // is local, so its text is copied into path_ straight away.
    TemporaryFolder() {
        char name[] = "/tmp/mowa-morphology-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    // Removes the folder and everything the tests wrote into it.
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    // The temporary stream is destroyed at the end of the statement, which closes and flushes the
    // file before its path is returned.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return path_ / name;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Morphology, AFileThatCannotServeIsRefusedInOneLine) {
    const TemporaryFolder folder;
    // A valid .info text, so rows that break only the .dict fail for that reason alone.
    const std::string info(testing::smallDictionaryInfo);
    // The .info that lies beside the real dictionary, used for the folder case at the end.
    const std::string realInfo =
        readFile(std::filesystem::path(MOWA_DICTIONARY_FILE).replace_extension(".info"));
    // A well-formed small dictionary, cut or changed below to give each error.
    const std::string small = testing::buildDictionary(testing::smallDictionaryEntries());
    struct Row {
        std::string dict, info;  // files written; "-" writes none
        const char* file;        // the file the error names
        const char* reason;      // a part of the reason
    };
    // Index 4 is the byte right after the four-byte "\fsa" magic; with this value the row expects
    // "not CFSA2".
    std::string wrongVersion = small;
    wrongVersion[4] = '\xC5';
    // Index 5 follows that byte; with this value the row expects "unknown automaton flags".
    std::string unknownFlags = small;
    unknownFlags[5] = '\x40';
    // Each row breaks one thing and names the file and the part of the reason its error must hold.
    // Cuts of the small dictionary to 10 and to 18 bytes are expected to stop at the label table
    // and at the root check.
    const Row rows[] = {
        {"-", info, "polish.dict", "No such file"},
        {small, "-", "polish.info", "No such file"},
        {"", info, "polish.dict", "empty"},
        {"\\fs", info, "polish.dict", "too short"},
        {std::string(4096, '\0'), info, "polish.dict", "no \\fsa header"},
        {"PK\x03\x04 a jar, not the dictionary in it", info, "polish.dict", "no \\fsa header"},
        {wrongVersion, info, "polish.dict", "not CFSA2"},
        {unknownFlags, info, "polish.dict", "unknown automaton flags"},
        {small.substr(0, 10), info, "polish.dict", "label table"},
        {small.substr(0, 8 + 8 + 2), info, "polish.dict", "no root"},
        {small, "fsa.dict.separator=;\nfsa.dict.encoding=UTF-8\nfsa.dict.encoder=SUFFIX\n", "polish.info",
         "not PREFIX"},
        {small, "fsa.dict.separator=;\nfsa.dict.encoding=ISO-8859-2\nfsa.dict.encoder=PREFIX\n",
         "polish.info", "not UTF-8"},
        {small, "fsa.dict.separator=\nfsa.dict.encoding=UTF-8\nfsa.dict.encoder=PREFIX\n", "polish.info",
         "separator"},
        {small, std::string(70000, '#'), "polish.info", "longer"},
    };
    // Both files are removed first, so nothing a previous row wrote can let this row open or
    // change its error.
    for (const Row& row : rows) {
        std::filesystem::remove(folder.path() / "polish.dict");
        std::filesystem::remove(folder.path() / "polish.info");
        if (row.dict != "-") folder.write("polish.dict", row.dict);
        if (row.info != "-") folder.write("polish.info", row.info);
        std::string error;
        const std::optional<Morphology> opened = Morphology::open(folder.path() / "polish.dict", error);
        EXPECT_FALSE(opened.has_value()) << row.reason;
        // The error must be a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // rfind(..., 0) == 0 is a starts-with test: the error must begin with the full path of the
        // file at fault, then ": ".
        EXPECT_EQ(error.rfind((folder.path() / row.file).string() + ": ", 0), 0u) << error;
        // The reason is a substring, so the error may say more around it.
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
    // A folder where the file should be.
    std::string error;
    // The .info is the real one, so the only fault left is that folder.dict is a directory.
    folder.write("folder.info", realInfo);
    std::filesystem::create_directory(folder.path() / "folder.dict");
    EXPECT_FALSE(Morphology::open(folder.path() / "folder.dict", error).has_value());
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Checks that a Morphology owns its file mapping and passes it on when moved, by construction and
// by assignment.
TEST(Morphology, OpensMovesAndLooksUpOwningItsMapping) {
    std::string error;
    std::optional<Morphology> opened = Morphology::open(MOWA_DICTIONARY_FILE, error);
    ASSERT_TRUE(opened) << error;
    // The mapping covers the whole file, no more and no less.
    EXPECT_EQ(opened->mappedSize(), std::filesystem::file_size(MOWA_DICTIONARY_FILE));
    Morphology moved = std::move(*opened);
    // Destroying the moved-from object must leave the mapping that moved usable, as the next
    // look-up shows.
    opened.reset();  // the moved-from object unmaps nothing
    EXPECT_EQ(readingsOf(moved, "kot").empty(), false);
    std::optional<Morphology> other = Morphology::open(MOWA_DICTIONARY_FILE, error);
    ASSERT_TRUE(other) << error;
    // Move assignment onto an object that already holds a mapping.
    moved = std::move(*other);  // the first mapping is released, the second taken over
    other.reset();
    // The look-up goes through the second mapping, after its first owner is gone too.
    EXPECT_EQ(readingsOf(moved, "kot").empty(), false);
}

// The variable's old value is saved and put back at the end, so later tests in the same process
// see the environment unchanged.
TEST(Morphology, TheDictionaryIsFoundWhereTheOrderSays) {
    const char* before = std::getenv("MOWA_DICTIONARY");
    const std::string saved = before ? before : "";
    ::setenv("MOWA_DICTIONARY", "/nowhere/chosen.dict", 1);
    // A set value is taken as given, even a path that does not exist.
    EXPECT_EQ(dictionaryPath(), "/nowhere/chosen.dict");
    ::setenv("MOWA_DICTIONARY", "", 1);
    // The test program lies in the build folder's tests/, so ../share/mowa beside it is the build's copy.
    EXPECT_EQ(dictionaryPath(), MOWA_DICTIONARY_FILE);
    // Restores an unset variable as unset, not as empty, since an empty value is read as a
    // fallback.
    if (before)
        ::setenv("MOWA_DICTIONARY", saved.c_str(), 1);
    else
        ::unsetenv("MOWA_DICTIONARY");
}

// ---- A small dictionary, broken at every byte ------------------------------------------------------

// The bytes in a heap block of exactly their size, so that the sanitizer build sees any read past them.
class ExactBytes {
public:
    // An empty input still gets a one-byte block, while view() reports a size of 0.
    explicit ExactBytes(std::string_view bytes)
        : bytes_(new char[bytes.size() + (bytes.empty() ? 1 : 0)]), size_(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
    }
    // The view is exactly size_ bytes, so the byte after it is past the heap block.
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// Each dictionary word in code page 1250, plus cases of other kinds: capitals, a capitalised word,
// a prefix, a longer word, the empty word and a word absent.
std::vector<std::string> smallWords() {
    std::vector<std::string> words;
    for (const auto& entry : testing::smallDictionaryEntries()) words.push_back(cp1250(entry.word));
    for (const char* more : {"KOTA", "Polnej", "ko", "kotek", "", "x"}) words.push_back(cp1250(more));
    return words;
}

// Looks every small word up; gives the readings found in all.
int lookUpAll(const Morphology& morphology) {
    // Sums the counts analyse returns, the number checked in the test below.
    int total = 0;
    for (const std::string& word : smallWords())
        total += morphology.analyse(
            word, [](const WordReading&, std::string_view lemma) { EXPECT_LE(lemma.size(), 1024u); });
    return total;
}

// Four builds of the same entries, numbered or not, with the ":aeiost" label index or none. All
// four must give identical results.
TEST(Morphology, ASmallDictionaryReadsAsTheRealOneDoes) {
    for (bool numbered : {false, true})
        for (std::string_view indexed : {std::string_view(":aeiost"), std::string_view()}) {
            const std::string bytes =
                testing::buildDictionary(testing::smallDictionaryEntries(), indexed, numbered);
            std::string error;
            const std::optional<Morphology> small =
                Morphology::overMemory(bytes, testing::smallDictionaryInfo, error);
            ASSERT_TRUE(small) << error;
            // Found by lowering the capitals, with the genitive reading before the accusative.
            const std::vector<Found> kota = readingsOf(*small, "KOTA");  // through lower case
            ASSERT_EQ(kota.size(), 2u);
            EXPECT_EQ(kota[0].lemma, "kot");
            EXPECT_EQ(kota[0].tag, "subst:sg:gen:m2");
            EXPECT_EQ(kota[1].tag, "subst:sg:acc:m2");
            const std::vector<Found> zlote = readingsOf(*small, cp1250("złote"));
            ASSERT_EQ(zlote.size(), 2u);
            EXPECT_EQ(zlote[0].lemma, "złoty");
            EXPECT_EQ(zlote[1].reading.numbers, singular);
            EXPECT_EQ(readingsOf(*small, "Polska").size(), 1u);
            // Only the lowering direction is tried, so an entry written with a capital is not
            // found from lower case.
            EXPECT_EQ(readingsOf(*small, "polska").size(), 0u);  // lower case is not tried upwards
            EXPECT_EQ(readingsOf(*small, "ko").size(), 0u);
            // Per the comment, 12 for the entries' own readings, plus KOTA's 2 and Polnej's 1; the
            // other extra words add nothing.
            EXPECT_EQ(lookUpAll(*small), 12 + 2 + 1);  // each word's readings, KOTA and Polnej again
        }
}

// Every proper prefix of the dictionary, from 0 bytes up to one byte short. ExactBytes puts the
// cut at the end of a heap block.
TEST(Morphology, ASmallDictionaryCutAtEveryByteNeverReadsPastItsEnd) {
    for (bool numbered : {false, true}) {
        const std::string whole =
            testing::buildDictionary(testing::smallDictionaryEntries(), ":aeiost", numbered);
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const ExactBytes cut(std::string_view(whole).substr(0, size));
            std::string error;
            const std::optional<Morphology> small =
                Morphology::overMemory(cut.view(), testing::smallDictionaryInfo, error);
            // A prefix may be refused or opened; only an opened one is searched, and its look-ups
            // must stay inside the cut bytes.
            if (small) lookUpAll(*small);
        }
    }
}

// Each byte of the dictionary is changed in turn, seven ways.
TEST(Morphology, ASmallDictionaryChangedAtEveryByteNeverReadsOutsideIt) {
    const std::string whole = testing::buildDictionary(testing::smallDictionaryEntries());
    for (std::size_t at = 0; at < whole.size(); ++at)
        for (unsigned char change : {0x00, 0xFF, 0x80, 0x40, 0x20, 0x01, 0x7F}) {
            std::string bytes = whole;
            // 0x00 and 0xFF replace the byte; each other value is XORed in, flipping those bits of
            // the original.
            bytes[at] = static_cast<char>(change == 0x00 || change == 0xFF ? change : bytes[at] ^ change);
            const ExactBytes changed(bytes);
            std::string error;
            const std::optional<Morphology> small =
                Morphology::overMemory(changed.view(), testing::smallDictionaryInfo, error);
            // As with the cuts, refusal is fine; an opened dictionary must keep every look-up
            // inside the changed bytes.
            if (small) lookUpAll(*small);
        }
}

// A dictionary that passes open but whose automaton has a cycle.
TEST(Morphology, AnAutomatonThatLoopsEndsItsLookUps) {
    // A root whose arcs lead back to the root: every word and every tail goes on for ever.
    std::string bytes = "\\fsa\xC6";
    // Per the comment, the flags byte followed by a label table with one unused entry.
    bytes += std::string("\x00\x07\x01\x00", 4);  // flags; a label table of its one unused entry
    // A node with one arc, flagged 0x40 as the last arc of its node, whose target byte 3 is the
    // root's offset.
    bytes += "\x40^\x03";                         // the empty node: one arc, to the root at offset 3
    // The root: arcs for 'k', 'o', 't', ';', 'A', 's', each ending a sequence and leading back to the root.
    const std::string labels = "kot;As";
    // Each arc carries 0x20; only the last of the six also takes 0x40, ending the root's arc list.
    // Each arc's target byte 3 points back at the root.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        bytes += static_cast<char>(0x20 | (i + 1 == labels.size() ? 0x40 : 0));
        bytes += labels[i];
        bytes += '\x03';
    }
    // ExactBytes, so a read past the end of the looping bytes is also seen.
    const ExactBytes loop(bytes);
    std::string error;
    const std::optional<Morphology> looping =
        Morphology::overMemory(loop.view(), testing::smallDictionaryInfo, error);
    // Opening must succeed; the cycle is found, if at all, only during look-ups.
    ASSERT_TRUE(looping) << error;
    // Readings may be found on the way; what matters is that the look-up ends.
    looping->analyse("kot", [](const WordReading&, std::string_view) {});
    // A second word, "ktoś", whose first letter has an arc at the root and which must end the same
    // way.
    looping->analyse("ktoś", [](const WordReading&, std::string_view) {});
}

}  // namespace
}  // namespace mowa
