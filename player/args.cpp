/*
 * Turns the player's command-line arguments into a ParseResult for main and gives mbrola's time
 * ratio for an accepted rate. `--help` anywhere wins first; then the count of `--stop` decides
 * between refusing, parseStop and the main loop. The main loop sorts each argument by its key
 * prefix, and one `have` flag per key refuses a second copy. takeRatio checks `vol=`, `rate=` and
 * `pitch=` against their ranges from args.h, and the required keys are checked only once every
 * argument has been read.
 */
#include "player/args.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "player/voice.h"

namespace mowa::player {

namespace {
// Each key ends in '=', so "database=" is matched as a prefix while a file named "database" is
// still taken as the phoneme file.
constexpr std::string_view databaseKey = "database=";
constexpr std::string_view volumeKey = "vol=";
constexpr std::string_view rateKey = "rate=";
constexpr std::string_view pitchKey = "pitch=";
constexpr std::string_view helpFlag = "--help";
constexpr std::string_view stopFlag = "--stop";
constexpr std::string_view wavFlag = "--wav";
constexpr std::string_view wavShortFlag = "-w";

// A ratio is a plain decimal number in its accepted range: "1.5", "2", "0.8", "1e-1".
bool isRatio(std::string_view text, double lowest, double highest) {
    // from_chars takes no leading space or '+', and empty text fails with an error; `stop == end`
    // refuses trailing text such as "1.5x".
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= lowest && value <= highest;
}

// %g drops trailing zeros: range(0.25, 4) gives "a number from 0.25 to 4".
std::string range(double lowest, double highest) {
    char text[64];
    std::snprintf(text, sizeof text, "a number from %g to %g", lowest, highest);
    return text;
}

// A ratio given as `key` + value, taken once into `value`; gives the problem, or an empty string.
std::string takeRatio(std::string_view arg, std::string_view key, std::string_view what, double lowest,
                      double highest, std::string& value, bool& have) {
    // A duplicate is refused before its value is looked at, so "vol=1 vol=x" reports the duplicate
    // rather than the bad value.
    if (have) return std::string(key) + " given more than once";
    const std::string_view text = arg.substr(key.size());
    if (!isRatio(text, lowest, highest))
        return "bad " + std::string(what) + " '" + std::string(text) + "' (" + range(lowest, highest) + ")";
    // The text is kept as typed: "vol=1e-1" stores "1e-1", not "0.1".
    value = text;
    have = true;
    return {};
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
    // Without a file argument the default phoneme file is the one stopped.
    result.args.mode = Mode::stop;
    result.args.phoFile = defaultPhoFile;
    bool haveFile = false;
    for (std::string_view arg : args) {
        // The caller passes the whole list, with exactly one `--stop` in it.
        if (arg == stopFlag) continue;
        if (arg.empty()) return refuse("empty phoneme file name");
        // Every other dash argument is refused here, `--wav` and `-w` among them; `--help` never
        // reaches this point.
        if (arg.front() == '-') return refuse("unknown option '" + std::string(arg) + "'");
        if (arg.starts_with(databaseKey) || arg.starts_with(volumeKey) || arg.starts_with(rateKey) ||
            arg.starts_with(pitchKey)) {
            return refuse("--stop takes no voice, volume, rate or pitch");
        }
        if (haveFile) return refuse("more than one phoneme file");
        result.args.phoFile = arg;
        haveFile = true;
    }
    result.outcome = ParseOutcome::run;
    return result;
}
}  // namespace

// Help is looked for before anything else, so "--stop --stop --help" still shows help.
ParseResult parsePlayerArgs(std::span<const std::string_view> args) {
    for (std::string_view arg : args) {
        if (arg == helpFlag) return {ParseOutcome::help, {}, {}};
    }
    int stops = 0;
    // Each match adds 1, since a bool converts to 0 or 1.
    for (std::string_view arg : args) stops += arg == stopFlag;
    if (stops > 1) return refuse("--stop given more than once");
    if (stops == 1) return parseStop(args);

    ParseResult result;
    bool haveDatabase = false, haveVolume = false, haveRate = false, havePitch = false, haveFile = false,
         haveWav = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == wavFlag || arg == wavShortFlag) {
            if (haveWav) return refuse(std::string(arg) + " given more than once");
            // The next argument is taken as the WAV name whatever it looks like: "--wav vol=1"
            // writes to a file named "vol=1". Only a missing or empty name is refused.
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
            std::string problem = takeRatio(arg, volumeKey, "volume", lowestVolume, highestVolume,
                                            result.args.volume, haveVolume);
            if (!problem.empty()) return refuse(std::move(problem));
        } else if (arg.starts_with(rateKey)) {
            std::string problem =
                takeRatio(arg, rateKey, "rate", lowestRate, highestRate, result.args.rate, haveRate);
            if (!problem.empty()) return refuse(std::move(problem));
        } else if (arg.starts_with(pitchKey)) {
            std::string problem =
                takeRatio(arg, pitchKey, "pitch", lowestPitch, highestPitch, result.args.pitch, havePitch);
            if (!problem.empty()) return refuse(std::move(problem));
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
    // Rate, pitch and `--wav` are optional. The missing values are reported in this order, so the
    // voice is named first.
    if (!haveDatabase) return refuse("no voice given (database=NAME)");
    if (!haveVolume) return refuse("no volume given (vol=X)");
    if (!haveFile) return refuse("no phoneme file given");
    result.outcome = ParseOutcome::run;
    return result;
}

// The rate must be one parseStop or parsePlayerArgs accepted, which is never 0. A text that fails
// to parse leaves the value at 1. "2" gives "0.5", and "3" gives "0.333333" because %.6g keeps six
// significant digits.
std::string timeRatioFor(std::string_view rate) {
    double value = 1;
    std::from_chars(rate.data(), rate.data() + rate.size(), value);
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", 1.0 / value);
    return text;
}

}  // namespace mowa::player
