#pragma once
// What a message becomes before the synthesiser gets it, and the phoneme text it gets.
//
// A message (SSML text, one character, one key) becomes a list of pieces: Polish text for the
// transcription (code page 1250, normalised, with the places of its index marks), phoneme lines the
// module makes itself (names said as phonemes, pauses, pitch changes), and marks between them. A
// PhoStream then hands out the phoneme text piece by piece, a text sentence by sentence, each mark with
// the time in the speech where it lies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/speech_text.h"
#include "speechd/settings.h"
#include "speechd/ssml.h"

namespace mowa {
class Morphology;  // normalize/morphology.h
}

namespace mowa::speechd {

struct Piece {
    enum class Kind : std::uint8_t { words, lines, mark };
    Kind kind = Kind::words;
    std::string bytes;        // words: code page 1250 text; lines: phoneme lines; mark: the mark's name
    std::vector<Mark> marks;  // words: the marks inside the text, by offset into `bytes`
};

// The pieces of a message's SSML text. Spelling spells it; otherwise its numbers, dates and
// abbreviations are read as words when `normalize` is set, in the case and gender the words around them
// take in `dictionary` (without one, in the form they are written in), and its punctuation as the
// settings ask.
std::vector<Piece> piecesOfText(std::string_view ssml, const VoiceSettings& settings, bool normalize,
                                const Morphology* dictionary = nullptr);
// The pieces of a single character (UTF-8; "space" is the space), said by its name.
std::vector<Piece> piecesOfCharacter(std::string_view character, const VoiceSettings& settings);
// The pieces of a key name ("a", "enter", "control_alt_delete", "shift_kp-enter").
std::vector<Piece> piecesOfKey(std::string_view key, const VoiceSettings& settings);

// UTF-8 text in code page 1250, characters it has no byte for left out; text that is not UTF-8 is taken
// to be code page 1250 already.
std::string toCodePage1250(std::string_view text);

// The sum of the durations (ms) of the phoneme and pause lines; command lines (";; F=1.2") take none.
double durationOf(std::string_view lines);

struct TimedMark {
    std::string name;
    double ms = 0;  // where it lies in the speech: the durations of the lines before it
};

class PhoStream {
public:
    // The text of the words pieces is spoken with `prosody`.
    PhoStream(std::vector<Piece> pieces, Prosody prosody) : pieces_(std::move(pieces)), prosody_(prosody) {}
    PhoStream(const PhoStream&) = delete;
    PhoStream& operator=(const PhoStream&) = delete;

    // Appends the next stretch of phoneme text (a sentence, a name; sometimes none) to `pho` and every
    // mark it passes to `marks`, in order. False when all has been handed out.
    bool next(std::string& pho, std::vector<TimedMark>& marks);

private:
    std::vector<Piece> pieces_;
    Prosody prosody_;
    std::size_t piece_ = 0;
    std::optional<SpeechText> text_;  // over the words piece under way
    std::size_t nextMark_ = 0;        // the words piece's next mark
    SentenceLines sentence_;
    double ms_ = 0;  // the speech's length so far
};

}  // namespace mowa::speechd
