#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace mowa::player {

// A voice name is letters, digits, '-' and '_' only, so a name can never leave the voice folders.
bool isValidVoiceName(std::string_view name);

// The places a voice database `name` may live, in search order: first `voiceDir` (when not null or
// empty) as voiceDir/name/name and voiceDir/name, then the standard mbrola voice folders.
std::vector<std::filesystem::path> voiceCandidates(std::string_view name, const char* voiceDir);

// The first candidate that is a regular, readable file; nothing for an invalid name or when none is.
std::optional<std::filesystem::path> findVoice(std::string_view name, const char* voiceDir);

}  // namespace mowa::player
