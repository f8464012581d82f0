#include "player/args.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "player/voice.h"

namespace mowa::player {

namespace {
constexpr std::string_view databaseKey = "database=";
constexpr std::string_view volumeKey = "vol=";
constexpr std::string_view helpFlag = "--help";
constexpr std::string_view stopFlag = "--stop";
constexpr std::string_view wavFlag = "--wav";
constexpr std::string_view wavShortFlag = "-w";

// A volume ratio is a plain decimal number in the accepted range: "1.5", "2", "0.8", "1e-1".
bool isVolumeRatio(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= lowestVolume && value <= highestVolume;
}

std::string volumeRange() {
    char range[64];
    std::snprintf(range, sizeof range, "a number from %g to %g", lowestVolume, highestVolume);
    return range;
}

ParseResult refuse(std::string problem) {
    ParseResult result;
    result.outcome = ParseOutcome::usageError;
    result.problem = std::move(problem);
    return result;
}

// `--stop [FILE]`: nothing else may come with it.
ParseResult parseStop(std::span<const std::string_view> args) {
    ParseResult result;
    result.args.mode = Mode::stop;
    result.args.phoFile = defaultPhoFile;
    bool haveFile = false;
    for (std::string_view arg : args) {
        if (arg == stopFlag) continue;
        if (arg.empty()) return refuse("empty phoneme file name");
        if (arg.front() == '-') return refuse("unknown option '" + std::string(arg) + "'");
        if (arg.starts_with(databaseKey) || arg.starts_with(volumeKey)) {
            return refuse("--stop takes no voice or volume");
        }
        if (haveFile) return refuse("more than one phoneme file");
        result.args.phoFile = arg;
        haveFile = true;
    }
    result.outcome = ParseOutcome::run;
    return result;
}
}  // namespace

ParseResult parsePlayerArgs(std::span<const std::string_view> args) {
    for (std::string_view arg : args) {
        if (arg == helpFlag) return {ParseOutcome::help, {}, {}};
    }
    int stops = 0;
    for (std::string_view arg : args) stops += arg == stopFlag;
    if (stops > 1) return refuse("--stop given more than once");
    if (stops == 1) return parseStop(args);

    ParseResult result;
    bool haveDatabase = false, haveVolume = false, haveFile = false, haveWav = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == wavFlag || arg == wavShortFlag) {
            if (haveWav) return refuse(std::string(arg) + " given more than once");
            if (i + 1 == args.size() || args[i + 1].empty()) {
                return refuse(std::string(arg) + " needs the name of the WAV file to write");
            }
            result.args.mode = Mode::writeWav;
            result.args.wavFile = args[++i];
            haveWav = true;
        } else if (arg.starts_with(databaseKey)) {
            if (haveDatabase) return refuse("database= given more than once");
            std::string_view name = arg.substr(databaseKey.size());
            if (!isValidVoiceName(name)) {
                return refuse("bad voice name '" + std::string(name) +
                              "' (letters, digits, '-' and '_' only)");
            }
            result.args.database = name;
            haveDatabase = true;
        } else if (arg.starts_with(volumeKey)) {
            if (haveVolume) return refuse("vol= given more than once");
            std::string_view volume = arg.substr(volumeKey.size());
            if (!isVolumeRatio(volume)) {
                return refuse("bad volume '" + std::string(volume) + "' (" + volumeRange() + ")");
            }
            result.args.volume = volume;
            haveVolume = true;
        } else if (arg.empty()) {
            return refuse("empty phoneme file name");
        } else if (arg.front() == '-') {
            return refuse("unknown option '" + std::string(arg) + "'");
        } else {
            if (haveFile) return refuse("more than one phoneme file");
            result.args.phoFile = arg;
            haveFile = true;
        }
    }
    if (!haveDatabase) return refuse("no voice given (database=NAME)");
    if (!haveVolume) return refuse("no volume given (vol=X)");
    if (!haveFile) return refuse("no phoneme file given");
    result.outcome = ParseOutcome::run;
    return result;
}

}  // namespace mowa::player
