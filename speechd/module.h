#pragma once
// sd_mowa's work: the protocol on standard input and output, and one message at a time spoken through
// one mbrola, whose samples go to the server as AUDIO events with the index marks at their places.
//
// Everything runs on one thread around one poll: the server's lines are answered as they come, a
// message's sentences are transcribed one at a time while mbrola speaks the ones before, and its samples
// are passed on as the server takes them. STOP kills mbrola and drops the sound not yet sent, so the
// server is silent as soon as it has dropped what it holds.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "normalize/morphology.h"
#include "speechd/config.h"
#include "speechd/protocol.h"
#include "speechd/settings.h"
#include "speechd/synthesiser.h"
#include "speechd/utterance.h"

namespace mowa::speechd {

// The lines and events on their way to the server, written as fast as it reads them. Sound not yet begun
// can be dropped; a message begun is always written whole.
class Outbox {
public:
    void add(std::string message, bool sound = false);
    void dropSound();
    bool empty() const { return queue_.empty(); }
    std::size_t bytes() const { return bytes_; }
    // Writes what `fd` takes without waiting; gives 0, or the errno of a failed write.
    int writeTo(int fd);

private:
    struct Entry {
        std::string bytes;
        bool sound;
    };
    std::deque<Entry> queue_;
    std::size_t written_ = 0;  // of the first entry
    std::size_t bytes_ = 0;
};

// The AUDIO event for `count` samples (16-bit, mono, little-endian) at `rate` Hz, appended to `out`: the
// sample bytes escaped so that they hold no line end.
void appendAudioEvent(std::string& out, const std::int16_t* samples, std::size_t count, int rate);

class Module {
public:
    // `mbrola` and `voice` are the synthesiser's and the voice's paths, found at start; `problem` is why
    // the module cannot speak (told to the server at INIT), or empty. `dictionary`, opened at start and
    // kept for the module's life, gives the numbers of every text their case and gender; without it they
    // are read in the form they are written in.
    Module(ModuleConfig config, std::string mbrola, std::string voice, int sampleRate, std::string problem,
           std::optional<Morphology> dictionary = std::nullopt);

    // Serves the server on `in` and `out` until QUIT, the end of `in`, or a signal on `signals` (a
    // signalfd, or -1). Gives the exit status.
    int run(int in, int out, int signals);

private:
    void handle(Request& request);
    void answer(std::string line) { outbox_.add(std::move(line) + "\n"); }
    void event(std::string line) { outbox_.add(std::move(line) + "\n"); }
    void log(int level, const std::string& line);

    void speak(const Request& request);
    void soundIcon(const std::string& name);
    // Ends the message under way: mbrola killed, the sound not yet sent dropped when asked (a STOP; a
    // PAUSE keeps what goes before its mark), the event given (703 STOP or 704 PAUSE) after a BEGIN if
    // none was given yet.
    void endSpeech(std::string_view endEvent, bool dropSound);

    // One step of the message under way; each is taken when poll says its descriptor is ready.
    void feedSynthesiser();
    void takeSamples();
    void transcribeMore();
    void sendSamples(const std::int16_t* samples, std::size_t count);
    void sendMark(TimedMark& mark);
    void begin();
    void finishMessage();
    // Starts the next message's mbrola while nothing is spoken, so that a message's first sound does not
    // wait for mbrola to start and read its voice.
    void prepareSynthesiser();

    ModuleConfig config_;
    std::string mbrola_;
    std::string voice_;
    int sampleRate_;
    std::string problem_;
    std::optional<Morphology> dictionary_;
    int logLevel_ = 3;
    int debugFd_ = -1;

    ProtocolReader reader_;
    Outbox outbox_;
    VoiceSettings settings_;
    bool quit_ = false;

    // The message under way.
    Synthesiser synthesiser_;
    bool speaking_ = false;
    std::uint64_t message_ = 0;  // counts the messages begun and ended
    bool begun_ = false;         // 701 BEGIN given
    bool pauseAsked_ = false;    // PAUSE came: stop at the next of the server's own marks
    std::optional<PhoStream> stream_;
    std::string pho_;  // phoneme text for mbrola not yet written
    std::size_t phoWritten_ = 0;
    std::deque<TimedMark> marks_;  // marks not yet reached, in order
    double samplesPerMs_ = 16;     // samples per ms of phoneme duration, the time ratio applied
    double gain_ = 1.5;
    std::uint64_t samplesSent_ = 0;
    std::string carry_;  // a sample's first byte, when a read ended inside it
};

}  // namespace mowa::speechd
