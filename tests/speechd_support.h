#pragma once
// What the server reads from sd_mowa, for the module's tests: its lines, with each run of AUDIO events
// shown as one line "AUDIO", and the sound those events carry; how long a text's speech lasts.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/speech_text.h"
#include "speechd/utterance.h"

namespace mowa::speechd {

struct AudioChunk {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

struct ServerView {
    std::vector<std::string> lines;
    std::vector<AudioChunk> audio;
    std::size_t samples = 0;  // in all the AUDIO events
    bool malformed = false;   // an AUDIO event the server could not read
};

// How long the module speaks a code page 1250 text (its phoneme and pause lines): the lines of its
// sentences, the last one's closing pause no longer than 100 ms.
inline double messageMs(std::string_view cp1250Text, Prosody prosody = Prosody::natural) {
    SpeechText text(cp1250Text, TextAfterLastMark::spokenAsStatement, nullptr, prosody);
    SentenceLines sentence;
    double ms = 0, lastPause = 0;
    while (text.next(sentence)) {
        ms += durationOf(sentence.lines);
        const std::size_t last = sentence.lines.rfind("\n_ ");
        lastPause = 0;
        if (last != std::string::npos)
            std::from_chars(sentence.lines.data() + last + 3, sentence.lines.data() + sentence.lines.size(),
                            lastPause);
    }
    return ms - std::max(0.0, lastPause - 100);
}

// Reads the module's output up to its last whole line or event.
inline ServerView readServerView(std::string_view bytes) {
    ServerView view;
    while (!bytes.empty()) {
        if (bytes.starts_with("705-")) {
            AudioChunk chunk;
            std::size_t count = 0;
            // The parameters, up to "705-AUDIO" and its NUL.
            while (!bytes.starts_with(std::string_view("705-AUDIO\0", 10))) {
                const std::size_t end = bytes.find('\n');
                if (end == std::string_view::npos) return view;
                const std::string_view line = bytes.substr(0, end);
                if (line.starts_with("705-sample_rate="))
                    chunk.rate = std::stoi(std::string(line.substr(16)));
                if (line.starts_with("705-num_samples=")) count = std::stoul(std::string(line.substr(16)));
                bytes.remove_prefix(end + 1);
            }
            bytes.remove_prefix(10);
            const std::size_t end = bytes.find('\n');
            const std::size_t close = bytes.find("705 AUDIO\n", end == std::string_view::npos ? 0 : end);
            if (end == std::string_view::npos || close == std::string_view::npos) return view;
            std::string data;
            for (std::size_t i = 0; i < end; ++i) {
                if (bytes[i] == 0x7D && i + 1 < end) {
                    data.push_back(static_cast<char>(bytes[++i] ^ 0x20));
                } else {
                    data.push_back(bytes[i]);
                }
            }
            if (close != end + 1 || data.size() != 2 * count) view.malformed = true;
            chunk.samples.resize(data.size() / 2);
            for (std::size_t i = 0; i < chunk.samples.size(); ++i)
                chunk.samples[i] =
                    static_cast<std::int16_t>(static_cast<unsigned char>(data[2 * i]) |
                                              static_cast<unsigned char>(data[2 * i + 1]) << 8);
            view.samples += chunk.samples.size();
            view.audio.push_back(std::move(chunk));
            if (view.lines.empty() || view.lines.back() != "AUDIO") view.lines.push_back("AUDIO");
            bytes.remove_prefix(close + 10);
            continue;
        }
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return view;
        view.lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return view;
}

// All the sound of the view's AUDIO events, in order.
inline std::vector<std::int16_t> soundOf(const ServerView& view) {
    std::vector<std::int16_t> all;
    for (const AudioChunk& chunk : view.audio)
        all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
    return all;
}

// The sound's fundamental frequency where it is voiced: the median over 40 ms frames of the lag with the
// strongest autocorrelation between 60 and 500 Hz.
inline double medianPitch(const std::vector<std::int16_t>& sound, int rate) {
    const std::size_t frame = rate / 25, shortest = rate / 500, longest = rate / 60;
    std::vector<double> pitches;
    for (std::size_t at = 0; at + frame + longest < sound.size(); at += frame) {
        double energy = 0;
        for (std::size_t i = 0; i < frame; ++i) energy += double(sound[at + i]) * sound[at + i];
        if (energy / frame < 1000.0 * 1000.0) continue;  // quiet or silent
        double best = 0;
        std::size_t bestLag = 0;
        for (std::size_t lag = shortest; lag <= longest; ++lag) {
            double sum = 0;
            for (std::size_t i = 0; i < frame; ++i) sum += double(sound[at + i]) * sound[at + i + lag];
            if (sum > best) best = sum, bestLag = lag;
        }
        if (bestLag > 0 && best > 0.5 * energy) pitches.push_back(double(rate) / bestLag);
    }
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

}  // namespace mowa::speechd
