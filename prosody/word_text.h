#pragma once
// Words and endings as the prosody tables write them: spelt in UTF-8 in the source, held as the code page
// 1250 bytes of the sentence, converted while compiling. Only ASCII and the small Polish letters are
// accepted; anything else in a table stops the build.

#include <cstddef>
#include <string_view>

namespace mowa {

namespace word_text_detail {

// The code page 1250 byte of one small Polish letter written as two UTF-8 bytes, or 0.
constexpr unsigned char polishByte(unsigned codePoint) {
    switch (codePoint) {
        case 0x0105:
            return 0xB9;  // ą
        case 0x0107:
            return 0xE6;  // ć
        case 0x0119:
            return 0xEA;  // ę
        case 0x0142:
            return 0xB3;  // ł
        case 0x0144:
            return 0xF1;  // ń
        case 0x00F3:
            return 0xF3;  // ó
        case 0x015B:
            return 0x9C;  // ś
        case 0x017A:
            return 0x9F;  // ź
        case 0x017C:
            return 0xBF;  // ż
    }
    return 0;
}

}  // namespace word_text_detail

// Up to 15 bytes of code page 1250 text held in the object: WordText("się").
class WordText {
public:
    constexpr WordText() = default;
    template <std::size_t N>
    consteval WordText(const char (&utf8)[N]) {  // NOLINT: implicit, so a table reads as its words
        for (std::size_t i = 0; i + 1 < N;) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                if (lead >= 'A' && lead <= 'Z') throw "table words are written in small letters";
                push(lead);
                ++i;
                continue;
            }
            if (i + 2 >= N) throw "a letter is cut short";
            const unsigned codePoint =
                ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            const unsigned char byte = word_text_detail::polishByte(codePoint);
            if (byte == 0) throw "neither ASCII nor a small Polish letter";
            push(byte);
            i += 2;
        }
    }

    constexpr std::string_view view() const { return {bytes_, size_}; }
    constexpr std::size_t size() const { return size_; }

private:
    consteval void push(unsigned char byte) {
        if (size_ == sizeof(bytes_)) throw "a table word holds at most 15 bytes";
        bytes_[size_++] = static_cast<char>(byte);
    }

    char bytes_[15]{};
    unsigned char size_ = 0;
};

static_assert(WordText("się").view() == "si\xEA");

}  // namespace mowa
