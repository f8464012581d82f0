/*
 * Runs the speech-dispatcher module as one poll loop over the server's input and output, mbrola's
 * input and output, and the signal descriptor. Requests parsed by `reader_` go to `handle`, whose
 * answers and events queue in `outbox_` until the non-blocking output takes them. A speak request
 * builds a stream of pieces, and `transcribeMore` turns it into phoneme text a sentence at a time
 * for `feedSynthesiser` to write to mbrola. `takeSamples` reads mbrola's samples and scales them,
 * and `sendSamples` turns them into AUDIO events with each index mark placed at its sample
 * position. `message_` counts messages, so readiness seen for an ended message is ignored.
 */
#include "speechd/module.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mowa::speechd {

namespace {

// Samples are copied byte for byte into events that say big_endian=0, which holds only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "samples are sent as little-endian");

// Up to 250 ms of sound in one AUDIO event at 16 kHz: the server starts playing the first as soon as it
// has it, and a STOP drops whatever it has not played.
constexpr std::size_t mostSamplesPerEvent = 4000;
// mbrola is not read while this much waits for the server, which takes sound no faster than it plays it.
constexpr std::size_t mostWaiting = 256 * 1024;
// The next sentence is transcribed once less than this waits to go to mbrola.
constexpr std::size_t fewPhonemeBytes = 4096;
// The server's own marks, at which it pauses a message.
constexpr std::string_view serverMarkPrefix = "__spd_";

// Four decimals for mbrola's ";; T=" and ";; F=" lines: 1.5 gives "1.5000".
std::string ratio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

}  // namespace

// `bytes_` totals the unwritten bytes of the whole queue; run reads no more from mbrola while it
// reaches mostWaiting.
void Outbox::add(std::string message, bool sound) {
    bytes_ += message.size();
    queue_.push_back({std::move(message), sound});
}

// Sound entries (AUDIO events and index marks) are removed and their sizes taken off `bytes_`.
// Answers keep their order, and a partly written front entry is kept whatever it is.
void Outbox::dropSound() {
    std::deque<Entry> kept;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A message already begun is finished, or the server would read the rest as something else.
        if (queue_[i].sound && !(i == 0 && written_ > 0)) {
            bytes_ -= queue_[i].bytes.size();
            continue;
        }
        kept.push_back(std::move(queue_[i]));
    }
    queue_ = std::move(kept);
}

// `written_` is the offset into the front entry, so a partial write resumes where it stopped.
// Gives 0 when the queue empties or the descriptor is full (EAGAIN), and any other errno as the
// failure.
int Outbox::writeTo(int fd) {
    while (!queue_.empty()) {
        Entry& first = queue_.front();
        const ssize_t n = ::write(fd, first.bytes.data() + written_, first.bytes.size() - written_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN ? 0 : errno;
        }
        written_ += static_cast<std::size_t>(n);
        bytes_ -= static_cast<std::size_t>(n);
        if (written_ == first.bytes.size()) {
            queue_.pop_front();
            written_ = 0;
        }
    }
    return 0;
}

// A 16 kHz block of 4000 samples holds 8000 sample bytes after the header and NUL. A byte 0x0A
// goes as 0x7D 0x2A and a byte 0x7D as 0x7D 0x5D, so the reserve can fall short when escapes
// occur.
void appendAudioEvent(std::string& out, const std::int16_t* samples, std::size_t count, int rate) {
    out += "705-bits=16\n705-num_channels=1\n705-sample_rate=" + std::to_string(rate) +
           "\n705-num_samples=" + std::to_string(count) + "\n705-big_endian=0\n705-AUDIO";
    out.push_back('\0');
    // A line end or the escape byte itself goes as the escape byte and the byte with bit 5 flipped.
    constexpr char escape = 0x7D;
    const auto* bytes = reinterpret_cast<const char*>(samples);
    out.reserve(out.size() + 2 * count + 16);
    for (std::size_t i = 0; i < 2 * count; ++i) {
        const char b = bytes[i];
        if (b == '\n' || b == escape) {
            out.push_back(escape);
            out.push_back(static_cast<char>(b ^ 0x20));
        } else {
            out.push_back(b);
        }
    }
    out += "\n705 AUDIO\n";
}

Module::Module(ModuleConfig config, std::string mbrola, std::string voice, int sampleRate,
               std::string problem, std::optional<Morphology> dictionary)
    : config_(std::move(config)),
      mbrola_(std::move(mbrola)),
      voice_(std::move(voice)),
      sampleRate_(sampleRate),
      problem_(std::move(problem)),
      dictionary_(std::move(dictionary)),
      synthesiser_(mbrola_, voice_) {}

// Logged only when `level` is at most `logLevel_`; level 1 (failures) passes at every level above
// 0. Failed log writes are ignored.
void Module::log(int level, const std::string& line) {
    if (level > logLevel_) return;
    const std::string text = "sd_mowa: " + line + "\n";
    // The log is the server's module log (our standard error) and the debugging file, when one is open.
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    if (debugFd_ >= 0) ignored = ::write(debugFd_, text.data(), text.size());
}

// The output is non-blocking so a slow server cannot stall reading requests or mbrola; unsent
// bytes wait in `outbox_`.
int Module::run(int in, int out, int signals) {
    ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
    std::vector<Request> requests;
    std::vector<char> buffer(64 * 1024);
    int status = 0;
    while (!quit_) {
        // poll ignores a negative descriptor, and that is how each source is switched off for a
        // turn.
        enum { input, output, samples, phonemes, stops, count };
        pollfd fds[count];
        fds[input] = {in, POLLIN, 0};
        fds[output] = {outbox_.empty() ? -1 : out, POLLOUT, 0};
        // While a block is read, no event may come between its first answer and its last.
        const bool wantSamples = speaking_ && synthesiser_.output() >= 0 && outbox_.bytes() < mostWaiting &&
                                 !reader_.insideBlock();
        fds[samples] = {wantSamples ? synthesiser_.output() : -1, POLLIN, 0};
        // mbrola's input is watched only while phoneme text is left to write.
        fds[phonemes] = {speaking_ && phoWritten_ < pho_.size() ? synthesiser_.input() : -1, POLLOUT, 0};
        fds[stops] = {signals, POLLIN, 0};
        // When more could be transcribed, poll is told not to wait, so `transcribeMore` runs this
        // same turn; otherwise it waits for any descriptor.
        const bool moreToTranscribe = speaking_ && stream_ && pho_.size() - phoWritten_ < fewPhonemeBytes;
        if (::poll(fds, count, moreToTranscribe ? 0 : -1) < 0) {
            if (errno == EINTR) continue;
            log(1, std::string("poll failed: ") + std::strerror(errno));
            status = 1;
            break;
        }
        if (fds[stops].revents != 0) {
            signalfd_siginfo info{};
            // The read takes the pending signal off the descriptor and gives its number for the
            // log, for example 15 for SIGTERM.
            [[maybe_unused]] ssize_t ignored = ::read(signals, &info, sizeof info);
            log(3, "ended by signal " + std::to_string(info.ssi_signo));
            break;
        }
        // What poll saw of mbrola holds only for the message it saw: a STOP or QUIT just read may have
        // ended it.
        const std::uint64_t polledMessage = message_;
        if (fds[input].revents != 0) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            // 0 is the server's end of input; EINTR and EAGAIN just wait for the next turn.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                log(4, "the server closed the module's input");
                break;
            }
            if (n > 0) {
                reader_.read(std::string_view(buffer.data(), static_cast<std::size_t>(n)), requests);
                // Once `quit_` is set (QUIT, or INIT with a problem), later requests of the same
                // read are not handled.
                for (Request& request : requests)
                    if (!quit_) handle(request);
                requests.clear();
            }
        }
        // After a STOP, for example, mbrola is killed and started again, and this poll never saw
        // the new process's descriptors.
        if (speaking_ && message_ == polledMessage) {
            if (fds[phonemes].revents != 0) feedSynthesiser();
            if (fds[samples].revents != 0) takeSamples();
        }
        transcribeMore();
        // Any write error other than a full descriptor ends the loop with status 1.
        if (const int error = outbox_.writeTo(out); error != 0) {
            log(1, std::string("cannot write to the server: ") + std::strerror(error));
            status = 1;
            break;
        }
    }
    synthesiser_.kill();
    // What is left to say (QUIT's answer) goes out before the module ends.
    ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) & ~O_NONBLOCK);
    outbox_.writeTo(out);
    if (debugFd_ >= 0) ::close(debugFd_);
    return status;
}

// Text commands come in twice: first with `opensBlock` for the 202 answer, then with the block's
// text. Settings commands break out of the switch to the code after it.
void Module::handle(Request& request) {
    switch (request.command) {
        case Command::init:
            if (problem_.empty()) {
                answer("299-mowa: the Polish voice pl1 through mbrola");
                answer("299 OK LOADED SUCCESSFULLY");
                prepareSynthesiser();
            } else {
                log(1, problem_);
                answer("399-" + problem_);
                answer("399 ERR CANT INIT MODULE");
                quit_ = true;
            }
            return;
        case Command::speak:
        case Command::character:
        case Command::key:
        case Command::soundIcon:
            if (request.opensBlock) {
                answer("202 OK RECEIVING MESSAGE");
                return;
            }
            // Checks in order: too long, then busy, unusable or empty, then more than one line for
            // CHAR, KEY or SOUND_ICON, which take one line.
            if (request.problem == BlockProblem::tooLong) {
                log(2, "a message longer than " + std::to_string(ProtocolReader::mostTextBytes) +
                           " bytes refused");
                answer("301 ERROR CANT SPEAK");
            } else if (speaking_ || !problem_.empty() || request.text.empty()) {
                answer("301 ERROR CANT SPEAK");
            } else if (request.command != Command::speak && request.lines > 1) {
                answer("305 DATA MORE THAN ONE LINE");
            } else if (request.command == Command::soundIcon) {
                answer("200 OK SPEAKING");
                soundIcon(request.text);
            } else {
                speak(request);
            }
            return;
        case Command::set:
        case Command::audio:
        case Command::logLevel:
            break;
        case Command::stop:
            // STOP drops queued sound so playing stops soon; when nothing is spoken it gets no
            // answer.
            if (speaking_) endSpeech("703 STOP", true);
            return;
        case Command::pause:
            // PAUSE is only noted; the speech ends at the next server mark the sound reaches
            // (sendMark).
            if (speaking_) pauseAsked_ = true;
            return;
        case Command::listVoices:
            answer("200-pl1\tpl\tnone");
            answer("200 OK VOICE LIST SENT");
            return;
        case Command::debug: {
            char word[8] = {}, onOff[8] = {};
            char file[4096] = {};
            // The field widths keep each word inside its buffer: "DEBUG ON /tmp/log" gives 3
            // words. A file name ends at its first blank.
            const int words = std::sscanf(request.text.c_str(), "%7s %7s %4095s", word, onOff, file);
            if (std::string_view(word) != "DEBUG") {
                answer("300 ERR UNKNOWN COMMAND");
            } else if (words == 2 && std::string_view(onOff) == "OFF") {
                if (debugFd_ >= 0) ::close(debugFd_);
                debugFd_ = -1;
                answer("200 OK DEBUGGING OFF");
            } else if (words == 3 && std::string_view(onOff) == "ON") {
                const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                if (fd < 0) {
                    answer("303 CANT OPEN CUSTOM DEBUG FILE");
                } else {
                    // The old file is closed only once the new one has opened, so a failed open
                    // keeps debugging where it was.
                    if (debugFd_ >= 0) ::close(debugFd_);
                    debugFd_ = fd;
                    answer("200 OK DEBUGGING ON");
                }
            } else {
                answer("302 ERROR BAD SYNTAX");
            }
            return;
        }
        case Command::quit:
            // The count moves on so mbrola readiness from this turn is not acted on after the
            // kill.
            ++message_;
            synthesiser_.kill();
            speaking_ = false;
            answer("210 OK QUIT");
            quit_ = true;
            return;
        case Command::unknown:
            answer("300 ERR UNKNOWN COMMAND");
            return;
    }

    // The settings blocks.
    if (request.opensBlock) {
        answer(request.command == Command::set     ? "203 OK RECEIVING SETTINGS"
               : request.command == Command::audio ? "207 OK RECEIVING AUDIO SETTINGS"
                                                   : "207 OK RECEIVING LOGLEVEL SETTINGS");
        return;
    }
    if (request.problem != BlockProblem::none) {
        answer("302 ERROR BAD SYNTAX");
        return;
    }
    if (request.command == Command::set) {
        // Values go into `settings_`, which the next speak request reads for rate, pitch, volume
        // and text options.
        answer(applySettings(request.params, settings_) ? "203 OK SETTINGS RECEIVED"
                                                        : "303 ERROR INVALID PARAMETER OR VALUE");
        return;
    }
    if (request.command == Command::logLevel) {
        for (const auto& [name, value] : request.params) {
            // Each parameter must be log_level with one digit 0 to 5, so "3" sets level 3. The
            // first bad one answers 303 and keeps the levels set before it, and an empty block
            // answers OK.
            if (name != "log_level" || value.size() != 1 || value[0] < '0' || value[0] > '5') {
                answer("303 ERROR INVALID PARAMETER OR VALUE");
                return;
            }
            logLevel_ = value[0] - '0';
        }
        answer("203 OK LOGLEVEL SET");
        return;
    }
    // AUDIO: the sound goes through the server, which plays it where its own setting says.
    for (const auto& [name, value] : request.params) {
        // Only this parameter is checked; any other AUDIO parameter is accepted and not used.
        if (name == "audio_output_method" && value != "server") {
            answer("300-mowa sends its sound through the server only (audio_output_method=server), not " +
                   value);
            answer("300 MODULE ERROR");
            return;
        }
    }
    answer("203 OK AUDIO INITIALIZED");
}

// The pieces are built before mbrola is checked. A failed start answers 301 and leaves every field
// as it was.
void Module::speak(const Request& request) {
    std::vector<Piece> pieces =
        request.command == Command::speak
            ? piecesOfText(request.text, settings_, config_.normalize, dictionary_ ? &*dictionary_ : nullptr)
        : request.command == Command::character ? piecesOfCharacter(request.text, settings_)
                                                : piecesOfKey(request.text, settings_);
    if (!synthesiser_.alive()) {
        if (const std::string error = synthesiser_.start(); !error.empty()) {
            log(1, error);
            answer("301 ERROR CANT SPEAK");
            return;
        }
    }
    answer("200 OK SPEAKING");
    // A new message number, so readiness polled for the one before is ignored.
    ++message_;
    speaking_ = true;
    begun_ = false;
    pauseAsked_ = false;
    stream_.emplace(std::move(pieces), config_.prosody);
    // mbrola reads the ";; T=" (time) and ";; F=" (pitch) lines before any phoneme. Marks are
    // timed in phoneme milliseconds, so `samplesPerMs_` scales the rate by the time ratio. At
    // 16000 Hz and T=1.5 that is 24 samples a millisecond.
    const double time = timeRatio(settings_.rate);
    pho_ = ";; T=" + ratio(time) + "\n;; F=" + ratio(pitchRatio(settings_.pitch)) + "\n";
    phoWritten_ = 0;
    marks_.clear();
    samplesPerMs_ = sampleRate_ / 1000.0 * time;
    gain_ = volumeRatio(settings_.volume);
    samplesSent_ = 0;
    carry_.clear();
    // The first sentence goes to mbrola at once; the rest follow as it speaks.
    transcribeMore();
}

// The icon is not spoken: the server gets BEGIN, then 706 with the file's path when it is valid,
// then END, and mbrola is not used.
void Module::soundIcon(const std::string& name) {
    begun_ = false;
    begin();
    // Only a file of the icon folder itself: a name is never a path.
    const std::string path = config_.soundIconFolder + name;
    struct stat status {};
    // Anything with '/', "." or "..", a missing file or a non-regular file sends only BEGIN and
    // END.
    if (!config_.soundIconFolder.empty() && name.find('/') == std::string::npos && name != "." &&
        name != ".." && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        event("706-" + path);
        event("706 ICON");
    }
    event("702 END");
}

void Module::transcribeMore() {
    // Returns at once unless 4096 bytes or fewer wait to be written to mbrola.
    if (!speaking_ || !stream_ || pho_.size() - phoWritten_ >= fewPhonemeBytes) return;
    // The written prefix is dropped first, so `pho_` holds only unsent text before the next
    // sentence is appended.
    pho_.erase(0, phoWritten_);
    phoWritten_ = 0;
    std::vector<TimedMark> found;
    // When `next` gives false the stream is exhausted and reset; `feedSynthesiser` then closes
    // mbrola's input once all is written.
    if (!stream_->next(pho_, found)) stream_.reset();
    for (TimedMark& mark : found) marks_.push_back(std::move(mark));
    feedSynthesiser();
}

void Module::feedSynthesiser() {
    while (phoWritten_ < pho_.size() && synthesiser_.input() >= 0) {
        const ssize_t n = ::write(synthesiser_.input(), pho_.data() + phoWritten_, pho_.size() - phoWritten_);
        if (n < 0) {
            if (errno == EINTR) continue;
            // mbrola's pipe is full; poll reports when it can take more.
            if (errno == EAGAIN) return;
            // mbrola is gone: its sound ends with what it made, and the message with it.
            log(2, std::string("cannot write to mbrola: ") + std::strerror(errno));
            stream_.reset();
            pho_.clear();
            phoWritten_ = 0;
            synthesiser_.closeInput();
            return;
        }
        phoWritten_ += static_cast<std::size_t>(n);
    }
    if (phoWritten_ == pho_.size()) {
        pho_.clear();
        phoWritten_ = 0;
        // Closing the input lets mbrola finish and end its output, and that end becomes the
        // message's END in `takeSamples`.
        if (!stream_) synthesiser_.closeInput();
    }
}

void Module::takeSamples() {
    std::int16_t samples[8192];
    char* bytes = reinterpret_cast<char*>(samples);
    const std::size_t carried = carry_.size();
    // A byte left over from the last read begins the buffer, so samples stay aligned. Carrying 1
    // byte and reading 5 gives 6 bytes and 3 samples with nothing carried; reading 7 with nothing
    // carried gives 3 samples and 1 byte carried.
    if (carried > 0) bytes[0] = carry_[0];
    const ssize_t n = ::read(synthesiser_.output(), bytes + carried, sizeof samples - carried);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // End of mbrola's output, or a read error, ends the message.
    if (n <= 0) {
        finishMessage();
        return;
    }
    const std::size_t total = carried + static_cast<std::size_t>(n);
    carry_.assign(bytes + total - total % 2, total % 2);
    const std::size_t count = total / 2;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples[i] * gain_), -32768L, 32767L));
    sendSamples(samples, count);
}

// Sound is cut into events of at most 4000 samples, and each event ends at the next mark's
// position so the mark falls between them. With 1000 sent, a mark at 1500 and 4000 new samples,
// the pieces are 500, then the mark, then 3500.
void Module::sendSamples(const std::int16_t* samples, std::size_t count) {
    const auto markAt = [this](const TimedMark& mark) {
        return static_cast<std::uint64_t>(std::llround(std::max(0.0, mark.ms) * samplesPerMs_));
    };
    std::size_t done = 0;
    // `speaking_` is checked again because a mark can end the speech (PAUSE), and the samples left
    // are then dropped.
    while (speaking_) {
        // The marks the sound has reached go before the sound after them.
        while (speaking_ && !marks_.empty() && markAt(marks_.front()) <= samplesSent_)
            sendMark(marks_.front());
        if (!speaking_ || done == count) return;
        std::size_t piece = std::min(count - done, mostSamplesPerEvent);
        // The loop above has sent every mark at or before `samplesSent_`, so this difference is
        // positive.
        if (!marks_.empty()) piece = std::min<std::size_t>(piece, markAt(marks_.front()) - samplesSent_);
        begin();
        std::string message;
        appendAudioEvent(message, samples + done, piece, sampleRate_);
        outbox_.add(std::move(message), true);
        done += piece;
        samplesSent_ += piece;
    }
}

void Module::sendMark(TimedMark& mark) {
    begin();
    // Marks are queued as sound, so a STOP drops the ones not yet sent along with the audio.
    outbox_.add("700-" + mark.name + "\n700 INDEX MARK\n", true);
    // Read before pop_front, which destroys the mark `mark` refers to.
    const bool pauseHere = pauseAsked_ && std::string_view(mark.name).starts_with(serverMarkPrefix);
    marks_.pop_front();
    // The server pauses at its own mark; the speech ends there, the sound before it still played.
    if (pauseHere) endSpeech("704 PAUSE", false);
}

void Module::begin() {
    if (begun_) return;
    event("701 BEGIN");
    begun_ = true;
}

// Marks left over are sent first. If one of them paused the speech, that already ended the message
// and nothing more is sent.
void Module::finishMessage() {
    if (stream_) log(2, "mbrola ended before the message did");
    // Marks the sound did not quite reach (its length differs from the phonemes' by a few samples) are
    // reached at its end.
    while (speaking_ && !marks_.empty()) sendMark(marks_.front());
    if (!speaking_) return;
    begin();
    event("702 END");
    // Then mbrola is killed and the state reset, and a new mbrola is started so the next message
    // need not wait for it.
    ++message_;
    synthesiser_.kill();
    speaking_ = false;
    stream_.reset();
    pho_.clear();
    phoWritten_ = 0;
    prepareSynthesiser();
}

// BEGIN goes out first if the message had none, so the server always sees BEGIN before STOP or
// PAUSE. A pause keeps queued sound, so the part before the mark still plays.
void Module::endSpeech(std::string_view endEvent, bool dropSound) {
    ++message_;
    synthesiser_.kill();
    if (dropSound) outbox_.dropSound();
    begin();
    event(std::string(endEvent));
    speaking_ = false;
    pauseAsked_ = false;
    stream_.reset();
    pho_.clear();
    phoWritten_ = 0;
    marks_.clear();
    carry_.clear();
    prepareSynthesiser();
}

void Module::prepareSynthesiser() {
    // Nothing is started while the module cannot speak or while a process runs. A failed start is
    // only logged, because `speak` tries again.
    if (!problem_.empty() || synthesiser_.running()) return;
    if (const std::string error = synthesiser_.start(); !error.empty()) log(2, error);
}

}  // namespace mowa::speechd
