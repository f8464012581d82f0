#pragma once
// transcribeSentence: one sentence of code page 1250 text to the phoneme and pause lines of the
// synthesiser, appended to the run's phoneme text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "text/char_list.h"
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

// The growing byte buffer one sentence's lines are written into before they join the phoneme text.
class SentenceBuffer {
public:
    // Gives the buffer a new room of `bytes`, releasing the old one; what it holds is kept.
    void giveRoom(std::size_t bytes);
    void append(std::string_view bytes) {
        if (bytes.size() > capacity_ - fill_) grow(bytes.size());
        std::memcpy(room_.get() + fill_, bytes.data(), bytes.size());
        fill_ += bytes.size();
    }
    // For writing in place: room for `bytes` more after the fill, and where they go. filledTo then sets
    // the fill to the end of what was written.
    char* roomFor(std::size_t bytes) {
        if (bytes > capacity_ - fill_) grow(bytes);
        return room_.get() + fill_;
    }
    void filledTo(const char* end) { fill_ = static_cast<std::size_t>(end - room_.get()); }
    const char* start() const { return room_.get(); }
    void empty() { fill_ = 0; }
    std::size_t fillCount() const { return fill_; }
    std::size_t room() const { return capacity_; }
    std::string_view content() const { return {room_.get(), fill_}; }

private:
    void grow(std::size_t more);  // a room at least twice as large, with `more` bytes free

    std::unique_ptr<char[]> room_;
    std::size_t capacity_ = 0;
    std::size_t fill_ = 0;
};

// Where the lines of a run go on from the sentence buffer when the run does not keep them in phoText:
// the phoneme file being written, or a part of a long text transcribed on a thread of its own.
class PhoTextSink {
public:
    virtual ~PhoTextSink() = default;
    // Takes the next bytes of the phoneme text, in order; they never hold a NUL.
    virtual void append(std::string_view bytes) = 0;
    // The same for whole lines the transcription made, which hold no backslash either (symbols, numbers,
    // spaces and line ends only): a sink that doubles backslashes need not look for them.
    virtual void appendLines(std::string_view lines) { append(lines); }
    // For a sink that keeps the text in a buffer of its own: room there for at least `bytes` next bytes
    // (more where it has it), where the transcription writes its lines in place and hands them over
    // with took(), so that they are copied no more. None when the sink takes bytes through append alone.
    virtual std::span<char> room(std::size_t bytes) {
        (void)bytes;
        return {};
    }
    // Takes the first `bytes` of the last room given, as if appended.
    virtual void took(std::size_t bytes) { (void)bytes; }
};

// The phoneme text of a conversion run and the buffer of the sentence being transcribed: the run-wide
// values the conversion run and the transcription share.
struct Transcript {
    CharList phoText;
    SentenceBuffer sentenceBuffer;
    PhoTextSink* sink = nullptr;  // when set, the lines go on to it and phoText stays empty
};

// Appends a phoneme line: "symbol duration 0 pitch \n".
void emitPhoneme(SentenceBuffer& buffer, std::string_view symbol, int duration, int pitch);
// Appends a pause line: "_ 50\n".
void emitPause(SentenceBuffer& buffer);
// Pushes the bytes onto the phoneme text, up to the first NUL.
void appendToPhoText(CharList& phoText, std::string_view bytes);
// Hands lines the transcription made on to the transcript's sink when it has one, else pushes them onto
// its phoText.
void passOnLines(Transcript& transcript, std::string_view lines);

// Transcribes `sentence` (its size is m; its bytes are lower-cased in place) and appends its lines to
// transcript.phoText, or hands them to transcript.sink. The only console output is a fixed message for a
// sentence without a type, and the line one rule writes.
void transcribeSentence(std::string& sentence, Transcript& transcript, Console& console);

}  // namespace mowa
