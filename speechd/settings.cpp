/*
 * Checks the server's SET parameters and applies them to VoiceSettings, and maps the -100 to 100
 * numbers to synthesiser ratios. applySettings runs each pair through applyOne on a copy, and the
 * ratio functions are plain arithmetic on one setting.
 */
#include "speechd/settings.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace mowa::speechd {

namespace {

// The whole text must be a decimal number within range: "50x", " 5", "+5" and values too large for
// an int all give none.
std::optional<int> numberIn(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

constexpr std::string_view voiceTypes[] = {"male1",   "male2",   "male3",      "female1",
                                           "female2", "female3", "child_male", "child_female"};

// Applies one parameter; false when its name or value is not one the server may send.
bool applyOne(std::string_view name, std::string_view value, VoiceSettings& settings) {
    if (name == "rate" || name == "pitch" || name == "pitch_range" || name == "volume") {
        // The four numeric settings share the range -100 to 100. The conditional below picks the
        // member as an lvalue, with pitchRange being the one left for pitch_range.
        const std::optional<int> number = numberIn(value, -100, 100);
        if (!number) return false;
        (name == "rate"     ? settings.rate
         : name == "pitch"  ? settings.pitch
         : name == "volume" ? settings.volume
                            : settings.pitchRange) = *number;
        return true;
    }
    if (name == "punctuation_mode") {
        if (value == "none")
            settings.punctuation = Punctuation::none;
        else if (value == "some")
            settings.punctuation = Punctuation::some;
        else if (value == "most")
            settings.punctuation = Punctuation::most;
        else if (value == "all")
            settings.punctuation = Punctuation::all;
        else
            return false;
        return true;
    }
    if (name == "spelling_mode") {
        if (value != "on" && value != "off") return false;
        settings.spelling = value == "on";
        return true;
    }
    if (name == "cap_let_recogn") {
        if (value == "none")
            settings.capitals = Capitals::none;
        else if (value == "spell")
            settings.capitals = Capitals::spell;
        else if (value == "icon")
            settings.capitals = Capitals::icon;
        else
            return false;
        return true;
    }
    if (name == "voice") {
        for (std::string_view type : voiceTypes) {
            if (value == type) {
                settings.voiceType = value;
                return true;
            }
        }
        return false;
    }
    // Any value is taken for these two, and "NULL" is stored as empty. paramLine never passes an
    // empty value.
    if (name == "language" || name == "synthesis_voice") {
        (name == "language" ? settings.language : settings.synthesisVoice) = value == "NULL" ? "" : value;
        return true;
    }
    return false;
}

}  // namespace

bool applySettings(const std::vector<std::pair<std::string, std::string>>& params, VoiceSettings& settings) {
    // Changes go to a copy first, so [rate=50, pitch=200] fails on pitch and leaves rate as it
    // was. A name given twice keeps its last value.
    VoiceSettings changed = settings;
    for (const auto& [name, value] : params)
        if (!applyOne(name, value, changed)) return false;
    settings = std::move(changed);
    return true;
}

double timeRatio(int rate) {
    // The speed grows or shrinks by equal factors per step, to 3 times at 100 and half at -100.
    const double speed = rate >= 0 ? std::pow(3.0, rate / 100.0) : std::pow(2.0, rate / 100.0);
    return 1.0 / speed;
}

double pitchRatio(int pitch) {
    // Linear: -100 gives 0.5, 0 gives 1 and 100 gives 1.5.
    return 1.0 + pitch / 200.0;
}

double volumeRatio(int volume) {
    // Linear: -100 gives 0, 0 gives 0.75 and 100 gives 1.5.
    return 1.5 * (volume + 100) / 200.0;
}

}  // namespace mowa::speechd
