#include "normalize/tagger.h"

#include <array>

#include "normalize/char_classes.h"
#include "normalize/scan.h"

namespace mowa::normalize {

namespace {

// What the scan stops at; it passes over everything else, most of a text, one table lookup a byte.
enum class Stop : unsigned char {
    none,
    digit,            // every run of digits is read
    symbol,           // & + = § may stand alone
    abbreviationEnd,  // a dot, or the last letter of an abbreviation without one
    at,               // the '@' of an e-mail address
    colon,            // the ':' of "http://"
    roman,            // a capital that may start a Roman numeral
    slash,            // a path's
};

constexpr std::array<Stop, 256> stops = [] {
    std::array<Stop, 256> stop{};
    for (int b = '0'; b <= '9'; ++b) stop[b] = Stop::digit;
    for (int b = 0; b < 256; ++b)
        if (isSymbol(static_cast<unsigned char>(b))) stop[b] = Stop::symbol;
    for (const Abbreviation& a : abbreviations)
        stop[static_cast<unsigned char>(a.written.view().back())] = Stop::abbreviationEnd;
    stop['@'] = Stop::at;
    stop[':'] = Stop::colon;
    stop['/'] = Stop::slash;
    for (unsigned char c : std::string_view("IVXLCDM")) stop[c] = Stop::roman;
    return stop;
}();
static_assert(stops['.'] == Stop::abbreviationEnd && stops['r'] == Stop::abbreviationEnd &&
              stops['a'] == Stop::none && stops['X'] == Stop::roman);

// The token the scan finds where it stopped, if any.
std::optional<Token> tagAt(Scan& s, std::size_t at, Stop stop) {
    const Text& t = s.t;
    switch (stop) {
        case Stop::digit:
            return tagDigits(s, at);
        case Stop::symbol:
            return tagSymbol(s, at);
        case Stop::abbreviationEnd:
            if (t[at] == '.') {
                if (auto name = tagDottedName(s, at)) return name;
            }
            return tagAbbreviationEndingAt(s, at);
        case Stop::at:
            return tagEmail(s, at);
        case Stop::colon:
            return tagSchemeAddress(s, at);
        case Stop::roman:
            return tagRoman(s, at);
        case Stop::slash:
            return tagPath(s, at);
        case Stop::none:
            break;
    }
    return std::nullopt;
}

// A dot after no letter, an r or g inside a word, and a capital inside a word stop nothing: they are
// passed over at once.
inline bool mayStopAt(const unsigned char* bytes, std::size_t size, std::size_t at, Stop stop) {
    switch (stop) {
        case Stop::abbreviationEnd:
            // A dot after a word or a number, or before one (".lzma").
            if (bytes[at] == '.')
                return (at > 0 && (isLetter(bytes[at - 1]) || isDigit(bytes[at - 1]))) ||
                       (at + 1 < size && isLetter(bytes[at + 1]) && bytes[at + 1] < 0x80);
            return at + 1 == size || !isLetter(bytes[at + 1]);
        case Stop::roman:
            return at == 0 || !isLetter(bytes[at - 1]);
        case Stop::none:
            return false;
        default:
            return true;
    }
}

// The context of a token that counts something, for the number joined to it.
const Context* contextOfNumber(const TokenValue& value) {
    if (const auto* cardinal = std::get_if<CardinalToken>(&value)) return &cardinal->context;
    if (const auto* measure = std::get_if<MeasureToken>(&value)) return &measure->context;
    if (const auto* range = std::get_if<RangeToken>(&value)) return &range->context;
    return nullptr;
}

}  // namespace

std::optional<Token> Tagger::next() {
    if (pending_) {
        std::optional<Token> token = std::move(pending_);
        pending_.reset();
        at_ = lastEnd_ = token->end;
        return token;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t size = text_.size();
    const Text text(text_);
    while (at_ < size) {
        const Stop stop = stops[bytes[at_]];
        if (!mayStopAt(bytes, size, at_, stop)) {
            ++at_;
            continue;
        }
        Scan scan{text, lexicon_, lastEnd_, numberEnd_, numberGovernment_};
        if (std::optional<Token> token = tagAt(scan, at_, stop)) {
            if (token->begin < lastEnd_) token->begin = lastEnd_;
            at_ = lastEnd_ = token->end;
            const bool number = std::holds_alternative<CardinalToken>(token->value) ||
                                std::holds_alternative<MeasureToken>(token->value) ||
                                std::holds_alternative<DecimalToken>(token->value);
            if (number && !token->endsSentence) {
                const bool hexadecimal = token->end - token->begin == 1 && bytes[token->begin] == '0';
                pending_ = timesAfter(text, token->end, hexadecimal);
            }
            if (const Context* context = contextOfNumber(token->value)) {
                numberEnd_ = token->end;
                numberGovernment_ = context->governed;
            }
            return token;
        }
        ++at_;
    }
    return std::nullopt;
}

}  // namespace mowa::normalize
