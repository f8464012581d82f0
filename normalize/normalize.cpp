#include "normalize/normalize.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "normalize/char_classes.h"
#include "normalize/lexicon.h"
#include "normalize/output_buffer.h"
#include "normalize/tagger.h"
#include "normalize/verbalizers.h"

namespace mowa {

namespace {

using namespace normalize;

// Texts of at least two of these are cut into parts normalised side by side, one a processor.
constexpr std::size_t partBytes = 1024 * 1024;
constexpr unsigned mostParts = 8;

// Words are a little longer than the digits and signs they stand for: an eighth more room is enough
// for most texts, and the buffer doubles for the rest.
std::size_t roomFor(std::size_t bytes) {
    return bytes + bytes / 8;
}

// The memory of a text that may be given back as the text is read, and how far it has been.
struct Release {
    unsigned char* memory = nullptr;  // none: the text is only lent
    std::size_t room = 0;
    std::size_t from = 0;  // no earlier: what another part may still look at lies before it
    // What lies this far behind the part read is never looked at again: the words before a token are a
    // few dozen bytes, and no token holds a line end.
    static constexpr std::size_t behind = 64 * 1024;
    static constexpr std::size_t every = 1024 * 1024;

    void upTo(std::size_t read) {
        if (memory == nullptr || read < from + behind + every) return;
        forgetMemory(memory, room, from, read - behind);
        from = read - behind;
    }
};

// The tokens that start in text[from, to), read into `out` with the bytes between them.
void normalizePart(std::string_view text, std::size_t from, std::size_t to, const Morphology* morphology,
                   OutputBuffer& out, Release release) {
    Lexicon lexicon(morphology);
    Tagger tagger(text, lexicon, from, to);
    std::size_t copied = from;
    Token token;
    while (tagger.next(token)) {
        release.upTo(copied);
        out.append(text.substr(copied, token.begin - copied));
        if (!out.empty() && isLetter(out.back())) out.push(' ');
        Words words(out);
        verbalize(token, words);
        copied = token.end;
        if (copied < text.size() && isLetter(static_cast<unsigned char>(text[copied]))) out.push(' ');
    }
    out.append(text.substr(copied, to - copied));
}

// Where the text may be cut near `at`: just after the next line end. No token holds a line end, and
// none looks past one for what governs it, so the parts read as the whole text does.
std::size_t cutAfterLine(std::string_view text, std::size_t at) {
    const std::size_t lineEnd = text.find('\n', at);
    return lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
}

// Joins the threads it holds when it goes, however the part on the calling thread ends.
struct Workers {
    std::vector<std::thread> threads;
    ~Workers() {
        for (std::thread& thread : threads)
            if (thread.joinable()) thread.join();
    }
};

// Where a part's memory may start to be given back: past the blanks at its start and some way into its
// first words, which the part before it may look at to see whether a dot of its ends a sentence.
std::size_t releasableFrom(std::string_view text, std::size_t cut) {
    while (cut < text.size() && isBlank(static_cast<unsigned char>(text[cut]))) ++cut;
    return cut + Release::behind;
}

unsigned partsFor(std::string_view text) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return text.size() < 2 * partBytes ? 1 : std::min(processors, mostParts);
}

ByteBuffer normalizeInParts(std::string_view text, const Morphology* morphology, unsigned parts,
                            ByteBuffer* release) {
    std::vector<std::size_t> cuts = {0};
    for (unsigned k = 1; k < parts; ++k) {
        const std::size_t cut = cutAfterLine(text, std::max(cuts.back(), text.size() / parts * k));
        if (cut < text.size()) cuts.push_back(cut);
    }
    cuts.push_back(text.size());

    // The text's memory, where it may be given back, for each part.
    const auto releaseFor = [&](std::size_t k) {
        Release r;
        if (release == nullptr) return r;
        r.memory = reinterpret_cast<unsigned char*>(release->data());
        r.room = release->room();
        r.from = k == 0 ? 0 : releasableFrom(text, cuts[k]);
        return r;
    };
    OutputBuffer out(roomFor(text.size()));
    if (cuts.size() == 2) {
        normalizePart(text, 0, text.size(), morphology, out, releaseFor(0));
        return std::move(out).take();
    }
    // The first part on this thread into the text's own buffer, each other on a thread of its own; their
    // words then go after the first's in order.
    const std::size_t others = cuts.size() - 2;
    std::vector<OutputBuffer> outs;
    outs.reserve(others);
    for (std::size_t k = 1; k <= others; ++k) outs.emplace_back(roomFor(cuts[k + 1] - cuts[k]));
    std::vector<std::exception_ptr> failures(others);
    std::size_t started = 0;
    {
        Workers workers;
        for (; started < others; ++started) {
            const std::size_t k = started + 1;
            try {
                workers.threads.emplace_back([&, k] {
                    try {
                        normalizePart(text, cuts[k], cuts[k + 1], morphology, outs[k - 1], releaseFor(k));
                    } catch (...) {
                        failures[k - 1] = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: this thread reads the parts left
            }
        }
        normalizePart(text, 0, cuts[1], morphology, out, releaseFor(0));
        for (std::size_t k = started + 1; k <= others; ++k)
            normalizePart(text, cuts[k], cuts[k + 1], morphology, outs[k - 1], releaseFor(k));
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    for (OutputBuffer& part : outs) out.appendAndRelease(std::move(part));
    return std::move(out).take();
}

}  // namespace

ByteBuffer normalizeText(std::string_view text, const Morphology* morphology) {
    return normalizeInParts(text, morphology, partsFor(text), nullptr);
}

ByteBuffer normalizeText(ByteBuffer&& text, const Morphology* morphology) {
    ByteBuffer taken = std::move(text);
    return normalizeInParts(taken.view(), morphology, partsFor(taken.view()), &taken);
}

ByteBuffer normalizeTextInParts(std::string_view text, const Morphology* morphology, unsigned parts) {
    return normalizeInParts(text, morphology, parts, nullptr);
}

}  // namespace mowa
