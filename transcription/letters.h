#pragma once
// Letters as the rules write them. The sentence is code page 1250 bytes; the rule tables are written
// with the letters themselves ("dź", "spktcśh"), and these helpers turn such a literal into its code
// page 1250 bytes at compile time. Only ASCII and the small Polish letters are accepted: anything else
// in a rule table fails to compile.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace mowa {

namespace letters_detail {

struct Decoded {
    unsigned char byte;
    std::size_t width;  // bytes of the UTF-8 literal it took
};

// constexpr rather than consteval: clang 14 rejects a consteval call on a parameter of the consteval
// constructors below. Every caller is consteval, so it still runs only at compile time.
constexpr Decoded decodeOne(const char* text, std::size_t at, std::size_t size) {
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    if (at + 1 >= size) throw "a rule letter is cut short";
    auto second = static_cast<unsigned char>(text[at + 1]);
    const unsigned codePoint = ((lead & 0x1Fu) << 6) | (second & 0x3Fu);
    // The small Polish letters: their code points and their code page 1250 bytes.
    constexpr std::pair<unsigned, unsigned char> polish[] = {
        {0x0105, 0xB9},  // ą
        {0x0107, 0xE6},  // ć
        {0x0119, 0xEA},  // ę
        {0x0142, 0xB3},  // ł
        {0x0144, 0xF1},  // ń
        {0x00F3, 0xF3},  // ó
        {0x015B, 0x9C},  // ś
        {0x017A, 0x9F},  // ź
        {0x017C, 0xBF},  // ż
    };
    for (const auto& [polishCodePoint, byte] : polish)
        if (codePoint == polishCodePoint) return {byte, 2};
    throw "a rule letter is neither ASCII nor a small Polish letter";
}

}  // namespace letters_detail

// One letter: letter("ź") is 0x9F.
template <std::size_t N>
consteval unsigned char letter(const char (&text)[N]) {
    auto decoded = letters_detail::decodeOne(text, 0, N - 1);
    if (decoded.width != N - 1) throw "letter() takes exactly one letter";
    return decoded.byte;
}

// A pattern of up to four letters for prefixMatch: Pattern("dź") holds 'd', 0x9F.
struct Pattern {
    std::array<unsigned char, 4> bytes{};
    std::uint8_t size = 0;

    constexpr Pattern() = default;
    template <std::size_t N>
    consteval Pattern(const char (&text)[N]) {  // NOLINT: implicit, so tables can write "dź"
        for (std::size_t at = 0; at < N - 1;) {
            auto decoded = letters_detail::decodeOne(text, at, N - 1);
            if (size == bytes.size()) throw "a pattern holds at most four letters";
            bytes[size++] = decoded.byte;
            at += decoded.width;
        }
    }
};

// A set of letters: LetterSet("spktcśh").
class LetterSet {
public:
    constexpr LetterSet() = default;

    template <std::size_t N>
    consteval LetterSet(const char (&text)[N]) {  // NOLINT: implicit, so tables can write "óu"
        for (std::size_t at = 0; at < N - 1;) {
            auto decoded = letters_detail::decodeOne(text, at, N - 1);
            add(decoded.byte);
            at += decoded.width;
        }
    }

    static constexpr LetterSet anyByte() {
        LetterSet set;
        for (auto& word : set.bits_) word = ~std::uint64_t{0};
        return set;
    }

    constexpr void add(unsigned char c) { bits_[c >> 6] |= std::uint64_t{1} << (c & 63); }
    constexpr bool contains(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1u; }
    constexpr bool operator==(const LetterSet&) const = default;
    constexpr bool empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
    // The smallest letter of a set that is not empty.
    constexpr unsigned char first() const {
        std::size_t i = 0;
        while (bits_[i] == 0) ++i;
        return static_cast<unsigned char>(64 * i + static_cast<std::size_t>(std::countr_zero(bits_[i])));
    }
    template <class Visit>
    constexpr void forEach(Visit&& visit) const {
        for (std::size_t i = 0; i < bits_.size(); ++i)
            for (std::uint64_t word = bits_[i]; word != 0; word &= word - 1)
                visit(static_cast<unsigned char>(64 * i + static_cast<std::size_t>(std::countr_zero(word))));
    }
    // The letters in both sets; the letters of this one that are not in the other.
    constexpr LetterSet operator&(const LetterSet& other) const {
        LetterSet both;
        for (std::size_t i = 0; i < bits_.size(); ++i) both.bits_[i] = bits_[i] & other.bits_[i];
        return both;
    }
    constexpr LetterSet operator-(const LetterSet& other) const {
        LetterSet rest;
        for (std::size_t i = 0; i < bits_.size(); ++i) rest.bits_[i] = bits_[i] & ~other.bits_[i];
        return rest;
    }

private:
    std::array<std::uint64_t, 4> bits_{};
};

static_assert(letter("ś") == 0x9C && letter("z") == 'z');
static_assert(LetterSet("żź").contains(0xBF) && !LetterSet("żź").contains('z'));

}  // namespace mowa
