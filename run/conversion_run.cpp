#include "run/conversion_run.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "normalize/normalize.h"
#include "run/speech_text.h"
#include "text/char_list.h"

namespace mowa {

namespace {

constexpr bool isSentenceMark(unsigned char c) {
    return c == '.' || c == '!' || c == '?';
}

constexpr std::string_view noMarkMessage = "Nie rozpoznano Prozodii!!!";

// Cuts `text` into sentences and transcribes each into `sink` with the prosody asked for, as the shared
// speech text does; text after the last mark is never spoken. True when the text held a sentence mark: a
// text with one has a sentence, since a run of marks ends with a mark that is kept.
bool transcribeText(std::string_view text, PhoTextSink& sink, Console& console, Prosody prosody) {
    SpeechText speech(text, TextAfterLastMark::dropped, &console, prosody);
    bool markSeen = false;
    while (speech.next(sink)) markSeen = true;
    return markSeen;
}

// Texts of at least two of these are cut into pieces transcribed side by side, on one thread per
// processor. A piece's lines are about eleven times its size and wait in memory until the pieces before
// it have gone on, so pieces are kept small and only a few of them are under way at a time.
constexpr std::size_t pieceBytes = 64 * 1024;
constexpr unsigned mostThreads = 8;
constexpr std::size_t piecesPerThread = 2;
constexpr std::size_t linesPerCharacter = 12;
// A piece this long holds one long sentence. Its lines would need about twelve times its size in a
// slot, so the calling thread transcribes it instead, when its turn comes, straight on to the run's
// output, as a text of that one sentence would be.
constexpr std::size_t inPlaceBytes = 4 * pieceBytes;

// The end of the first sentence that ends at or after `from`: just past a mark that no mark follows.
// Every sentence after it starts there, whatever came before, so a piece may start there too. `marks`
// looks through `text`, asked with a `from` that never goes back.
std::size_t afterSentenceFrom(std::string_view text, std::size_t from, MarkFinder& marks) {
    for (std::size_t j = marks.next(from); j < text.size(); j = marks.next(j + 1))
        if (j + 1 == text.size() || !isSentenceMark(static_cast<unsigned char>(text[j + 1]))) return j + 1;
    return text.size();
}

// One piece under way, in a slot reused from piece to piece. Its lines are kept until they can go on;
// their room is kept from piece to piece.
struct PieceSlot {
    PhoTextBuffer lines;
    StringConsole console;
    bool markSeen = false;
    bool inPlace = false;  // left to the calling thread
    bool done = false;
};

// Pieces of a long text, transcribed by worker threads and handed on by the calling thread in text order.
class PiecePipeline {
public:
    PiecePipeline(std::vector<std::string_view> pieces, std::size_t slots, Prosody prosody)
        : pieces_(std::move(pieces)), slots_(slots), prosody_(prosody) {}
    PiecePipeline(const PiecePipeline&) = delete;
    PiecePipeline& operator=(const PiecePipeline&) = delete;
    ~PiecePipeline() { stopWorkers(); }

    // Starts up to `wanted` workers; gives how many started.
    std::size_t startWorkers(std::size_t wanted) {
        for (std::size_t i = 0; i < wanted; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones running do the work
            }
        }
        return workers_.size();
    }

    // Hands each piece's console lines and phoneme lines on, in text order, as the workers finish them.
    // True when the text held a sentence mark.
    bool handOn(PhoTextSink& sink, Console& console) {
        bool markSeen = false;
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            PieceSlot& slot = slots_[k % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slot.done || failure_; });
                if (failure_) break;
            }
            if (slot.inPlace) {
                markSeen = transcribeText(pieces_[k], sink, console, prosody_) || markSeen;
            } else {
                if (!slot.console.text.empty()) {
                    console.write(slot.console.text);
                    console.flush();
                }
                sink.append(slot.lines.content());
                markSeen = slot.markSeen || markSeen;
            }
            {
                std::lock_guard lock(mutex_);
                slot.done = false;
                ++handedOn_;
            }
            changed_.notify_all();
        }
        stopWorkers();
        if (failure_) std::rethrow_exception(failure_);
        return markSeen;
    }

private:
    void work() {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock lock(mutex_);
                // A piece may start once the piece that last used its slot has been handed on.
                changed_.wait(lock, [&] {
                    return stopping_ || failure_ || next_ == pieces_.size() ||
                           next_ < handedOn_ + slots_.size();
                });
                if (stopping_ || failure_ || next_ == pieces_.size()) return;
                k = next_++;
            }
            PieceSlot& slot = slots_[k % slots_.size()];
            const bool inPlace = pieces_[k].size() >= inPlaceBytes;
            try {
                slot.lines.clear();
                slot.console.text.clear();
                bool markSeen = false;
                if (!inPlace) {
                    // Lines take about ten bytes per character: room for them all at once, not grown by
                    // copying, and room for the largest ordinary piece from the first, so that the slot's
                    // memory is touched once rather than made anew whenever a piece is a little larger
                    // than the last.
                    const std::size_t room = linesPerCharacter * std::max(pieces_[k].size(), 2 * pieceBytes);
                    slot.lines.reserve(room);
                    markSeen = transcribeText(pieces_[k], slot.lines, slot.console, prosody_);
                }
                std::lock_guard lock(mutex_);
                slot.markSeen = markSeen;
                slot.inPlace = inPlace;
                slot.done = true;
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    void stopWorkers() noexcept {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_)
            if (worker.joinable()) worker.join();
    }

    const std::vector<std::string_view> pieces_;
    std::vector<PieceSlot> slots_;
    const Prosody prosody_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;      // the next piece a worker takes
    std::size_t handedOn_ = 0;  // pieces whose lines have gone on
    bool stopping_ = false;
    std::exception_ptr failure_;
};

// transcribeText over a long text, in pieces cut between sentences. Each sentence is transcribed from its
// own bytes alone, so the pieces' lines, joined in order, are the text's; console lines come out in the
// order a single pass writes them, each piece's after the pieces' before it.
bool transcribeInPieces(std::string_view text, PhoTextSink& sink, Console& console, Prosody prosody) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(processors, mostThreads);
    if (threads < 2 || text.size() < 2 * pieceBytes) return transcribeText(text, sink, console, prosody);

    std::vector<std::string_view> pieces;
    MarkFinder marks(text);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.size() - start < 2 * pieceBytes
                                    ? text.size()
                                    : afterSentenceFrom(text, start + pieceBytes, marks);
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    if (pieces.size() < 2) return transcribeText(text, sink, console, prosody);

    PiecePipeline pipeline(std::move(pieces), piecesPerThread * threads, prosody);
    if (pipeline.startWorkers(threads) == 0) return transcribeText(text, sink, console, prosody);
    return pipeline.handOn(sink, console);
}

}  // namespace

RunResult convertText(CharList&& text, const RunSettings& settings, Console& console, PhoOutput& output) {
    ByteBuffer bytes = doubleBackslashes(std::move(text).take());
    // The text's own bytes are let go as it is read.
    if (settings.normalize) bytes = normalizeText(std::move(bytes), settings.dictionary);
    return processText(bytes.view(), console, output, settings.listing, settings.prosody);
}

RunResult processText(std::string_view text, Console& console, PhoOutput& output, Listing listing,
                      Prosody prosody) {
    NullConsole silent;
    Console& transcriptionConsole = listing == Listing::shown ? console : silent;
    // The draft takes the lines as they come; the run's text never has to be held in memory.
    const std::unique_ptr<PhoDraft> draft = output.startDraft();
    if (!transcribeInPieces(text, *draft, transcriptionConsole, prosody)) {
        console.write("\n");
        console.writeLine(noMarkMessage);
        return {RunOutcome::noMark, {}};
    }
    // The listing is out before the phoneme file or the sound is written, which may go to the same place
    // (-o /dev/stdout).
    if (listing == Listing::shown) draft->print(console);
    console.flush();
    if (auto failure = draft->finish()) return {RunOutcome::phoFileFailed, std::move(*failure)};
    if (auto failure = output.startPlayer()) return {RunOutcome::playerFailed, std::move(*failure)};
    return {RunOutcome::spoken, {}};
}

}  // namespace mowa
