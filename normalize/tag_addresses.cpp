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
    while (end > from &&
           std::string_view(".,;:!?-").find(static_cast<char>(t[end - 1])) != std::string_view::npos)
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

// Quotes and brackets that may open a path or a name: "(/usr", "„/usr”".
bool isOpening(unsigned char c) {
    return c == '(' || c == '[' || c == '<' || c == '"' || c == '\'' || c == 0x84 /* „ */ ||
           c == 0x93 /* “ */;
}

// A path's bytes: name bytes, dots, slashes, '~' and '+'.
bool isPathByte(unsigned char c) {
    return isNameByte(c) || c == '.' || c == '/' || c == '~' || c == '+';
}

}  // namespace

// An e-mail address around the '@' at `at`.
std::optional<Token> tagEmail(Scan& s, std::size_t at) {
    const Text& t = s.t;
    std::size_t begin = at;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || t[begin - 1] == '.' || t[begin - 1] == '+'))
        --begin;
    while (begin < at && !(isLetter(t[begin]) || isDigit(t[begin]))) ++begin;
    if (begin == at) return std::nullopt;
    std::size_t end = at + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    if (isLetter(t[end]) || isLetter(t.before(begin))) return std::nullopt;  // inside a word
    // A host name with a dot, or a single name of letters ("all@all").
    const std::string_view domain = t.slice(at + 1, end);
    const bool letters = end - (at + 1) >= 2 && t.lettersEnd(at + 1) == end;
    if ((domain.find('.') == std::string_view::npos && !letters) || !isLetter(t[end - 1]))
        return std::nullopt;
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
    if (begin < s.lastEnd || isNameByte(t.before(begin)) || isLetter(t.before(begin)) ||
        t.before(begin) == '.')
        return std::nullopt;
    std::size_t end = begin;
    while (isUrlByte(t[end])) ++end;
    end = trimAddressEnd(t, begin, end);
    // An address ends where a word does: not inside one ("www.okĎ").
    if (end <= begin + 4 || isLetter(t[end])) return std::nullopt;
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
    if (!isNameByte(t[dot + 1])) return std::nullopt;
    if (!isNameByte(t.before(dot))) {
        // A file type or a hidden file's name on its own: ".lzma", ".bashrc".
        const unsigned char before = t.before(dot);
        const std::size_t end = t.lettersEnd(dot + 1);
        if (dot < s.lastEnd || !(dot == 0 || isBlank(before) || isOpening(before)) || end - dot < 3 ||
            isNameByte(t[end]) || t[end] == '/' || t[end] == '@' || isCapital(t[dot + 1]))
            return std::nullopt;
        for (std::size_t at = dot + 1; at < end; ++at)
            if (t[at] >= 0x80) return std::nullopt;
        Token token;
        token.begin = dot;
        token.end = end;
        token.value = AddressToken{t.slice(dot, end)};
        return token;
    }
    std::size_t begin = dot;
    while (begin > s.lastEnd &&
           (isNameByte(t[begin - 1]) || (t[begin - 1] == '.' && isNameByte(t.before(begin - 1)))))
        --begin;
    if (isLetter(t.before(begin)) || t.before(begin) == '@' || t.before(begin) == '/') return std::nullopt;
    const std::string_view first = t.slice(begin, t.lettersEnd(begin));
    if (first == wwwLetters || isWord(first, "www")) return tagWebAddress(s, begin);
    std::size_t end = dot + 1;
    while (isNameByte(t[end]) || (t[end] == '.' && isNameByte(t[end + 1]))) ++end;
    if (isLetter(t[end]) || t[end] == '/' || t[end] == '@') return std::nullopt;
    const std::string_view name = t.slice(begin, end);
    if (!endsInNameEnding(name) || !(isLetter(t[begin]) || isDigit(t[begin]))) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{name};
    return token;
}

// At a slash: a path. One that starts with it ("/etc/shells", "/usr") after white space, a bracket or a
// quote; or a relative one ("Documentation/admin-guide/kernel-parameters.txt") with two slashes or a
// file type at its end, so that "OS/2" or "i/lub" stay as they are.
std::optional<Token> tagPath(Scan& s, std::size_t slash) {
    const Text& t = s.t;
    std::size_t begin = slash;
    while (begin > s.lastEnd && (isNameByte(t[begin - 1]) || t[begin - 1] == '.' || t[begin - 1] == '~'))
        --begin;
    const unsigned char before = t.before(begin);
    if (begin < s.lastEnd || !(begin == 0 || isBlank(before) || isOpening(before))) return std::nullopt;
    const bool absolute = begin == slash;
    if (absolute && !(isNameByte(t[slash + 1]) || t[slash + 1] == '.')) return std::nullopt;
    std::size_t end = slash + 1;
    while (isPathByte(t[end])) ++end;
    end = trimAddressEnd(t, slash + 1, end);
    if (t[end] >= 0x80 && isLetter(t[end])) return std::nullopt;  // a Polish word after a slash
    const std::string_view path = t.slice(begin, end);
    std::size_t slashes = 0;
    for (char c : path) slashes += c == '/';
    bool letter = false;
    for (char c : path) letter = letter || isLetter(static_cast<unsigned char>(c));
    if (!absolute && (!letter || (slashes < 2 && !endsInNameEnding(path)))) return std::nullopt;  // "1/2/3"
    Token token;
    token.begin = begin;
    token.end = end;
    token.value = AddressToken{path};
    return token;
}

}  // namespace mowa::normalize
