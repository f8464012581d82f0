#pragma once
// The Polish morphological dictionary: every reading of a word (its class, the cases, genders and
// numbers it may have, its lemma), looked up in Morfologik's `polish.dict`, a compact finite-state
// automaton (format CFSA2) that is mapped into memory, never read whole. Each entry of the automaton is
// one byte sequence "word;LLlemma-end;tag": the UTF-8 word, the lemma coded as two letters (how many
// bytes to cut from the word's front and back, 'A' being none) and the bytes to append, and the tag,
// e.g. "subst:pl:inst:f". The words are looked up in code page 1250, mowa's own text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace mowa {

enum class Case : std::uint8_t { nom, gen, dat, acc, inst, loc, voc };

// The dictionary's nine genders come down to five. n1 and n2 (neuters with and without collective
// numerals: "dziecko", "okno") are n. The three genders of nouns that have only a plural (pluralia
// tantum) are mapped to the plural agreement they take: p1 ("państwo", "wujostwo") agrees as a
// masculine personal noun does, so it is m1; p2 ("drzwi", "sanie") and p3 ("spodnie", "nożyczki")
// agree as other plurals do, so they are n. `WordReading::pluralOnly` says such a noun was one of them.
enum class Gender : std::uint8_t { m1, m2, m3, f, n };

enum class WordClass : std::uint8_t {
    noun,          // subst, depr, ger (the verbal noun "pisanie")
    adjective,     // adj, adja, adjc, adjp, and the adjectival participles pact, ppas
    numeral,       // num
    preposition,   // prep: `cases` holds the case it governs
    verb,          // verb forms: fin, praet, impt, inf, imps, bedzie, pot, winien, and pcon, pant, pred
    adverb,        // adv
    abbreviation,  // brev: no case, gender or number
    pronoun,       // ppron12, ppron3, siebie
    other,         // conj, comp, qub, interj, burk and any tag not known here
};

enum class Degree : std::uint8_t { none, positive, comparative, superlative };

constexpr std::uint8_t bit(Case c) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
}
constexpr std::uint8_t bit(Gender g) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(g));
}
inline constexpr std::uint8_t singular = 1, plural = 2;  // the bits of `WordReading::numbers`

// One reading of a word: its class and the forms it may be (a tag often joins several, as
// "adj:sg:nom.voc:m1.m2.m3:pos" does). A set is empty where the tag says nothing of it.
struct WordReading {
    WordClass wordClass = WordClass::other;
    std::uint8_t cases = 0;    // bit(Case) per case the reading allows; for a preposition the governed case
    std::uint8_t genders = 0;  // bit(Gender)
    std::uint8_t numbers = 0;  // `singular`, `plural`
    Degree degree = Degree::none;  // adjectives and adverbs
    bool pluralOnly = false;       // a noun of gender p1, p2 or p3
    bool collective = false;       // a noun of gender n1, p1 or p2, counted with collective numerals
                                   // ("dwoje dzieci", "troje drzwi"); a collective numeral ("dwoje")
    bool congruent = false;        // a numeral that agrees with its noun's case ("congr": "dwóm kotom");
                                   // one that governs the genitive is "rec" ("pięciu kotów")
    std::string_view tag;          // the tag read, as the dictionary spells it; its bytes live as the lemma's

    constexpr bool hasCase(Case c) const { return (cases & bit(c)) != 0; }
    constexpr bool hasGender(Gender g) const { return (genders & bit(g)) != 0; }
};

// The readings of one tag ("subst:sg:gen:f+subst:pl:nom.acc.voc:f"), given to `visit` one by one;
// gives their number. Used by `Morphology::analyse`; open to tests and to tags from elsewhere.
template <class Visit>
int forEachTagReading(std::string_view tag, Visit&& visit);
// One reading ("subst:pl:inst:f"), without '+' or '|'.
WordReading decodeTag(std::string_view reading);

class Morphology {
public:
    // Maps the dictionary file and reads its metadata file beside it (`polish.info` for `polish.dict`);
    // gives nullopt and a one-line reason (the file's name and why) when it cannot. The mapping sees the
    // file as it is on disk: a package upgrade puts a new file in its place and leaves this one whole,
    // but a file cut short in place while it is mapped would end the program at the next look-up.
    static std::optional<Morphology> open(const std::filesystem::path& dictFile, std::string& error);
    // The same over bytes the caller holds (the automaton and the metadata file's text), which must stay
    // alive and unchanged while the object lives: for tests and fuzzing, where every byte past the
    // end is one a checker sees.
    static std::optional<Morphology> overMemory(std::string_view dict, std::string_view info,
                                                std::string& error);

    Morphology(Morphology&& other) noexcept { swap(other); }
    Morphology& operator=(Morphology&& other) noexcept {
        Morphology gone(std::move(other));
        swap(gone);
        return *this;
    }
    Morphology(const Morphology&) = delete;
    Morphology& operator=(const Morphology&) = delete;
    ~Morphology();

    // Calls visit(const WordReading&, std::string_view lemmaUtf8) for every reading of `cp1250Word`
    // (code page 1250 bytes); when the word as written has none, tries it in lower case. Gives the
    // number of readings found. The lemma's bytes live until `visit` returns. Allocates nothing.
    template <class Visit>
    int analyse(std::string_view cp1250Word, Visit&& visit) const {
        using Target = std::remove_reference_t<Visit>;
        void* target = const_cast<void*>(static_cast<const void*>(std::addressof(visit)));
        return analyseWith(cp1250Word, {target, [](void* v, const WordReading& r, std::string_view lemma) {
                                            (*static_cast<Target*>(v))(r, lemma);
                                        }});
    }

    // The bytes mapped: the whole dictionary file.
    std::size_t mappedSize() const { return mapSize_; }

private:
    struct Visitor {
        void* target;
        void (*call)(void*, const WordReading&, std::string_view);
    };
    Morphology() = default;
    void swap(Morphology& other) noexcept;
    // Reads the header and finds the root; gives an empty string or what is wrong.
    std::string readAutomaton(const unsigned char* bytes, std::size_t size);
    int analyseWith(std::string_view cp1250Word, Visitor visitor) const;
    // The readings of exactly these UTF-8 bytes.
    int analyseUtf8(std::string_view utf8Word, Visitor visitor) const;

    void* map_ = nullptr;  // the whole file, read-only; none over the caller's bytes
    std::size_t mapSize_ = 0;
    const unsigned char* arcs_ = nullptr;  // the automaton's nodes and arcs, after the header
    std::size_t arcsSize_ = 0;
    std::int16_t labels_[32] = {};  // the labels coded in an arc's flags byte; -1 where none
    std::size_t root_ = 0;
    std::size_t rootArcs_[256] = {};  // the root's arc for each label, found once when opening
    bool nodesNumbered_ = false;      // each node starts with a count of its words, skipped here
    unsigned char separator_ = ';';
};

// Where mowa finds the dictionary at run time, first that applies:
//   1. $MOWA_DICTIONARY when it is set and not empty, whether or not the file is there;
//   2. beside the installed program: <folder of the running program>/`fromProgramFolder`, which is
//      ../share/mowa/polish.dict for a program in bin/ (sd_mowa, in lib/speech-dispatcher-modules/,
//      gives ../../share/mowa/polish.dict);
//   3. the copy in the build folder this program was built in;
//   4. otherwise the place of 2, so that the error names where the package puts it.
std::filesystem::path dictionaryPath(
    const std::filesystem::path& fromProgramFolder = "../share/mowa/polish.dict");

// ---- The tag decoding's template part --------------------------------------------------------------

template <class Visit>
int forEachTagReading(std::string_view tag, Visit&& visit) {
    int count = 0;
    for (std::size_t start = 0, at = 0; at <= tag.size(); ++at) {
        if (at < tag.size() && tag[at] != '+' && tag[at] != '|') continue;
        if (at > start) {
            visit(decodeTag(tag.substr(start, at - start)));
            ++count;
        }
        start = at + 1;
    }
    return count;
}

}  // namespace mowa
