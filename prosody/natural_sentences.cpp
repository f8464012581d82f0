#include "prosody/natural_sentences.h"

#include <algorithm>

namespace mowa {

namespace {

// The transcription writes its lines in place in pieces of about this size; the step takes each piece at
// once and passes the finished phrases on, so a long sentence is never held whole.
constexpr std::size_t roomBytes = 64 * 1024;

}  // namespace

NaturalSentences::NaturalSentences(PhoTextSink& downstream) : downstream_(downstream) {}

void NaturalSentences::transcribe(std::string& sentence, Console& console) {
    prosody_.begin(sentence, sentenceTypeOf(sentence));
    transcribeSentence(sentence, *this, console);
    prosody_.end(out_);
    passOn();
}

std::span<char> NaturalSentences::room(std::size_t bytes) {
    const std::size_t wanted = std::max(bytes, roomBytes);
    if (roomSize_ < wanted) {
        room_ = std::make_unique_for_overwrite<char[]>(wanted);
        roomSize_ = wanted;
    }
    return {room_.get(), roomSize_};
}

void NaturalSentences::took(std::size_t bytes) {
    prosody_.take({room_.get(), bytes}, out_);
    passOn();
}

void NaturalSentences::passOn() {
    if (out_.empty()) return;
    downstream_.append(out_);
    out_.clear();
}

}  // namespace mowa
