#pragma once
// The transcription of a run's sentences with the natural prosody: each sentence's lines pass through the
// prosody step on their way to the run's sink.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "prosody/natural_prosody.h"
#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

class NaturalSentences final : private PhoTextSink {
public:
    // The lines go on to `downstream` as transcribeSentence would write them there.
    explicit NaturalSentences(PhoTextSink& downstream);

    // transcribeSentence with the natural prosody.
    void transcribe(std::string& sentence, Console& console);

private:
    std::span<char> room(std::size_t bytes) override;
    void took(std::size_t bytes) override;
    void passOn();

    PhoTextSink& downstream_;
    NaturalProsody prosody_;
    std::unique_ptr<char[]> room_;  // the transcription writes its lines here
    std::size_t roomSize_ = 0;
    std::string out_;
};

}  // namespace mowa
