#pragma once
// Text to phoneme lines, one sentence at a time: what mowa's conversion run and its speech server module
// share. A SpeechText walks one code page 1250 text, cuts it into sentences as mowa does (at '.', '!' and
// '?'; in a run of marks only the last one counts) and transcribes each sentence when asked for the next,
// so a caller can speak the first sentence while the rest waits.
//
//     SpeechText speech(text, TextAfterLastMark::spokenAsStatement);
//     SentenceLines sentence;
//     while (speech.next(sentence)) synthesiser.write(sentence.lines);
//
// With the natural prosody each sentence's lines pass through its step (prosody/) on their way out; the
// plain prosody gives them as the transcription writes them.
//
// It holds no state outside the object; several can work side by side, each on its own thread.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "prosody/natural_prosody.h"
#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

// What becomes of the text after the last sentence mark, and of a text without any.
enum class TextAfterLastMark {
    dropped,            // not spoken, as mowa does
    spokenAsStatement,  // spoken as a sentence ending in '.', unless it is only white space
};

// Where a sentence lies in its text.
struct SentenceSpan {
    std::size_t begin = 0;  // where its bytes start
    std::size_t end = 0;    // just past its mark (or past the text, for text after the last mark)
};

// One transcribed sentence.
struct SentenceLines : SentenceSpan {
    std::string lines;  // its phoneme and pause lines, each ended by a line end, ending with a pause line
    std::string plainLines;  // with the natural prosody: the lines it was made from; empty otherwise
};

// The next '.', '!' and '?' of a text, each found with memchr and kept until the text before it is done:
// the text is looked through once for each of the three marks, at memchr's speed.
class MarkFinder {
public:
    explicit MarkFinder(std::string_view text) : text_(text) {}
    // The first '.', '!' or '?' at or after `from`, or the text's size. `from` never goes back.
    std::size_t next(std::size_t from);

private:
    std::string_view text_;
    std::array<std::size_t, 3> at_{};  // the next of each mark, or the text's size when there is none
    std::array<bool, 3> found_{};      // whether at_ has been looked for yet
};

class SpeechText {
public:
    // `text` is read, never changed, and must outlive the object. The transcription's own console lines
    // (a rule that prints, a sentence without a type) go to `console`; none by default.
    SpeechText(std::string_view text, TextAfterLastMark after, Console* console = nullptr,
               Prosody prosody = Prosody::plain);
    ~SpeechText();
    SpeechText(const SpeechText&) = delete;
    SpeechText& operator=(const SpeechText&) = delete;

    // Transcribes the next sentence into `sink` and gives where it lies; none when no sentence is left.
    std::optional<SentenceSpan> next(PhoTextSink& sink);
    // The same into `sentence`, its lines replaced. False when no sentence is left.
    bool next(SentenceLines& sentence);

    // How far into `sentence.lines` the speech of the sentence's text before `offset` goes (begin <= offset
    // <= end), in bytes. Each pause mark the sentence keeps (space, ',', '.', '!', '?', '-', ';', ':')
    // writes one pause line, so at a word's edge this is exact: right before a pause mark it is the start
    // of that mark's pause line, right after one the end of it. Inside a word it is where the word starts
    // (the end of the pause line before it). At the sentence's end it is all its lines. With the natural
    // prosody that place is found in the plain lines and then in the natural ones (naturalOffset), where
    // words inside a phrase have no pause line between them: there it is the start of the next word.
    std::size_t linesBefore(const SentenceLines& sentence, std::size_t offset) const;

private:
    class NaturalStep;

    // Cuts the next sentence into sentence_ and gives where it lies; none when no sentence is left.
    std::optional<SentenceSpan> cutNext();
    // linesBefore in the lines as the transcription wrote them.
    std::size_t plainLinesBefore(const SentenceSpan& sentence, std::string_view lines,
                                 std::size_t offset) const;

    std::string_view text_;
    TextAfterLastMark after_;
    NullConsole silent_;
    Console& console_;
    MarkFinder marks_;
    std::size_t at_ = 0;                    // where the next sentence starts
    std::string sentence_;                  // the sentence as the transcription takes it, reused
    PhoTextBuffer lines_;                   // the lines of next(SentenceLines&), reused
    std::unique_ptr<NaturalStep> natural_;  // with the natural prosody only
};

}  // namespace mowa
