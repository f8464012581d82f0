#include <array>

#include "normalize/address_words.h"
#include "normalize/scan.h"

// E-mail and web addresses, host and file names and paths: tokens read sign by sign.

namespace mowa::normalize {

namespace {

// The longest address or path read, and the longest name between two of its signs: past these a run
// of such bytes is no address, and a scan over it stops (so a text of them costs no more than once over).
constexpr std::size_t longestAddress = 2048;
constexpr std::size_t longestName = 64;

// The start of the run of bytes `in` that ends at `at`, looking back no further than `floor` and than
// `longest` bytes; none where the run is longer.
template <class In>
std::optional<std::size_t> runStart(std::size_t at, std::size_t floor, std::size_t longest, In in) {
    std::size_t begin = at;
    while (begin > floor && in(begin - 1)) {
        if (at - --begin > longest) return std::nullopt;
    }
    return begin;
}

// The end of the run of bytes `in` that starts at `at`; none where it is longer than `longest`.
template <class In>
std::optional<std::size_t> runEnd(std::size_t at, std::size_t longest, In in) {
    std::size_t end = at;
    while (in(end)) {
        if (++end - at > longest) return std::nullopt;
    }
    return end;
}

// A 256-entry table of the bytes `rule` holds for: the scan asks for these classes at every byte of a
// name, so it looks them up rather than working the rule out each time.
template <class Rule>
constexpr std::array<bool, 256> byteTable(Rule rule) {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = rule(static_cast<unsigned char>(b));
    return table;
}

constexpr auto nameBytes = byteTable(
    [](unsigned char c) { return (c < 0x80 && (isLetter(c) || isDigit(c))) || c == '_' || c == '-'; });
constexpr auto urlBytes = byteTable([](unsigned char c) {
    return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '\'' && c != '(' && c != ')' &&
           c != '[' && c != ']' && c != '{' && c != '}' && c != '\\' && c != '`' && c != '|';
});
static_assert(nameBytes['a'] && nameBytes['-'] && !nameBytes['.'] && !nameBytes[0xB9] && urlBytes['/'] &&
              !urlBytes['|'] && !urlBytes[' ']);

bool isNameByte(unsigned char c) {
    return nameBytes[c];
}
bool isUrlByte(unsigned char c) {
    return urlBytes[c];
}
// A file's name may hold Polish letters too: "przykład.txt".
bool isFileNameByte(unsigned char c) {
    return isNameByte(c) || (c >= 0x80 && isLetter(c));
}

// Drops the marks a sentence puts after an address: "(zob. www.gnu.org)." ends at "org".
std::size_t trimAddressEnd(const Text& t, std::size_t from, std::size_t end) {
    while (end > from &&
           std::string_view(".,;:!?-").find(static_cast<char>(t[end - 1])) != std::string_view::npos)
        --end;
    return end;
}

// The end of a name of name bytes and dots that starts at `begin` and holds the dot at `dot` (a dot
// after its last part is left out: "init.d." ends a sentence); none where a word goes on after it.
std::optional<std::size_t> dottedNameAround(const Scan& s, std::size_t begin, std::size_t dot) {
    const Text& t = s.t;
    const auto finish = runEnd(dot + 1, longestName, [&](std::size_t i) {
        return isNameByte(t[i]) || (t[i] == '.' && isNameByte(t[i + 1]));
    });
    if (!finish) return std::nullopt;
    const std::size_t end = *finish;
    if (isLetter(t[end]) || t[end] == '/' || t[end] == '@') return std::nullopt;
    if (!(isLetter(t[begin]) || isDigit(t[begin]))) return std::nullopt;
    return end;
}

// The rows of nameEndings by their first byte.
constexpr auto nameEndingRows =
    indexByFirstByte<32>(nameEndings, [](std::string_view ending) { return ending; });

bool endsInNameEnding(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view last = name.substr(dot + 1);
    if (last.empty()) return false;  // no ending is empty
    const auto first = static_cast<unsigned char>(last[0]);
    for (std::size_t k = 0; k < nameEndingRows.count[first]; ++k)
        if (last == nameEndings[nameEndingRows.rows[first][k]]) return true;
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
    const auto local = runStart(at, s.lastEnd, longestName, [&](std::size_t i) {
        return isNameByte(t[i]) || t[i] == '.' || t[i] == '+';
    });
    if (!local) return std::nullopt;
    std::size_t begin = *local;
    while (begin < at && !(isLetter(t[begin]) || isDigit(t[begin]))) ++begin;
    if (begin == at) return std::nullopt;
    const auto host = runEnd(at + 1, longestName, [&](std::size_t i) {
        return isNameByte(t[i]) || (t[i] == '.' && isNameByte(t[i + 1]));
    });
    if (!host) return std::nullopt;
    const std::size_t end = *host;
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
    const auto url = runEnd(begin, longestAddress, [&](std::size_t i) { return isUrlByte(t[i]); });
    if (!url) return std::nullopt;
    const std::size_t end = trimAddressEnd(t, begin, *url);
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
        const unsigned char before = t.before(dot);
        if (dot >= s.lastEnd && (dot == 0 || isBlank(before) || isOpening(before))) {
            // A hidden file's name with a type: ".przykład.txt".
            const auto finish = runEnd(dot + 1, longestName, [&](std::size_t i) {
                return isFileNameByte(t[i]) || (t[i] == '.' && isFileNameByte(t[i + 1]));
            });
            if (finish && t.slice(dot + 1, *finish).find('.') != std::string_view::npos &&
                !isLetter(t[*finish]) && t[*finish] != '/' && t[*finish] != '@' &&
                endsInNameEnding(t.slice(dot, *finish))) {
                Token token;
                token.begin = dot;
                token.end = *finish;
                token.value = AddressToken{t.slice(dot, *finish)};
                return token;
            }
        }
        // A file type or a hidden file's name on its own: ".lzma", ".bashrc", ".bz2".
        std::size_t end = t.lettersEnd(dot + 1);
        while (isDigit(t[end])) ++end;  // ".bz2"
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
    const auto start = runStart(dot, s.lastEnd, longestName, [&](std::size_t i) {
        return isFileNameByte(t[i]) || (t[i] == '.' && isFileNameByte(t.before(i)));
    });
    if (!start) return std::nullopt;
    const std::size_t begin = *start;
    if (isLetter(t.before(begin)) || t.before(begin) == '@' || t.before(begin) == '/') return std::nullopt;
    const std::string_view first = t.slice(begin, t.lettersEnd(begin));
    if (first == wwwLetters || isWord(first, "www")) return tagWebAddress(s, begin);
    const auto name = dottedNameAround(s, begin, dot);
    if (!name || !endsInNameEnding(t.slice(begin, *name))) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = *name;
    token.value = AddressToken{t.slice(begin, *name)};
    return token;
}

// At a dot that no abbreviation ends: a name of a program, a setting or a file whose ending is no known
// type ("hosts.deny", "init.d", "update-rc.d", "i18n.commitEncoding"). It is a name where a digit, '-'
// or '_' is in it or just before it, where a small letter is followed by a capital inside it, where it
// ends in a folder's ".d", or where the dictionary knows none of its words of two letters or more; two words
// of prose with the space after their dot left out ("koniec.potem") stay as they are.
std::optional<Token> tagTechnicalName(Scan& s, std::size_t dot) {
    const Text& t = s.t;
    if (!(isLetter(t[dot + 1]) && t[dot + 1] < 0x80 && !isCapital(t[dot + 1])) || !isNameByte(t.before(dot)))
        return std::nullopt;
    const auto start = runStart(dot, s.lastEnd, longestName, [&](std::size_t i) {
        return isNameByte(t[i]) || (t[i] == '.' && isNameByte(t.before(i)));
    });
    if (!start) return std::nullopt;
    const std::size_t begin = *start;
    if (isLetter(t.before(begin)) || t.before(begin) == '@' || t.before(begin) == '/' ||
        t.before(begin) == '.')
        return std::nullopt;
    const auto end = dottedNameAround(s, begin, dot);
    if (!end) return std::nullopt;
    const std::string_view name = t.slice(begin, *end);
    // A folder's ".d" ("init.d", "cron.d") marks a name too.
    bool marked = isDigit(t.before(begin)) ||
                  (t[*end - 2] == '.' && t[*end - 1] == 'd' && *end - begin >= 4 && !isCapital(t[begin]));
    bool anyWord = false, knownWord = false;
    for (std::size_t at = begin; at < *end;) {
        const unsigned char c = t[at];
        if (c >= 0x80) return std::nullopt;  // a Polish letter: words of prose
        if (isDigit(c) || c == '-' || c == '_') marked = true;
        if (at > begin && isCapital(c) && isLetter(t.before(at)) && !isCapital(t.before(at))) marked = true;
        if (!isLetter(c)) {
            ++at;
            continue;
        }
        const std::size_t wordEnd = t.lettersEnd(at);
        if (wordEnd - at >= 2) {
            anyWord = true;
            knownWord = knownWord || s.lexicon.readingsOf(t.slice(at, wordEnd)).known;
        }
        at = wordEnd;
    }
    if (!marked && !(anyWord && !knownWord && s.lexicon.hasDictionary())) return std::nullopt;
    Token token;
    token.begin = begin;
    token.end = *end;
    token.value = AddressToken{name};
    return token;
}

// At a slash: a path. One that starts with it ("/etc/shells", "/usr") after white space, a bracket or a
// quote; or a relative one ("Documentation/admin-guide/kernel-parameters.txt") with two slashes or a
// file type at its end, so that "OS/2" or "i/lub" stay as they are.
std::optional<Token> tagPath(Scan& s, std::size_t slash) {
    const Text& t = s.t;
    const auto start = runStart(slash, s.lastEnd, longestName, [&](std::size_t i) {
        return isNameByte(t[i]) || t[i] == '.' || t[i] == '~';
    });
    if (!start) return std::nullopt;
    const std::size_t begin = *start;
    const unsigned char before = t.before(begin);
    if (begin < s.lastEnd || !(begin == 0 || isBlank(before) || isOpening(before))) return std::nullopt;
    const bool absolute = begin == slash;
    if (absolute && !(isNameByte(t[slash + 1]) || t[slash + 1] == '.')) return std::nullopt;
    const auto finish = runEnd(slash + 1, longestAddress, [&](std::size_t i) { return isPathByte(t[i]); });
    if (!finish) return std::nullopt;
    const std::size_t end = trimAddressEnd(t, slash + 1, *finish);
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
