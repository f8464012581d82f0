// --prosody as a user meets it: the golden phoneme files of the natural prosody, the plain one unchanged,
// the option's errors, and the natural speech rendered by the real mbrola with pl1, its pitch read back
// from the sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "process_support.h"

namespace mowa::testing {
namespace {

class MowaProsody : public ::testing::Test, protected IsolatedMowa {
protected:
    MowaProsody() : IsolatedMowa(MOWA_PATH) {}
    Finished mowaWith(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), mowa());
        return run({arguments, "", work(), {{"PATH", root / "nothing:/usr/bin:/bin"}}});
    }
};

const std::string example = MOWA_TEST_DATA "/../examples/przyklad.txt";
const std::string paragraph = MOWA_TEST_DATA "/golden/paragraph.txt";

TEST_F(MowaProsody, NaturalProsodyMatchesItsGoldenPhonemes) {
    for (const auto& [text, golden] : {std::pair{example, std::string("przyklad_natural.pho")},
                                       std::pair{paragraph, std::string("paragraph_natural.pho")}}) {
        const std::string expected = readFile(MOWA_TEST_DATA "/golden/" + golden);
        ASSERT_FALSE(expected.empty()) << golden;
        const Finished f = mowaWith({"--prosody=natural", "--no-play", text});
        EXPECT_TRUE(f.out.size() == expected.size() || f.out == "Tu\n" + expected);
        EXPECT_EQ(f.status, 0) << f.err;
        EXPECT_EQ(f.err, "");
        // The listing is the file's bytes, after the one console line a rule writes (dzika: "Tu").
        EXPECT_TRUE(f.out.ends_with(expected)) << golden << ": the listing differs";
        EXPECT_TRUE(readFile(work("mowa.pho")) == expected) << golden << ": the file differs";
    }
}

TEST_F(MowaProsody, PlainProsodyIsTheDefaultByteForByte) {
    const std::string expected = readFile(MOWA_TEST_DATA "/golden/przyklad.pho");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--prosody=plain"}, {"--prosody", "plain"}, {}}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--no-play", example});
        const Finished f = mowaWith(arguments);
        EXPECT_EQ(f.status, 0);
        EXPECT_TRUE(f.out == expected);
        EXPECT_TRUE(readFile(work("mowa.pho")) == expected);
    }
}

TEST_F(MowaProsody, WrongModeIsAUsageError) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--prosody=loud", "x.txt"}, "mowa: option '--prosody' takes 'plain' or 'natural', not 'loud'\n"},
        {{"--prosody=", "x.txt"}, "mowa: option '--prosody' needs a mode, 'plain' or 'natural'\n"},
        {{"--prosody"}, "mowa: option '--prosody' needs a mode, 'plain' or 'natural'\n"},
        {{"--prosody=Natural", "x.txt"},
         "mowa: option '--prosody' takes 'plain' or 'natural', not 'Natural'\n"},
    };
    for (const Case& c : cases) {
        const Finished f = mowaWith(c.arguments);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.err, c.message + "Try 'mowa --help'.\n");
        EXPECT_EQ(f.out, "");
    }
    const Finished help = mowaWith({"--help"});
    EXPECT_NE(help.out.find("--prosody=MODE"), std::string::npos);
}

// ---- The sound ----------------------------------------------------------------------------------

bool synthesiserInstalled() {
    return exists("/usr/bin/mbrola") && exists("/usr/share/mbrola/pl1/pl1");
}

// The 16-bit mono samples of a WAV file made by the player (a 44-byte header).
std::vector<double> samplesOf(const std::string& wav) {
    std::vector<double> samples;
    for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
        std::int16_t s;
        std::memcpy(&s, wav.data() + at, 2);
        samples.push_back(s);
    }
    return samples;
}

// The pitch of 30 ms of sound at `at`, found by autocorrelation between 120 and 400 Hz; 0 where the sound is
// quiet or not voiced.
double pitchAt(const std::vector<double>& s, std::size_t at, double rate) {
    const std::size_t window = static_cast<std::size_t>(0.03 * rate);
    if (at + window + static_cast<std::size_t>(rate / 120) >= s.size()) return 0;
    double energy = 0;
    for (std::size_t i = 0; i < window; ++i) energy += s[at + i] * s[at + i];
    if (energy / static_cast<double>(window) < 1e5) return 0;
    double best = 0;
    std::size_t bestLag = 0;
    for (std::size_t lag = static_cast<std::size_t>(rate / 400); lag <= static_cast<std::size_t>(rate / 120);
         ++lag) {
        double c = 0, e = 0;
        for (std::size_t i = 0; i < window; ++i) {
            c += s[at + i] * s[at + i + lag];
            e += s[at + i + lag] * s[at + i + lag];
        }
        const double r = c / std::sqrt(energy * e + 1);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return best > 0.8 ? rate / static_cast<double>(bestLag) : 0;
}

// The voiced pitch track of a sound, one value every 10 ms.
std::vector<double> pitchTrack(const std::vector<double>& samples) {
    std::vector<double> track;
    for (std::size_t at = 0; at < samples.size(); at += 160) track.push_back(pitchAt(samples, at, 16000));
    return track;
}

// Spoken by mbrola with pl1: the sound is whole, mbrola takes every line, a statement ends lower than it
// began, a yes/no question ends higher, and the voiced pitch moves smoothly from one 10 ms to the next.
TEST_F(MowaProsody, NaturalSpeechFromTheRealVoiceFallsRisesAndMovesSmoothly) {
    if (!synthesiserInstalled()) GTEST_SKIP() << "mbrola and its pl1 voice are not installed";
    struct Spoken {
        const char* text;
        bool rises;
    };
    for (const Spoken& spoken : {Spoken{"Wczoraj rano poszedłem z psem nad rzekę.", false},
                                 Spoken{"Czy wczoraj rano poszedłeś z psem nad rzekę?", true}}) {
        writeFile(work("t.txt"), spoken.text);
        const Finished f = mowaWith({"-q", "--prosody=natural", "-o", "t.pho", "--no-play", "t.txt"});
        ASSERT_EQ(f.status, 0) << f.err;
        const Finished player =
            run({{PHOPLAYER_PATH, "--wav", "t.wav", "database=pl1", "vol=1.5", "t.pho"}, "", work(), {}});
        ASSERT_EQ(player.status, 0) << player.err;
        for (const char* complaint : {"Unknown", "unknown", "Fatal", "Warning", "rror"})
            EXPECT_EQ(player.err.find(complaint), std::string::npos) << player.err;

        const std::vector<double> track = pitchTrack(samplesOf(readFile(work("t.wav"))));
        std::vector<double> voiced;
        int jumps = 0;
        for (std::size_t i = 0; i < track.size(); ++i) {
            if (track[i] == 0) continue;
            if (i > 0 && track[i - 1] > 0 && std::abs(12 * std::log2(track[i] / track[i - 1])) > 3) ++jumps;
            voiced.push_back(track[i]);
        }
        ASSERT_GT(voiced.size(), 40u) << spoken.text;
        // The end (the last three voiced frames) against the middle of the voice (the median).
        std::vector<double> sorted = voiced;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const double end =
            (voiced[voiced.size() - 1] + voiced[voiced.size() - 2] + voiced[voiced.size() - 3]) / 3;
        if (spoken.rises)
            EXPECT_GT(end, median * 1.15) << spoken.text;
        else
            EXPECT_LT(end, median * 0.9) << spoken.text;
        EXPECT_LE(jumps, 1) << spoken.text << ": jumps of more than 3 semitones in 10 ms";
    }
}

}  // namespace
}  // namespace mowa::testing
