#include "prep/conversion_run.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace mowa {

namespace {

constexpr bool isSentenceMark(unsigned char c) {
    return c == '.' || c == '!' || c == '?';
}

constexpr std::string_view noMarkMessage = "Nie rozpoznano Prozodii!!!";

// Appends `bytes` to the sentence as a CharList's string gives them back: every backslash twice.
void appendDoubled(std::string& sentence, std::string_view bytes) {
    for (std::size_t slash = bytes.find('\\'); slash != std::string_view::npos; slash = bytes.find('\\')) {
        sentence.append(bytes.substr(0, slash + 1));
        sentence.push_back('\\');
        bytes.remove_prefix(slash + 1);
    }
    sentence.append(bytes);
}

// Cuts `text` into sentences and transcribes each onto transcript.phoText. True when the text held a
// sentence mark.
bool transcribeText(std::string_view text, Transcript& transcript, Console& console) {
    // The sentence is built straight into one string, reused from sentence to sentence, with what a
    // sentence list would give: its characters and its mark, backslashes doubled.
    std::string sentence;
    bool markSeen = false;

    const std::size_t length = text.size();
    for (std::size_t j = 0; j < length; ++j) {
        // Everything up to the next mark joins the sentence as it is: line ends, spaces, NULs, any byte.
        const auto* mark = std::find_if(text.begin() + j, text.end(),
                                        [](char c) { return isSentenceMark(static_cast<unsigned char>(c)); });
        const std::size_t at = static_cast<std::size_t>(mark - text.begin());
        // Text after the last mark is never spoken, so it is not even collected.
        if (at == length) break;
        appendDoubled(sentence, text.substr(j, at - j));
        j = at;

        markSeen = true;
        const unsigned char lookahead = j + 1 < length ? static_cast<unsigned char>(text[j + 1]) : '0';
        // In a run of marks only the last one is kept; it closes the sentence.
        if (isSentenceMark(lookahead)) continue;

        sentence.push_back(text[j]);
        transcript.sentenceBuffer.empty();
        transcribeSentence(sentence, transcript, console);
        sentence.clear();
    }
    return markSeen;
}

// Texts of at least two of these are cut into parts transcribed side by side, one per processor.
constexpr std::size_t partBytes = 1024 * 1024;
constexpr unsigned mostParts = 8;

// The end of the first sentence that ends at or after `from`: just past a mark that no mark follows.
// Every sentence after it starts there, whatever came before, so a part may start there too.
std::size_t afterSentenceFrom(std::string_view text, std::size_t from) {
    for (std::size_t j = from; j < text.size(); ++j)
        if (isSentenceMark(static_cast<unsigned char>(text[j])) &&
            (j + 1 == text.size() || !isSentenceMark(static_cast<unsigned char>(text[j + 1]))))
            return j + 1;
    return text.size();
}

// transcribeText over a long text, in parts cut between sentences, each part on a thread of its own.
// Each sentence is transcribed from its own bytes alone, so the parts' phoneme texts, joined in order,
// are the text's; the console lines the later parts write are kept and written after the earlier
// parts', in the order a single pass would have written them.
bool transcribeInParts(std::string_view text, Transcript& transcript, Console& console) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({processors, mostParts, text.size() / partBytes});
    if (wanted < 2) return transcribeText(text, transcript, console);

    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start < text.size() && parts.size() < wanted;) {
        const std::size_t end =
            parts.size() + 1 == wanted ? text.size() : afterSentenceFrom(text, start + text.size() / wanted);
        parts.push_back(text.substr(start, end - start));
        start = end;
    }

    struct Later {
        Transcript transcript;
        StringConsole console;
    };
    std::vector<Later> later(parts.size() - 1);
    std::vector<std::future<bool>> done;
    // Where no thread can be started, a part runs on this thread when its result is asked for.
    for (std::size_t i = 1; i < parts.size(); ++i)
        done.push_back(std::async(std::launch::async | std::launch::deferred, [&parts, &later, i] {
            return transcribeText(parts[i], later[i - 1].transcript, later[i - 1].console);
        }));
    bool markSeen = transcribeText(parts[0], transcript, console);
    for (std::size_t i = 0; i < later.size(); ++i) {
        markSeen = done[i].get() || markSeen;
        if (!later[i].console.text.empty()) {
            console.write(later[i].console.text);
            console.flush();
        }
        transcript.phoText.append(std::move(later[i].transcript.phoText));
    }
    return markSeen;
}

}  // namespace

RunResult processText(std::string_view text, Transcript& transcript, Console& console, PhoOutput& output) {
    transcript.phoText = CharList{};
    const bool markSeen = transcribeInParts(text, transcript, console);

    if (!markSeen) {
        console.write("\n");
        console.writeLine(noMarkMessage);
        return {RunOutcome::noMark, {}};
    }
    const std::int64_t phoLength = transcript.phoText.length();
    printPhoText(transcript.phoText, phoLength, console);
    if (auto failure = writePhoFileAndPlay(transcript.phoText, phoLength, output))
        return {RunOutcome::phoFileFailed, std::move(*failure)};
    return {RunOutcome::spoken, {}};
}

void printPhoText(const CharList& text, std::int64_t length, Console& console) {
    text.writeString(length, [&console](std::string_view piece) { console.write(piece); });
}

std::optional<std::string> writePhoFileAndPlay(const CharList& text, std::int64_t length, PhoOutput& output) {
    if (auto failure = output.writePhoFile(text, length)) return failure;
    output.startPlayer();
    return std::nullopt;
}

}  // namespace mowa
