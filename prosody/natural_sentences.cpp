#include "prosody/natural_sentences.h"

#include <algorithm>

namespace mowa {

namespace {

// The transcription writes its lines in place in pieces of about this many; the step takes each piece at
// once and passes the finished phrases on, so a long sentence is never held whole.
constexpr std::size_t roomLines = 8 * 1024;

}  // namespace

NaturalSentences::NaturalSentences(PhoTextSink& downstream) : downstream_(downstream) {}

void NaturalSentences::transcribe(std::string& sentence, Console& console) {
    prosody_.begin(sentence, sentenceTypeOf(sentence));
    transcribeSentence(sentence, *this, console);
    prosody_.end(out_);
    passOn();
}

std::span<PhoLine> NaturalSentences::room(std::size_t lines) {
    const std::size_t wanted = std::max(lines, roomLines);
    if (roomSize_ < wanted) {
        room_ = std::make_unique_for_overwrite<PhoLine[]>(wanted);
        roomSize_ = wanted;
    }
    return {room_.get(), roomSize_};
}

void NaturalSentences::took(std::size_t lines) {
    prosody_.take(std::span<const PhoLine>(room_.get(), lines), out_);
    passOn();
}

void NaturalSentences::passOn() {
    if (out_.empty()) return;
    downstream_.append(out_);
    out_.clear();
}

}  // namespace mowa
