#pragma once

#include <filesystem>
#include <ostream>

#include "player/args.h"

namespace mowa::player {

// The files that sit beside a phoneme file: the finished sound (stem.wav) and the lock that keeps
// players of the same file one after another (stem.lock).
std::filesystem::path wavPathFor(const std::filesystem::path& phoFile);
std::filesystem::path lockPathFor(const std::filesystem::path& phoFile);

// Speaks the phoneme file: reads it, waits for the lock beside it, synthesises it with mbrola into the
// WAV beside it and plays that with the first audio player that works. Problems go to `err` as one
// line each. Returns the exit status: 0 once the WAV is made, whether or not it could be played.
int playPhonemeFile(const PlayerArgs& args, const char* voiceDir, std::ostream& err);

}  // namespace mowa::player
