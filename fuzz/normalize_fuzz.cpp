// Fuzzes the text normalisation: any bytes as a code page 1250 text. Checks what must hold for every
// text: no digit is left; every byte no token can hold is kept, in order;
// every word of the output is a word of the input or a word of the normalisation's tables; and a text
// with no digit, symbol, dot or word ending an abbreviation comes back byte for byte.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "normalize/abbreviations.h"
#include "normalize/address_words.h"
#include "normalize/declension.h"
#include "normalize/output_buffer.h"
#include "normalize/words.h"
#include "normalize/calendar_words.h"
#include "normalize/char_classes.h"
#include "normalize/normalize.h"
#include "normalize/number_words.h"
#include "normalize/units.h"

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
                    for (std::uint64_t number : std::initializer_list<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                 18, 19, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500,
                                                 600, 700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000,
                                                 8000, 9000, 1000000, 2000000, 5000000, 1000000000,
                                                 2000000000, 5000000000})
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
        for (unsigned number = 1; number <= 1000; ++number) written([&](Words& w) { addInCompounds(number, w); });
        for (const mowa::Word& month : monthGenitives) add(month);
        for (const Symbol& s : symbols) add(s.words);
        for (const AddressSign& s : addressSigns) add(s.words);
        for (std::string_view w : {minusWord.view(), decimalCommaWord.view(), decimalDotWord.view(),
                                   yearWord.view(), halfWord.view(), rangeFromWord.view(), rangeToWord.view(),
                                   timesWord.view(), wwwWord.view()})
            add(w);
        return all;
    }();
    return words;
}

// Bytes that a token may hold: letters, digits, the one space inside a token, the marks of numbers,
// units and symbols. Every other byte is kept where it is, whatever the text.
bool mayBeInAToken(unsigned char c) {
    return isLetter(c) || isDigit(c) || isSpace(c) ||
           std::string_view(",.:-%/$&+=").find(static_cast<char>(c)) != std::string_view::npos ||
           c == 0xB0 /* ° */ || c == 0x80 /* € */ || c == 0xA7 /* § */;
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
    const mowa::ByteBuffer result = mowa::normalizeText(text);
    const std::string_view out = result.view();

    for (char c : out)
        if (isDigit(static_cast<unsigned char>(c))) fail("a digit is left", out);
    if (keptBytes(out) != keptBytes(text)) fail("a byte no token holds was lost, moved or added", out);

    std::unordered_set<std::string_view> textWords;
    forEachWord(text, [&](std::string_view w) { textWords.insert(w); });
    forEachWord(out, [&](std::string_view w) {
        if (!textWords.count(w) && !tableWords().count(std::string(w)))
            fail("a word that is neither the text's nor a table's", w);
    });

    // The same text with nothing to read in it: digits and symbols become '_', dots commas, and g and r
    // (the last letters of the abbreviations without a dot) q.
    std::string inert(text);
    for (char& c : inert) {
        const auto b = static_cast<unsigned char>(c);
        if (isDigit(b) || isSymbol(b)) c = '_';
        if (c == '.') c = ',';
        if (c == 'g' || c == 'G' || c == 'r' || c == 'R') c = 'q';
    }
    if (mowa::normalizeText(inert).view() != inert) fail("a text with nothing to read was changed", inert);
    return 0;
}
