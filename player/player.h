#pragma once

#include <filesystem>
#include <ostream>

#include "player/args.h"
#include "player/fd.h"

namespace mowa::player {

// The environment variable naming a descriptor that holds the phoneme text already open.
inline constexpr const char* phoFdVariable = "MOWA_PHO_FD";
// The environment variable naming the write end of a pipe that the player closes once it has taken its
// place among the players of its file, so whoever started it knows that a player started after it will
// speak after it.
inline constexpr const char* readyFdVariable = "MOWA_READY_FD";

// The files that sit beside a phoneme file: the sound made when no audio player can play (stem.wav),
// and the lock through which the players of the same file take turns and are found (stem.lock).
std::filesystem::path wavPathFor(const std::filesystem::path& phoFile);
std::filesystem::path lockPathFor(const std::filesystem::path& phoFile);

// Takes hold of the phoneme text: the descriptor named by MOWA_PHO_FD when it is open for reading on a
// regular file (then kept from the programs this one starts, and the variable removed from the
// environment), else the file `phoFile` opened now. Returns 0 or the errno of the failed open.
int takePhonemeText(const std::filesystem::path& phoFile, Fd& text);

// Speaks the phoneme file: takes hold of its text, waits for the turn of this player among those of the
// same file, and streams mbrola's samples to the first audio player that plays them (aplay, paplay,
// pw-play, play); when none can, writes them to the WAV file beside the phoneme file and says where it
// is. Problems go to `err` as one line each. Returns the exit status.
int playPhonemeFile(const PlayerArgs& args, const char* voiceDir, std::ostream& err);

// Writes the speech of the phoneme file to `args.wavFile` as a WAV file, playing nothing and taking no
// turn. Returns the exit status.
int writePhonemeFileAsWav(const PlayerArgs& args, const char* voiceDir, std::ostream& err);

// Stops every player of the phoneme file `args.phoFile`. Returns the exit status.
int stopPlayersOf(const PlayerArgs& args, std::ostream& err);

}  // namespace mowa::player
