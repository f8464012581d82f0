#include "player/voice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The start of an mbrola voice database, little-endian throughout:
//   "MBROLA", a five-character format version, the diphone count (16 bits), then the pitch mark count,
//   which older databases give in 16 bits and newer ones as 16 zero bits followed by 32 bits, the size
//   of the sound data (32 bits) and the sampling rate (16 bits).
constexpr std::string_view voiceMagic = "MBROLA";
constexpr std::size_t markCountAt = 6 + 5 + 2;
constexpr std::size_t longestHeader = markCountAt + 2 + 4 + 4 + 2;

unsigned littleEndian(std::string_view bytes, std::size_t at, int width) {
    unsigned value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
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

std::optional<int> sampleRateInHeader(std::string_view header) {
    if (!header.starts_with(voiceMagic) || header.size() < markCountAt + 2) return std::nullopt;
    const bool longMarkCount = littleEndian(header, markCountAt, 2) == 0;
    const std::size_t rateAt = markCountAt + (longMarkCount ? 2 + 4 : 2) + 4;
    if (header.size() < rateAt + 2) return std::nullopt;
    const int rate = static_cast<int>(littleEndian(header, rateAt, 2));
    // Every rate a diphone voice has been recorded at lies well inside this range.
    if (rate < 4000 || rate > 96000) return std::nullopt;
    return rate;
}

std::optional<int> voiceSampleRate(const fs::path& voice, int& error) {
    error = 0;
    const int fd = ::open(voice.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    char header[longestHeader];
    ssize_t got = 0;
    while ((got = ::pread(fd, header, sizeof header, 0)) < 0 && errno == EINTR) {
    }
    if (got < 0) error = errno;
    ::close(fd);
    if (got < 0) return std::nullopt;
    return sampleRateInHeader(std::string_view(header, static_cast<std::size_t>(got)));
}

}  // namespace mowa::player
