// Fuzzes the text normalisation, with the real dictionary loaded: any bytes as a code page 1250 text.
// Checks what must hold for every text: no digit is left; every byte no token can hold is kept, in
// order; every word of the output is a word of the input or a word of the normalisation's tables (or
// a compound of a number and a word of the input, "dziesięcioletni"; or a name's number with a
// capital, "Czwarty"); and a text with nothing a token starts at comes back byte for byte.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "normalize/abbreviations.h"
#include "normalize/address_words.h"
#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"
#include "normalize/declension.h"
#include "normalize/morphology.h"
#include "normalize/normalize.h"
#include "normalize/number_words.h"
#include "normalize/output_buffer.h"
#include "normalize/units.h"
#include "normalize/words.h"

namespace {

using namespace mowa::normalize;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// The runs of letters in `text`, one after the other.
template <class Visit>
void forEachWord(std::string_view text, Visit&& visit) {
    for (std::size_t at = 0; at < text.size();) {
        if (!isLetter(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && isLetter(static_cast<unsigned char>(text[at]))) ++at;
        visit(text.substr(start, at - start));
    }
}

// Every word the tables can write.
const std::unordered_set<std::string>& tableWords() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> all;
        auto add = [&all](std::string_view entry) {
            forEachWord(entry, [&all](std::string_view w) { all.insert(std::string(w)); });
        };
        // Every form the declension writes, of every number word, ordinal, noun and adjective.
        OutputBuffer out(0);
        auto written = [&](auto&& write) {
            out.clear();
            Words words(out);
            write(words);
            add(out.view());
        };
        for (int c = 0; c < caseCount; ++c) {
            for (int g = 0; g < genderCount; ++g) {
                for (Number n : {Number::singular, Number::plural}) {
                    const Form form{static_cast<Case>(c), static_cast<Gender>(g), n};
                    for (std::uint64_t number : std::initializer_list<std::uint64_t>{
                             0,    1,       2,       3,       4,          5,          6,         7,    8,
                             9,    10,      11,      12,      13,         14,         15,        16,   17,
                             18,   19,      20,      30,      40,         50,         60,        70,   80,
                             90,   100,     200,     300,     400,        500,        600,       700,  800,
                             900,  1000,    2000,    3000,    4000,       5000,       6000,      7000, 8000,
                             9000, 1000000, 2000000, 5000000, 1000000000, 2000000000, 5000000000})
                        written([&](Words& w) {
                            addCardinal(number, form, w);
                            addOrdinal(number, form, w);
                        });
                    for (unsigned number = 2; number <= 10; ++number)
                        written([&](Words& w) { addCollective(number, form.grammaticalCase, w); });
                    for (const Unit& unit : units) {
                        add(unit.noun->operator()(form.grammaticalCase, n));
                        if (!unit.adjective.view().empty())
                            written([&](Words& w) { addAdjective(unit.adjective, unit.adjective, form, w); });
                        add(unit.after);
                    }
                    for (const Abbreviation& a : abbreviations) {
                        add(a.words);
                        if (a.noun) add((*a.noun)(form.grammaticalCase, n));
                        if (a.feminine) add((*a.feminine)(form.grammaticalCase, n));
                        if (a.adjective)
                            written([&](Words& w) {
                                addAdjective(a.adjective->nominative, a.adjective->virilePlural, form, w);
                            });
                    }
                    add(nouns::rok(form.grammaticalCase, n));
                    add(nouns::wiek(form.grammaticalCase, n));
                }
            }
        }
        for (const mowa::Word& month : monthGenitives) add(month);
        for (const mowa::Word& month : monthNominatives) add(month);
        for (const Symbol& s : symbols) add(s.words);
        for (const AddressSign& s : addressSigns) add(s.words);
        for (std::string_view w :
             {minusWord.view(), decimalCommaWord.view(), decimalDotWord.view(), yearWord.view(),
              halfWord.view(), rangeFromWord.view(), rangeToWord.view(), timesWord.view(), wwwWord.view()})
            add(w);
        return all;
    }();
    return words;
}

// The first parts of compound words: "dziesięcio", "dwudziestopięcio".
const std::unordered_set<std::string>& compoundPrefixes() {
    static const std::unordered_set<std::string> prefixes = [] {
        std::unordered_set<std::string> all;
        OutputBuffer out(0);
        for (unsigned number = 1; number <= 1000; ++number) {
            out.clear();
            Words words(out);
            addInCompounds(number, words);
            all.insert(std::string(out.view()));
        }
        return all;
    }();
    return prefixes;
}

// A word the normalisation may write for a text whose words are `textWords`.
bool isWritable(std::string_view word, const std::unordered_set<std::string_view>& textWords) {
    if (textWords.count(word) || tableWords().count(std::string(word))) return true;
    // A ruler's number: "Czwarty".
    std::string small(word);
    small[0] = static_cast<char>(lowerCase(static_cast<unsigned char>(small[0])));
    if (tableWords().count(small)) return true;
    // A compound: a number's first part, and the rest from the text or nothing.
    for (std::size_t split = 1; split <= word.size(); ++split)
        if (compoundPrefixes().count(std::string(word.substr(0, split))) &&
            (split == word.size() || textWords.count(word.substr(split))))
            return true;
    return false;
}

// Bytes that a token may hold: letters, digits, the one space inside a token, the marks of numbers,
// units, symbols and addresses (a web address holds most printable ASCII). Every other byte is kept
// where it is, whatever the text: controls, quotes, brackets, bytes above 0x7F that are no letters.
bool mayBeInAToken(unsigned char c) {
    const bool addressByte =
        c > 0x20 && c < 0x7F &&
        std::string_view("<>\"()[]{}\\`|").find(static_cast<char>(c)) == std::string_view::npos;
    return isLetter(c) || isDigit(c) || isSpace(c) || addressByte || c == '\'' || c == 0xB0 /* ° */ ||
           c == 0x80 /* € */ || c == 0xA7 /* § */ || c == 0xD7 /* × */ || c == 0x96 /* – */;
}

// The dictionary the build took out of Debian's package (or $MOWA_DICTIONARY).
const mowa::Morphology& dictionary() {
    static const mowa::Morphology morphology = [] {
        std::string error;
        std::optional<mowa::Morphology> opened = mowa::Morphology::open(mowa::dictionaryPath(), error);
        if (!opened) fail("no dictionary", error);
        return std::move(*opened);
    }();
    return morphology;
}

std::string keptBytes(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (!mayBeInAToken(static_cast<unsigned char>(c))) kept.push_back(c);
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const mowa::ByteBuffer result = mowa::normalizeText(text, &dictionary());
    const std::string_view out = result.view();

    for (char c : out)
        if (isDigit(static_cast<unsigned char>(c))) fail("a digit is left", out);
    if (keptBytes(out) != keptBytes(text)) fail("a byte no token holds was lost, moved or added", out);

    std::unordered_set<std::string_view> textWords;
    forEachWord(text, [&](std::string_view w) { textWords.insert(w); });
    forEachWord(out, [&](std::string_view w) {
        if (!isWritable(w, textWords)) fail("a word that is neither the text's nor a table's", w);
    });

    // The same text with nothing to read in it: digits, symbols, '@', '/' and '$' become '_', dots
    // commas, colons semicolons, the last letters of the abbreviations without a dot q, and the capitals
    // of Roman numerals small letters.
    std::string inert(text);
    for (char& c : inert) {
        const auto b = static_cast<unsigned char>(c);
        if (isDigit(b) || isSymbol(b) || c == '@' || c == '/' || c == '$') c = '_';
        if (c == '.') c = ',';
        if (c == ':') c = ';';
        if (std::string_view("gGrRdDpP").find(c) != std::string_view::npos) c = 'q';
        if (std::string_view("IVXLCDM").find(c) != std::string_view::npos) c = static_cast<char>(c + 0x20);
    }
    if (mowa::normalizeText(inert, &dictionary()).view() != inert)
        fail("a text with nothing to read was changed", inert);
    return 0;
}
