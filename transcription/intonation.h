#pragma once
// The intonation step: at every visited position of a sentence, before the rules, it moves the pitch
// along the contour of the sentence's type.

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

enum class Intonation { goesOn, ends };

// Updates state.pitch (and, for statements, state.pitchStep). A sentence without a type gets the
// console message "Nie mogę rozpoznać prozodii!!!" and ends.
Intonation intonationStep(SentenceState& state, Console& console);

// What the step asks of the word counters, as one small number: bit 0 for the first word, bit 1 for the
// second, bit 2 for the word it treats as the last (wordIndex == pauseCount - 1), bit 3 when
// phonemesInWord > 0.
inline constexpr std::size_t contourKeys = 16;
inline constexpr std::size_t contourWordKey(std::int64_t wordIndex, std::int64_t pauseCount) {
    // Word 0 gives bit 0 and word 1 gives bit 1: 1 + word, for these two alone.
    const std::size_t firstOrSecond =
        static_cast<std::uint64_t>(wordIndex) < 2 ? static_cast<std::size_t>(wordIndex) + 1 : 0;
    return firstOrSecond | std::size_t{wordIndex == pauseCount - 1} << 2;
}
inline constexpr std::size_t contourKey(std::int64_t wordIndex, std::int64_t pauseCount,
                                        std::int64_t phonemesInWord) {
    return contourWordKey(wordIndex, pauseCount) | std::size_t{phonemesInWord > 0} << 3;
}

// The contours as a small automaton, derived from the decision table at compile time. Starting from the
// pitch and step every sentence starts with, a sentence of one type only ever reaches a few dozen pitch
// and step pairs; each is a numbered state, the states of all types numbered together, and the step at a
// position is one look-up, next[key * most + state], where the table would try its rows one by one.
struct ContourStates {
    static constexpr std::size_t most = 128;
    std::array<std::uint8_t, contourKeys * most> next{};
    std::array<std::int16_t, most> pitch{};  // the pitch of every state
    std::array<std::uint8_t, 4> start{};     // the state a sentence of each type starts in
    std::size_t count = 0;                   // states of all types
};
extern const ContourStates contourStates;

}  // namespace mowa
