#include "run/speech_text.h"

#include <algorithm>
#include <cstring>

#include "prosody/natural_sentences.h"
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

// Appends `bytes` to the sentence as the run hands a sentence on: every backslash twice.
void appendDoubled(std::string& sentence, std::string_view bytes) {
    // A long sentence gets its room at once rather than by doubling, which would copy it over and over;
    // one byte more for its mark. The backslashes are counted only when the room kept from the sentences
    // before is too small even without them.
    const std::size_t needed = sentence.size() + bytes.size() + 1;
    if (sentence.capacity() < needed)
        sentence.reserve(needed + static_cast<std::size_t>(countBackslashes(bytes)));
    writeDoubled(bytes, [&sentence](std::string_view piece) { sentence.append(piece); });
}

}  // namespace

std::size_t MarkFinder::next(std::size_t from) {
    static constexpr std::array<char, 3> marks = {'.', '!', '?'};
    std::size_t first = text_.size();
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (!found_[k] || at_[k] < from) {
            const void* found = std::memchr(text_.data() + from, marks[k], text_.size() - from);
            at_[k] = found != nullptr
                         ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                         : text_.size();
            found_[k] = true;
        }
        first = std::min(first, at_[k]);
    }
    return first;
}

// The natural prosody's step, with the sink given for each sentence. NaturalSentences writes to one sink
// for its whole life; it writes to this one, which passes everything on to the sink of the sentence under
// way. A whole sentence's lines go through a step of their own, for next(SentenceLines&).
class SpeechText::NaturalStep final : public PhoTextSink {
public:
    NaturalStep() : sentences_(*this) {}

    void transcribe(std::string& sentence, PhoTextSink& sink, Console& console) {
        to_ = &sink;
        sentences_.transcribe(sentence, console);
        to_ = nullptr;
    }

    void natural(std::string_view lines, std::string_view sentence, std::string& out) {
        whole_.begin(sentence, sentenceTypeOf(sentence));
        whole_.take(lines, out);
        whole_.end(out);
    }

    std::span<char> room(std::size_t bytes) override { return to_->room(bytes); }
    void took(std::size_t bytes) override { to_->took(bytes); }
    void append(std::string_view bytes) override { to_->append(bytes); }

private:
    PhoTextSink* to_ = nullptr;
    NaturalSentences sentences_;
    NaturalProsody whole_;
};

SpeechText::SpeechText(std::string_view text, TextAfterLastMark after, Console* console, Prosody prosody)
    : text_(text),
      after_(after),
      console_(console != nullptr ? *console : silent_),
      marks_(text),
      natural_(prosody == Prosody::natural ? std::make_unique<NaturalStep>() : nullptr) {}

SpeechText::~SpeechText() = default;

std::optional<SentenceSpan> SpeechText::next(PhoTextSink& sink) {
    const std::optional<SentenceSpan> span = cutNext();
    if (!span) return span;
    if (natural_)
        natural_->transcribe(sentence_, sink, console_);
    else
        transcribeSentence(sentence_, sink, console_);
    return span;
}

std::optional<SentenceSpan> SpeechText::cutNext() {
    // The sentence's bytes as the conversion run collects them: everything up to the next kept mark (line
    // ends, spaces, NULs, any byte), without the marks dropped before it, every backslash twice.
    sentence_.clear();
    for (std::size_t from = at_; from < text_.size();) {
        const std::size_t mark = marks_.next(from);
        if (mark == text_.size()) break;
        appendDoubled(sentence_, text_.substr(from, mark - from));
        from = mark + 1;
        if (isDroppedMark(text_, mark)) continue;
        sentence_.push_back(text_[mark]);
        const SentenceSpan span{at_, mark + 1};
        at_ = mark + 1;
        return span;
    }
    // No mark is left: what remains is the text after the last mark.
    const std::string_view rest = text_.substr(std::min(at_, text_.size()));
    at_ = text_.size();
    if (after_ == TextAfterLastMark::dropped || std::all_of(rest.begin(), rest.end(), isWhiteSpace))
        return std::nullopt;
    sentence_.clear();
    appendDoubled(sentence_, rest);
    sentence_.push_back('.');
    return SentenceSpan{text_.size() - rest.size(), text_.size()};
}

bool SpeechText::next(SentenceLines& sentence) {
    const std::optional<SentenceSpan> span = cutNext();
    if (!span) return false;
    static_cast<SentenceSpan&>(sentence) = *span;
    lines_.clear();
    transcribeSentence(sentence_, lines_, console_);
    if (natural_) {
        // The plain lines are kept beside the natural ones: linesBefore finds its places in them.
        sentence.plainLines.assign(lines_.content());
        sentence.lines.clear();
        natural_->natural(sentence.plainLines, sentence_, sentence.lines);
    } else {
        sentence.lines.assign(lines_.content());
        sentence.plainLines.clear();
    }
    return true;
}

std::size_t SpeechText::linesBefore(const SentenceLines& sentence, std::size_t offset) const {
    if (!natural_) return plainLinesBefore(sentence, sentence.lines, offset);
    if (offset <= sentence.begin) return 0;
    if (offset >= sentence.end) return sentence.lines.size();
    return naturalOffset(sentence.plainLines, plainLinesBefore(sentence, sentence.plainLines, offset),
                         sentence.lines);
}

std::size_t SpeechText::plainLinesBefore(const SentenceSpan& sentence, std::string_view lines,
                                         std::size_t offset) const {
    if (offset <= sentence.begin) return 0;
    if (offset >= sentence.end) return lines.size();
    const auto kept = [this](std::size_t i) { return isPauseMark(text_[i]) && !isDroppedMark(text_, i); };
    std::size_t pauses = 0;
    for (std::size_t i = sentence.begin; i < offset; ++i) pauses += kept(i);

    // The start of the pause line of the pause mark `pauses` (from 0), or the lines' end.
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
