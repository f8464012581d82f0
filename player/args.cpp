#include "player/args.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "player/voice.h"

namespace mowa::player {

namespace {
constexpr std::string_view databaseKey = "database=";
constexpr std::string_view volumeKey = "vol=";
constexpr std::string_view helpFlag = "--help";

// A volume ratio is a plain decimal number above zero: "1.5", "2", "0.8", "1e-1".
bool isVolumeRatio(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value) && value > 0;
}

ParseResult refuse(std::string problem) {
    ParseResult result;
    result.outcome = ParseOutcome::usageError;
    result.problem = std::move(problem);
    return result;
}
}  // namespace

ParseResult parsePlayerArgs(std::span<const std::string_view> args) {
    for (std::string_view arg : args) {
        if (arg == helpFlag) return {ParseOutcome::help, {}, {}};
    }

    ParseResult result;
    bool haveDatabase = false, haveVolume = false, haveFile = false;
    for (std::string_view arg : args) {
        if (arg.starts_with(databaseKey)) {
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
                return refuse("bad volume '" + std::string(volume) + "' (a number above 0)");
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
