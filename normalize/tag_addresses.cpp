#include "normalize/address_words.h"
#include "normalize/scan.h"

// E-mail and web addresses, host and file names and paths: tokens read sign by sign.

namespace mowa::normalize {

namespace {


bool isNameByte(unsigned char c) {
    return (c < 0x80 && (isLetter(c) || isDigit(c))) || c == '_' || c == '-';
}
bool isUrlByte(unsigned char c) {
    return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '\'' && c != '(' && c != ')' &&
           c != '[' && c != ']' && c != '{' && c != '}' && c != '\\' && c != '`' && c != '|';
}

// Drops the marks a sentence puts after an address: "(zob. www.gnu.org)." ends at "org".
std::size_t trimAddressEnd(const Text& t, std::size_t from, std::size_t end) {
    while (end > from && std::string_view(".,;:!?-").find(static_cast<char>(t[end - 1])) != std::string_view::npos)
        --end;
    return end;
}

bool endsInNameEnding(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view last = name.substr(dot + 1);
    for (std::string_view ending : nameEndings)
        if (last == ending) return true;
    return false;
}

}  // namespace

// An e-mail address around the '@' at `at`.
std::optional<Token> tagEmail(Scan& s, std::size_t at) {
    const Text& t = s.t;
    std::size_t begin = at;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || t[begin - 1] == '.' || t[begin - 1] == '+')) --begin;
    while (begin < at && !(isLetter(t[begin]) || isDigit(t[begin]))) ++begin;
    if (begin == at) return std::nullopt;
    std::size_t end = at + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    const std::string_view domain = t.slice(at + 1, end);
    if (domain.find('.') == std::string_view::npos || !isLetter(t[end - 1])) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{t.slice(begin, end)};
    return token;
}

namespace {

// A web address starting at `begin` ("http://...", "www...."): up to the first byte no address holds,
// less the marks a sentence puts after it.
std::optional<Token> tagWebAddress(Scan& s, std::size_t begin) {
    const Text& t = s.t;
    if (begin < s.lastEnd || isNameByte(t.before(begin)) || t.before(begin) == '.') return std::nullopt;
    std::size_t end = begin;
    while (isUrlByte(t[end])) ++end;
    end = trimAddressEnd(t, begin, end);
    if (end <= begin + 4) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{t.slice(begin, end)};
    return token;
}

}  // namespace

// At a ':' of "http://" and the like.
std::optional<Token> tagSchemeAddress(Scan& s, std::size_t colon) {
    const Text& t = s.t;
    for (std::string_view scheme : unsaidSchemes) {
        const std::size_t name = scheme.find(':');
        if (colon < name || !t.holdsAt(colon - name, scheme)) continue;
        return tagWebAddress(s, colon - name);
    }
    return std::nullopt;
}

// At a dot: a host or file name ("www.gnu.org", "raport.pdf", "sejm.gov.pl") whose last part is one of
// nameEndings, and nothing but name bytes and dots in it.
std::optional<Token> tagDottedName(Scan& s, std::size_t dot) {
    const Text& t = s.t;
    if (!isNameByte(t[dot + 1]) || !isNameByte(t.before(dot))) return std::nullopt;
    std::size_t begin = dot;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || (t[begin - 1] == '.' && isNameByte(t.before(begin - 1)))))
        --begin;
    if (isLetter(t.before(begin)) || t.before(begin) == '@' || t.before(begin) == '/') return std::nullopt;
    const std::string_view first = t.slice(begin, t.lettersEnd(begin));
    if (first == wwwLetters || isWord(first, "www")) return tagWebAddress(s, begin);
    std::size_t end = dot + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    if (isLetter(t[end]) || t[end] == '/' || t[end] == '@') return std::nullopt;
    const std::string_view name = t.slice(begin, end);
    if (!endsInNameEnding(name) || !(isLetter(t[begin]) || isDigit(t[begin]))) return std::nullopt;
    // "np.pl" or "m.in" are no names: every part but the last has two letters at least, or a digit.
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{name};
    return token;
}


}  // namespace mowa::normalize
