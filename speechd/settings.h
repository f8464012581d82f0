#pragma once
// The voice settings the server sends before each message (SET), and how they become the synthesiser's
// ratios. The server's numbers run from -100 to 100, 0 being the voice as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mowa::speechd {

// Which punctuation is read out as words: each level reads all that the levels before it read.
enum class Punctuation : std::uint8_t { none, some, most, all };
// How a capital letter is told apart when a letter is said alone or spelt: not at all, by the word
// "wielka" before it, or (the server's sound icon) by a higher pitch.
enum class Capitals : std::uint8_t { none, spell, icon };

struct VoiceSettings {
    int rate = 0;
    int pitch = 0;
    int pitchRange = 0;
    int volume = 100;
    Punctuation punctuation = Punctuation::none;
    bool spelling = false;
    Capitals capitals = Capitals::none;
    std::string voiceType;       // male1 ... child_female: the module has one voice for them all
    std::string language;        // as the server names it; the module speaks Polish
    std::string synthesisVoice;  // the voice asked for by name, empty for the default
};

// Applies a SET block: every parameter when all of them are known and in range, none otherwise (then
// false).
bool applySettings(const std::vector<std::pair<std::string, std::string>>& params, VoiceSettings& settings);

// mbrola's time ratio for a rate: -100 is half the speed (twice the time), 100 three times the speed.
double timeRatio(int rate);
// mbrola's pitch ratio for a pitch: from half (-100) to one and a half times (100) the voice's pitch.
double pitchRatio(int pitch);
// The factor the samples are multiplied by: the server's 100 is mowa's own volume (1.5), -100 silence.
double volumeRatio(int volume);

// How much higher a capital letter is said when capitals are told by pitch.
inline constexpr double capitalPitchFactor = 1.3;

}  // namespace mowa::speechd
