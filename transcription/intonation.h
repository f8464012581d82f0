#pragma once
// The intonation step: at every visited position of a sentence, before the rules, it moves the pitch
// along the contour of the sentence's type.

#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

enum class Intonation { goesOn, ends };

// Updates state.pitch (and, for statements, state.pitchStep). A sentence without a type gets the
// console message "Nie mogę rozpoznać prozodii!!!" and ends.
Intonation intonationStep(SentenceState& state, Console& console);

}  // namespace mowa
