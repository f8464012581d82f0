#pragma once
// transcribeSentence: one sentence of code page 1250 text to the phoneme and pause lines of the
// synthesiser, written where the run's phoneme text goes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "text/console.h"

namespace mowa {

enum class SentenceType : std::uint8_t { none = 0, statement = 1, exclamation = 2, question = 3 };

// The state of one sentence, built fresh for every sentence and handed to the intonation step; the rules
// only ever add to phonemesInWord.
struct SentenceState {
    int pitch = 220;                                 // Hz; every phoneme line carries its current value
    int basePitch = 220;                             // the pitch a contour goes back to
    int pitchStep = 1;                               // how far a statement falls per position
    std::int64_t pauseCount = 0;                     // spaces, ',', '.', '?' and '!' in the sentence
    SentenceType sentenceType = SentenceType::none;  // from the sentence's last '.', '!' or '?'
    std::int64_t wordIndex = 0;                      // pause marks passed so far
    std::int64_t phonemesInWord = 0;  // counting rules fired since the word (or a silent character) began
};

// Where the phoneme text goes as the transcription makes it: the phoneme file being written, the lines
// of one piece of a long text, or a caller's memory. Lines are written in place, into room the sink
// gives, and handed over with took(); they never hold a NUL or a backslash.
class PhoTextSink {
public:
    virtual ~PhoTextSink() = default;
    // Room for at least `bytes` next bytes of the phoneme text (more where the sink has it).
    virtual std::span<char> room(std::size_t bytes) = 0;
    // Takes the first `bytes` of the last room given as the next bytes of the phoneme text.
    virtual void took(std::size_t bytes) = 0;
    // Takes bytes of the phoneme text made elsewhere (a piece of a long text, transcribed on its own);
    // they are copied into the sink's room.
    virtual void append(std::string_view bytes);
};

// Phoneme text kept in memory, in a buffer that grows at its end.
class PhoTextBuffer final : public PhoTextSink {
public:
    std::span<char> room(std::size_t bytes) override {
        if (bytes > capacity_ - fill_) grow(bytes);
        return {room_.get() + fill_, capacity_ - fill_};
    }
    void took(std::size_t bytes) override { fill_ += bytes; }

    // Gives the buffer room for `bytes` in all, keeping what it holds.
    void reserve(std::size_t bytes);
    void clear() { fill_ = 0; }
    std::size_t capacity() const { return capacity_; }
    std::string_view content() const { return {room_.get(), fill_}; }

private:
    void grow(std::size_t more);  // a room at least twice as large, with `more` bytes free

    std::unique_ptr<char[]> room_;
    std::size_t capacity_ = 0;
    std::size_t fill_ = 0;
};

// A line of the phoneme text as numbers, for a step that reads the lines rather than prints them (the
// natural prosody): the symbol and the duration a phoneme line starts with, or a pause line. The pitch
// is left out; such a step gives its own.
struct PhoLine {
    std::uint32_t symbol = 0;  // the symbol's bytes (one to three), the first lowest
    std::uint8_t symbolSize = 0;
    bool pause = false;  // a pause line ("_ 50")
    std::uint16_t duration = 0;
};
static_assert(sizeof(PhoLine) == 8);

// Where the lines go as numbers: written in place, into room the sink gives, and handed over with took().
class PhoLineSink {
public:
    virtual ~PhoLineSink() = default;
    // Room for at least `lines` next lines (more where the sink has it).
    virtual std::span<PhoLine> room(std::size_t lines) = 0;
    // Takes the first `lines` of the last room given as the next lines.
    virtual void took(std::size_t lines) = 0;
};

// Transcribes `sentence` (its size is m; its bytes are lower-cased in place) and writes its lines to
// `sink`. The only console output is a fixed message for a sentence without a type, and the line one
// rule writes.
void transcribeSentence(std::string& sentence, PhoTextSink& sink, Console& console);
// The same lines as numbers, in the same order: one PhoLine for each line the text would hold.
void transcribeSentence(std::string& sentence, PhoLineSink& sink, Console& console);

}  // namespace mowa
