#pragma once
// Words written in the source as they are spelt, in UTF-8, and stored as code page 1250 bytes, converted
// while compiling. A character the code page has no byte for stops the build.

#include <cstddef>
#include <string_view>

namespace mowa {
namespace cp1250 {

// The character of each byte from 0x80 to 0xFF, eight to a row; 0 where the code page has none.
inline constexpr char16_t upperHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80: € ‚ „ … † ‡
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88: ‰ Š ‹ Ś Ť Ž Ź
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90: ‘ ’ “ ” • – —
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98: ™ š › ś ť ž ź
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0: no-break space ˇ ˘ Ł ¤ Ą ¦ §
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8: ¨ © Ş « ¬ soft hyphen ® Ż
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0: ° ± ˛ ł ´ µ ¶ ·
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8: ¸ ą ş » Ľ ˝ ľ ż
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0: Ŕ Á Â Ă Ä Ĺ Ć Ç
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8: Č É Ę Ë Ě Í Î Ď
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0: Đ Ń Ň Ó Ô Ő Ö ×
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8: Ř Ů Ú Ű Ü Ý Ţ ß
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0: ŕ á â ă ä ĺ ć ç
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8: č é ę ë ě í î ď
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0: đ ń ň ó ô ő ö ÷
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8: ř ů ú ű ü ý ţ ˙
};

// The source is read as UTF-8 (the compilers' default); a source read otherwise would give other bytes.
static_assert(sizeof("ą") == 3 && static_cast<unsigned char>("ą"[0]) == 0xC4, "sources must be UTF-8");

consteval char byteOf(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    for (std::size_t i = 0; i < 128; ++i)
        if (upperHalf[i] == character) return static_cast<char>(0x80 + i);
    throw "a character that code page 1250 has no byte for";
}

}  // namespace cp1250

// Up to `Capacity` bytes of code page 1250 text, held in the object itself, made while compiling from the
// UTF-8 string literal the source spells it with: a table of them reads as the words it holds.
template <std::size_t Capacity>
class Cp1250String {
    static_assert(Capacity < 256);

public:
    constexpr Cp1250String() = default;
    template <std::size_t N>
    consteval Cp1250String(const char (&utf8)[N]) {
        for (std::size_t i = 0; i + 1 < N;) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            // Every character of the code page takes one to three bytes in UTF-8.
            const std::size_t length = lead < 0x80             ? 1
                                       : (lead & 0xE0) == 0xC0 ? 2
                                       : (lead & 0xF0) == 0xE0 ? 3
                                                               : 0;
            if (length == 0 || i + length >= N) throw "not UTF-8";
            char32_t character = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80) throw "not UTF-8";
                character = (character << 6) | (next & 0x3F);
            }
            if (size_ == Capacity) throw "longer than the string's capacity";
            bytes_[size_++] = cp1250::byteOf(character);
            i += length;
        }
    }

    constexpr std::string_view view() const { return {bytes_, size_}; }
    constexpr operator std::string_view() const { return view(); }

private:
    char bytes_[Capacity]{};
    unsigned char size_ = 0;
};

// A word or a few words of a table.
using Word = Cp1250String<32>;

static_assert(Word("zażółć").view() == "za\xBF\xF3\xB3\xE6");
static_assert(Word("€°§\u00A0").view() == "\x80\xB0\xA7\xA0");

}  // namespace mowa
