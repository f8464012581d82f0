#include "player/voice.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

namespace mowa::player {

namespace fs = std::filesystem;

namespace {
bool isVoiceNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The standard folders, each with the layouts Debian and hand installs use for a voice.
constexpr std::string_view standardShare = "/usr/share/mbrola";
constexpr std::string_view localShare = "/usr/local/share/mbrola";
}  // namespace

bool isValidVoiceName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), isVoiceNameChar);
}

std::vector<fs::path> voiceCandidates(std::string_view name, const char* voiceDir) {
    const fs::path voice{std::string(name)};
    std::vector<fs::path> candidates;
    if (voiceDir != nullptr && *voiceDir != '\0') {
        candidates.push_back(fs::path(voiceDir) / voice / voice);
        candidates.push_back(fs::path(voiceDir) / voice);
    }
    candidates.push_back(fs::path(standardShare) / voice / voice);
    candidates.push_back(fs::path(standardShare) / voice);
    candidates.push_back(fs::path(standardShare) / "voices" / voice);
    candidates.push_back(fs::path(localShare) / voice / voice);
    candidates.push_back(fs::path(localShare) / voice);
    return candidates;
}

std::optional<fs::path> findVoice(std::string_view name, const char* voiceDir) {
    if (!isValidVoiceName(name)) return std::nullopt;
    for (const fs::path& candidate : voiceCandidates(name, voiceDir)) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace mowa::player
