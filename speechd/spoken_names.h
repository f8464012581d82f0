#pragma once
// What the module says for a letter, a digit, a symbol or a key: the names a Polish listener expects.
//
// A name is Polish words, read by the transcription like any text, or, where the rules would not say it,
// the voice's phonemes: the rules leave the letter f silent, so the names of the letters themselves (and
// the few names with an f) are given as phonemes, every letter told apart.

#include <cstdint>
#include <string_view>

#include "normalize/cp1250.h"
#include "speechd/settings.h"

namespace mowa::speechd {

struct SpokenName {
    enum class Form : std::uint8_t { words, phonemes };
    Form form = Form::words;
    // words: code page 1250 text; phonemes: the voice's symbols, one space between them
    Cp1250String<48> text;
};

template <std::size_t N>
consteval SpokenName words(const char (&utf8)[N]) {
    return {SpokenName::Form::words, Cp1250String<48>(utf8)};
}
template <std::size_t N>
consteval SpokenName phonemes(const char (&symbols)[N]) {
    return {SpokenName::Form::phonemes, Cp1250String<48>(symbols)};
}

// The name of a code page 1250 character: a letter of the Polish alphabet in either case, a digit, a
// symbol; none for other characters. `level` tells from which punctuation mode on a symbol is read out
// inside text (letters and digits: never).
struct CharacterName {
    const SpokenName* name = nullptr;
    Punctuation level = Punctuation::all;
    bool readInText = false;  // a symbol read out inside text from `level` on
};
CharacterName characterName(unsigned char c);

// Whether the code page 1250 byte is a capital letter of the Polish alphabet.
bool isCapitalLetter(unsigned char c);

// The word said before a capital letter.
const SpokenName& capitalWord();

// A key's name ("enter", "kp-enter", "f5", "control"), or none for a name the module does not know. A
// key of one character is named by characterName instead.
const SpokenName* keyName(std::string_view key);
// The name of a modifier key before '_' in a key ("control" of "control_a"), or none.
const SpokenName* modifierName(std::string_view modifier);

}  // namespace mowa::speechd
