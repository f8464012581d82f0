#pragma once
// The audio players phoplayer hands the sound to, tried in this order. Each reads raw 16-bit
// little-endian mono samples on its standard input; RATE in its arguments stands for the voice's
// sampling rate. This is the one list of them: the help text names them from it, the Debian package
// recommends their packages (CMakeLists.txt reads them from here), and a test checks that the manual
// page and the README name them all, in this order.

#include <array>
#include <cstddef>
#include <string_view>

namespace mowa::player {

struct AudioPlayer {
    std::string_view program;
    std::string_view package;    // the Debian package that has it
    std::string_view arguments;  // separated by single spaces
};

// clang-format off
inline constexpr AudioPlayer audioPlayers[] = {
    {"aplay", "alsa-utils", "-q -t raw -f S16_LE -c 1 -r RATE"},
    {"paplay", "pulseaudio-utils", "--raw --format=s16le --channels=1 --rate=RATE"},
    {"pw-play", "pipewire-bin", "--format s16 --channels 1 --rate RATE -"},
    {"play", "sox", "-q -t raw -e signed-integer -b 16 -L -c 1 -r RATE -"},
};
// clang-format on

// Their programs' names, "aplay, paplay, pw-play, play".
inline constexpr auto audioPlayerNamesText = [] {
    std::array<char, 128> text{};
    std::size_t size = 0;
    for (const AudioPlayer& player : audioPlayers) {
        if (size > 0) text[size++] = ',', text[size++] = ' ';
        for (const char c : player.program) text[size++] = c;
    }
    return std::pair{text, size};
}();
inline constexpr std::string_view audioPlayerNames{audioPlayerNamesText.first.data(),
                                                   audioPlayerNamesText.second};
static_assert(audioPlayerNames == "aplay, paplay, pw-play, play");

}  // namespace mowa::player
