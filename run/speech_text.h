#pragma once
// Text to phoneme lines, one sentence at a time: what mowa and its speech server module share of the
// conversion. A SpeechText walks one code page 1250 text, cuts it into sentences as mowa does (at '.',
// '!' and '?'; in a run of marks only the last one counts) and hands out each sentence's phoneme and pause
// lines as soon as it is transcribed, so a caller can speak the first sentence while the rest waits.
//
//     SpeechText speech(text, TextAfterLastMark::spokenAsStatement);
//     SentenceLines sentence;
//     while (speech.next(sentence)) synthesiser.write(sentence.lines);
//
// It holds no state outside the object; several can work side by side, each on its own thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

// What becomes of the text after the last sentence mark, and of a text without any.
enum class TextAfterLastMark {
    dropped,            // not spoken, as mowa does
    spokenAsStatement,  // spoken as a sentence ending in '.', unless it is only white space
};

// One transcribed sentence.
struct SentenceLines {
    std::size_t begin = 0;  // where the sentence's bytes start in the text
    std::size_t end = 0;    // just past its mark (or past the text, for text after the last mark)
    std::string lines;      // its phoneme and pause lines, each ended by a line end, the last "_ 50"
};

class SpeechText {
public:
    // `text` is read, never changed, and must outlive the object. The transcription's own console lines
    // (a rule that prints, a sentence without a type) go to `console`; none by default.
    SpeechText(std::string_view text, TextAfterLastMark after, Console* console = nullptr);
    SpeechText(const SpeechText&) = delete;
    SpeechText& operator=(const SpeechText&) = delete;

    // Transcribes the next sentence into `sentence` (its lines replaced). False when no sentence is left.
    bool next(SentenceLines& sentence);

    // How far into `sentence.lines` the speech of the sentence's text before `offset` goes (begin <= offset
    // <= end), in bytes. Each pause mark the sentence keeps (space, ',', '.', '!', '?', '-', ';', ':')
    // writes one pause line, so at a word's edge this is exact: right before a pause mark it is the start
    // of that mark's pause line, right after one the end of it. Inside a word it is where the word starts
    // (the end of the pause line before it). At the sentence's end it is all its lines.
    std::size_t linesBefore(const SentenceLines& sentence, std::size_t offset) const;

private:
    std::string_view text_;
    TextAfterLastMark after_;
    NullConsole silent_;
    Console& console_;
    std::size_t at_ = 0;  // where the next sentence starts
    Transcript transcript_;
    std::string sentence_;  // the sentence as the transcription takes it, reused
};

}  // namespace mowa
