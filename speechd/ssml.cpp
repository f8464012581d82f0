/*
 * Turns an SSML message into the text to be spoken by scanning it once. Plain bytes are copied and
 * character references become UTF-8 through readReference. Markup is skipped up to its own end. A
 * mark tag records the text's length so far as its offset, with its name read by attribute(),
 * which also reads references through withReferencesRead. Elements picked by partsWords leave a
 * single space.
 */
#include "speechd/ssml.h"

#include <charconv>
#include <cstdint>

namespace mowa::speechd {

namespace {

// A reference's name and the UTF-8 bytes it stands for.
struct NamedReference {
    std::string_view name;
    std::string_view text;
};

// Matched exactly, so case counts: "AMP" is not known.
constexpr NamedReference namedReferences[] = {
    {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"},
};

// Encodes c as one to four UTF-8 bytes: 0x105 is below 0x800, so it gives 0xC0|4 = 0xC4, then
// 0x80|5 = 0x85.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Reads the character reference at the start of `from` ("&amp;", "&#261;", "&#x105;") onto `out`; gives
// how many bytes it took, or 0 when it is none the module knows.
std::size_t readReference(std::string_view from, std::string& out) {
    const std::size_t semicolon = from.find(';');
    // The semicolon must lie within the first 13 bytes, which bounds names and digits; in
    // "&#x10FFFF;" it sits at 9.
    if (semicolon == std::string_view::npos || semicolon > 12) return 0;
    // The name or number alone, without the '&' and the ';'.
    const std::string_view body = from.substr(1, semicolon - 1);
    if (body.starts_with('#')) {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        // A value too large for 32 bits is an error here, so that reference is not taken.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // Every byte of the body must be a digit: in "&#12a;" parsing stops at 'a', so it stays as
        // text.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
        // No NUL, no surrogate, nothing beyond Unicode.
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
        appendUtf8(out, value);
        return semicolon + 1;
    }
    for (const NamedReference& reference : namedReferences) {
        if (body == reference.name) {
            out.append(reference.text);
            return semicolon + 1;
        }
    }
    return 0;
}

// The text of `raw` with its character references read.
std::string withReferencesRead(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // When nothing is read, the '&' is kept as a plain byte; otherwise the loop jumps past the
        // reference, and the -1 makes up for the ++i.
        const std::size_t taken = raw[i] == '&' ? readReference(raw.substr(i), out) : 0;
        if (taken == 0)
            out.push_back(raw[i]);
        else
            i += taken - 1;
    }
    return out;
}

// A tag name ends at white space, '/', '>' or '='.
bool isNameChar(char c) {
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '/' && c != '>' && c != '=';
}

// The tag's name: "mark" for "<mark name='a'/>", "p" for "</p>".
std::string_view tagName(std::string_view tag) {
    std::size_t from = 1;
    // tag[0] is '<'; a '/' after it marks an end tag and is skipped.
    if (from < tag.size() && tag[from] == '/') ++from;
    std::size_t to = from;
    while (to < tag.size() && isNameChar(tag[to])) ++to;
    return tag.substr(from, to - from);
}

// The value of the attribute `name` in the tag, in single or double quotes; none when it has none.
bool attribute(std::string_view tag, std::string_view name, std::string& value) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const char before = tag[at - 1];
        // The match must follow white space, so "name" inside "nickname" is passed over.
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t close = tag.find(tag[i], i + 1);
        // A quote that never closes ends the search with no value.
        if (close == std::string_view::npos) return false;
        value = withReferencesRead(tag.substr(i + 1, close - i - 1));
        return true;
    }
    return false;
}

// Elements that part what stands on either side of them.
bool partsWords(std::string_view name) {
    return name == "p" || name == "s" || name == "break" || name == "paragraph" || name == "sentence";
}

}  // namespace

SpokenText readSsml(std::string_view ssml) {
    SpokenText spoken;
    std::string& text = spoken.text;
    text.reserve(ssml.size());
    std::size_t i = 0;
    while (i < ssml.size()) {
        const char c = ssml[i];
        if (c == '&') {
            const std::size_t taken = readReference(ssml.substr(i), text);
            if (taken == 0) text.push_back(c);
            i += taken == 0 ? 1 : taken;
            continue;
        }
        if (c != '<') {
            text.push_back(c);
            ++i;
            continue;
        }
        // Markup: a comment, a CDATA section, or a tag, each up to its own end.
        std::string_view rest = ssml.substr(i);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            // The search starts at 4 so that "<!-->" does not close on its own dashes.
            end = rest.find("-->", 4);
            end = end == std::string_view::npos ? end : end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            end = rest.find("]]>", 9);
            // A CDATA section's contents are copied as they stand, with no references read.
            if (end != std::string_view::npos) text.append(rest.substr(9, end - 9));
            end = end == std::string_view::npos ? end : end + 3;
        } else {
            end = rest.find('>');
            end = end == std::string_view::npos ? end : end + 1;
        }
        // Markup that never ends drops everything from its '<' on.
        if (end == std::string_view::npos) break;
        const std::string_view tag = rest.substr(0, end);
        const std::string_view name = tagName(tag);
        // Only a start or self-closing mark counts; "</mark>" is taken out without leaving a mark.
        if (name == "mark" && tag[1] != '/') {
            Mark mark;
            // The offset is the text's byte length so far, so offsets follow the message order. A
            // mark without a name attribute is dropped.
            mark.offset = text.size();
            if (attribute(tag, "name", mark.name)) {
                for (char& n : mark.name)
                    if (static_cast<unsigned char>(n) < 0x20 || n == 0x7F) n = ' ';
                spoken.marks.push_back(std::move(mark));
            }
        } else if (partsWords(name)) {
            // Each such tag adds its own space, so "</p><p>" gives two.
            text.push_back(' ');
        }
        i += end;
    }
    return spoken;
}

}  // namespace mowa::speechd
