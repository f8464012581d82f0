#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mowa::player {

// The one line that tells how to call the player.
inline constexpr std::string_view usageLine = "usage: phoplayer database=NAME vol=X FILE.pho";

// What one player run is asked to do: speak `phoFile` with the voice `database` at volume ratio `volume`.
// `volume` keeps the text as given (already checked to be a positive finite number), so it reaches the
// synthesiser unchanged.
struct PlayerArgs {
    std::string database;
    std::string volume;
    std::string phoFile;
};

enum class ParseOutcome { run, help, usageError };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::usageError;
    PlayerArgs args;
    std::string problem;  // why the arguments were refused; empty unless outcome is usageError
};

// Reads the arguments after the program name: `database=NAME`, `vol=X` and the phoneme file, each exactly
// once and in any order, or `--help` alone or anywhere.
ParseResult parsePlayerArgs(std::span<const std::string_view> args);

}  // namespace mowa::player
