#include "text/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace mowa {

namespace {

// Every character of code pages 852 and 1250 lies below this code point.
constexpr char32_t tableEnd = 0x2600;

// From a byte of one code page to its code point, U+FFFD where the code page has none. The table is
// asked of the system's iconv, which knows both code pages, once per code page and program run.
class CodePointTable {
public:
    explicit CodePointTable(const char* iconvName) {
        for (int b = 0; b < 0x100; ++b) codePointOf_[static_cast<std::size_t>(b)] = b < 0x80 ? b : 0xFFFD;
        iconv_t cd = ::iconv_open("UTF-32LE", iconvName);
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (int b = 0x80; b < 0x100; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1, outLeft = sizeof out;
            if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;
            codePointOf_[static_cast<std::size_t>(b)] =
                out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
        }
        ::iconv_close(cd);
        usable_ = true;
    }

    bool usable() const { return usable_; }
    char32_t codePointOf(unsigned char b) const { return codePointOf_[b]; }

private:
    std::array<char32_t, 0x100> codePointOf_{};
    bool usable_ = false;
};

const CodePointTable& pointsFor(CodePage codePage) {
    static const CodePointTable cp852("IBM852");
    static const CodePointTable cp1250("CP1250");
    return codePage == CodePage::cp852 ? cp852 : cp1250;
}

// From a code point to its byte in one code page, 0 for none: the code point table turned round.
class CodePageTable {
public:
    explicit CodePageTable(const CodePointTable& points) : usable_(points.usable()) {
        for (int b = 0; b < 0x80; ++b) byteOf_[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0x100; ++b) {
            const char32_t codePoint = points.codePointOf(static_cast<unsigned char>(b));
            if (codePoint >= 0x80 && codePoint < tableEnd) byteOf_[codePoint] = static_cast<unsigned char>(b);
        }
    }

    bool usable() const { return usable_; }
    // The byte for a code point, or 0 when the code page has none (NUL itself is ASCII and passes).
    unsigned char byteOf(char32_t codePoint) const { return codePoint < tableEnd ? byteOf_[codePoint] : 0; }

private:
    std::array<unsigned char, tableEnd> byteOf_{};
    bool usable_ = false;
};

const CodePageTable& tableFor(CodePage codePage) {
    static const CodePageTable cp852(pointsFor(CodePage::cp852));
    static const CodePageTable cp1250(pointsFor(CodePage::cp1250));
    return codePage == CodePage::cp852 ? cp852 : cp1250;
}

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at p; gives its length, or 0 when it is not well formed.
std::size_t decodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& codePoint) {
    const unsigned char lead = p[0];
    std::size_t size;
    char32_t min;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < size) return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return size;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    char32_t codePoint;
    while (p != end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t size = decodeUtf8(p, end, codePoint);
        if (size == 0) return false;
        p += size;
    }
    return true;
}

std::optional<std::string> fromUtf8(std::string_view bytes, CodePage codePage) {
    std::string out(bytes);
    std::optional<std::size_t> size = fromUtf8InPlace(out.data(), out.size(), codePage);
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

std::optional<std::size_t> fromUtf8InPlace(char* bytes, std::size_t size, CodePage codePage) {
    const std::string_view text(bytes, size);
    const bool hasHighBytes =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!hasHighBytes || !isValidUtf8(text)) return std::nullopt;
    const CodePageTable& table = tableFor(codePage);
    if (!table.usable()) return std::nullopt;

    // Every character takes one byte at most where its sequence took one or more, so the write position
    // never passes the read position.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    char* out = bytes;
    while (p != end) {
        if (*p < 0x80) {
            *out++ = static_cast<char>(*p++);
            continue;
        }
        char32_t codePoint = 0;
        p += decodeUtf8(p, end, codePoint);
        if (unsigned char b = table.byteOf(codePoint)) *out++ = static_cast<char>(b);
    }
    return static_cast<std::size_t>(out - bytes);
}

std::string toUtf8(std::string_view bytes, CodePage codePage) {
    const CodePointTable& table = pointsFor(codePage);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) appendUtf8(table.codePointOf(static_cast<unsigned char>(c)), out);
    return out;
}

void joinCrLf(std::string& bytes) {
    bytes.resize(joinCrLf(bytes.data(), bytes.size()));
}

std::size_t joinCrLf(char* bytes, std::size_t size) {
    // Jumps from one CR to the next; the bytes between them move down by the CRs dropped so far.
    const char* const end = bytes + size;
    const char* in = bytes;
    char* out = bytes;
    while (const auto* cr =
               static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)))) {
        const bool dropped = cr + 1 < end && cr[1] == '\n';
        const std::size_t kept = static_cast<std::size_t>(cr - in) + (dropped ? 0 : 1);
        if (out != in) std::memmove(out, in, kept);
        out += kept;
        in = cr + 1;
    }
    const std::size_t rest = static_cast<std::size_t>(end - in);
    if (out != in) std::memmove(out, in, rest);
    return static_cast<std::size_t>(out - bytes) + rest;
}

}  // namespace mowa
