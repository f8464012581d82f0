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

class NaturalSentences final : private PhoLineSink {
public:
    // The lines go on to `downstream` as transcribeSentence would write them there.
    explicit NaturalSentences(PhoTextSink& downstream);

    // transcribeSentence with the natural prosody.
    void transcribe(std::string& sentence, Console& console);

private:
    std::span<PhoLine> room(std::size_t lines) override;
    void took(std::size_t lines) override;
    void passOn();

    PhoTextSink& downstream_;
    NaturalProsody prosody_;
    std::unique_ptr<PhoLine[]> room_;  // the transcription writes its lines here, as numbers
    std::size_t roomSize_ = 0;
    std::string out_;
};

}  // namespace mowa
