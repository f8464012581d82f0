#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mowa::player {

// The one line that tells how to call the player.
inline constexpr std::string_view usageLine =
    "usage: phoplayer [--wav OUT.wav] database=NAME vol=X [rate=R] [pitch=P] FILE.pho | phoplayer --stop "
    "[FILE.pho]";

// The volume ratios accepted: below the lowest a voice is all but silent, above the highest the Polish
// voice saturates on a share of its samples that is heard as distortion (and mbrola warns of every one).
inline constexpr double lowestVolume = 0.01;
inline constexpr double highestVolume = 3.0;

// The speaking rate (2: twice as fast) and pitch (2: an octave higher) ratios accepted: mbrola makes
// speech of every ratio between, and beyond them it is no longer heard as words.
inline constexpr double lowestRate = 0.25;
inline constexpr double highestRate = 4.0;
inline constexpr double lowestPitch = 0.25;
inline constexpr double highestPitch = 4.0;

// The phoneme file `phoplayer --stop` stops when given none.
inline constexpr std::string_view defaultPhoFile = "mowa.pho";

enum class Mode {
    speak,     // synthesise the phoneme file and play it, in turn with the other players of that file
    writeWav,  // synthesise the phoneme file into the WAV file `wavFile`, playing nothing
    stop,      // stop every player of the phoneme file
};

// What one player run is asked to do. `volume` and `pitch` keep the text as given (already checked to be
// a number in the accepted range), so it reaches the synthesiser unchanged; `rate` becomes the
// synthesiser's time ratio, its inverse. An empty rate or pitch was not given: the voice's own.
struct PlayerArgs {
    Mode mode = Mode::speak;
    std::string database;
    std::string volume;
    std::string rate;
    std::string pitch;
    std::string phoFile;
    std::string wavFile;  // the output of writeWav
};

enum class ParseOutcome { run, help, usageError };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::usageError;
    PlayerArgs args;
    std::string problem;  // why the arguments were refused; empty unless outcome is usageError
};

// Reads the arguments after the program name: `database=NAME`, `vol=X` and the phoneme file, each exactly
// once and in any order, with `rate=R`, `pitch=P` and `--wav FILE` (or `-w FILE`) at most once among them;
// or `--stop` with at most a phoneme file; or `--help` alone or anywhere.
ParseResult parsePlayerArgs(std::span<const std::string_view> args);

// mbrola's time ratio for a rate the arguments accepted: "0.5" for "2".
std::string timeRatioFor(std::string_view rate);

}  // namespace mowa::player
