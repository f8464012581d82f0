#include "run/speech_text.h"

#include <algorithm>
#include <cstring>

#include "text/char_list.h"

namespace mowa {

namespace {

constexpr bool isSentenceMark(char c) {
    return c == '.' || c == '!' || c == '?';
}

// The marks that write a pause line of their own when the transcription meets them.
constexpr bool isPauseMark(char c) {
    return c == ' ' || c == ',' || c == '.' || c == '!' || c == '?' || c == '-' || c == ';' || c == ':';
}

constexpr bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether the mark at `at` is dropped: in a run of marks only the last one is kept.
bool isDroppedMark(std::string_view text, std::size_t at) {
    return isSentenceMark(text[at]) && at + 1 < text.size() && isSentenceMark(text[at + 1]);
}

// Takes the lines of one sentence into a string.
class StringSink final : public PhoTextSink {
public:
    void append(std::string_view bytes) override { target->append(bytes); }
    std::string* target = nullptr;
};

}  // namespace

SpeechText::SpeechText(std::string_view text, TextAfterLastMark after, Console* console)
    : text_(text), after_(after), console_(console != nullptr ? *console : silent_) {}

bool SpeechText::next(SentenceLines& sentence) {
    if (at_ >= text_.size()) return false;

    // The sentence's bytes as the conversion run collects them: everything up to the next kept mark,
    // without the marks dropped before it, every backslash twice.
    sentence_.clear();
    std::size_t from = at_;
    std::size_t kept = text_.size();
    while (from < text_.size()) {
        const std::size_t mark = text_.find_first_of(".!?", from);
        if (mark == std::string_view::npos) break;
        writeDoubled(text_.substr(from, mark - from),
                     [this](std::string_view piece) { sentence_.append(piece); });
        from = mark + 1;
        if (!isDroppedMark(text_, mark)) {
            kept = mark;
            break;
        }
    }
    if (kept == text_.size()) {
        // No mark is left: what remains is the text after the last mark.
        const std::string_view rest = text_.substr(at_);
        at_ = text_.size();
        if (after_ == TextAfterLastMark::dropped || std::all_of(rest.begin(), rest.end(), isWhiteSpace))
            return false;
        sentence_.clear();
        writeDoubled(rest, [this](std::string_view piece) { sentence_.append(piece); });
        sentence_.push_back('.');
        sentence.begin = text_.size() - rest.size();
        sentence.end = text_.size();
    } else {
        sentence_.push_back(text_[kept]);
        sentence.begin = at_;
        sentence.end = kept + 1;
        at_ = kept + 1;
    }

    sentence.lines.clear();
    StringSink sink;
    sink.target = &sentence.lines;
    transcript_.sink = &sink;
    transcript_.sentenceBuffer.empty();
    transcribeSentence(sentence_, transcript_, console_);
    transcript_.sink = nullptr;
    return true;
}

std::size_t SpeechText::linesBefore(const SentenceLines& sentence, std::size_t offset) const {
    if (offset <= sentence.begin) return 0;
    if (offset >= sentence.end) return sentence.lines.size();
    const auto kept = [this](std::size_t i) { return isPauseMark(text_[i]) && !isDroppedMark(text_, i); };
    std::size_t pauses = 0;
    for (std::size_t i = sentence.begin; i < offset; ++i) pauses += kept(i);

    // The start of the pause line of the pause mark `pauses` (from 0), or the lines' end.
    const std::string_view lines = sentence.lines;
    const auto pauseLine = [lines](std::size_t pauses) {
        // No phoneme symbol starts with '_', so "_ " is always a pause line's start.
        std::size_t at = lines.find("_ ");
        for (; pauses > 0 && at != std::string_view::npos; --pauses) at = lines.find("_ ", at + 1);
        return at == std::string_view::npos ? lines.size() : at;
    };
    // Right before a pause mark the word before it is whole: up to that mark's pause line. Elsewhere the
    // speech goes up to the pause line of the last pause mark passed, past it.
    if (kept(offset)) return pauseLine(pauses);
    if (pauses == 0) return 0;
    const std::size_t last = pauseLine(pauses - 1);
    const std::size_t lineEnd = lines.find('\n', last);
    return lineEnd == std::string_view::npos ? lines.size() : lineEnd + 1;
}

}  // namespace mowa
