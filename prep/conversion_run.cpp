#include "prep/conversion_run.h"

#include <algorithm>

namespace mowa {

namespace {

constexpr bool isSentenceMark(unsigned char c) {
    return c == '.' || c == '!' || c == '?';
}

constexpr std::string_view noMarkMessage = "Nie rozpoznano Prozodii!!!";

}  // namespace

RunResult processText(std::string_view text, Transcript& transcript, Console& console, PhoOutput& output) {
    CharList sentence;
    transcript.phoText = CharList{};
    bool markSeen = false;

    const std::size_t length = text.size();
    for (std::size_t j = 0; j < length; ++j) {
        // Everything up to the next mark joins the sentence as it is: line ends, spaces, NULs, any byte.
        const auto* mark = std::find_if(text.begin() + j, text.end(),
                                        [](char c) { return isSentenceMark(static_cast<unsigned char>(c)); });
        const std::size_t at = static_cast<std::size_t>(mark - text.begin());
        sentence.append(text.substr(j, at - j));
        if (at == length) break;
        j = at;

        markSeen = true;
        const unsigned char lookahead = j + 1 < length ? static_cast<unsigned char>(text[j + 1]) : '0';
        // In a run of marks only the last one is kept; it closes the sentence.
        if (isSentenceMark(lookahead)) continue;

        sentence.push(static_cast<unsigned char>(text[j]));
        sentence.push(0);
        transcript.sentenceBuffer.empty();
        std::string s = *sentence.toString();
        sentence = CharList{};
        transcribeSentence(s, transcript, console);
    }
    // Text after the last mark stays in `sentence` and is dropped with it.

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
