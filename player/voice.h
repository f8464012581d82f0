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

// The sampling rate in Hz of the voice database whose first bytes are `header`, as its header states
// it; nothing when the bytes are not the start of an mbrola voice database or the rate is implausible.
std::optional<int> sampleRateInHeader(std::string_view header);

// The sampling rate of the voice database at `voice`; nothing when the file cannot be read (then
// `error` holds the errno, else 0) or is not an mbrola voice database.
std::optional<int> voiceSampleRate(const std::filesystem::path& voice, int& error);

}  // namespace mowa::player
