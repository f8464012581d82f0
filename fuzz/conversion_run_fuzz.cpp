// Fuzzes the conversion run: any bytes as the text, the console and the phoneme file in memory.
// Checks what must hold for every text: the run ends normally; without a sentence mark there is only
// the message; with one, every line of the phoneme text is a phoneme line or a pause line, the text
// ends in the pause line "_ 50", the console shows the same bytes as the file, and before them only
// the fixed messages of the transcription. The same text with the natural prosody: every line a phoneme
// line with at most three pitch points or a pause line, the same phonemes in the same order, and a pause
// line at the end.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "prosody/prosody_tables.h"
#include "run/conversion_run.h"
#include "tests/memory_pho_output.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

bool isNumber(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "symbol duration 0 pitch " with a SAMPA symbol, one of the four durations and a pitch in Hz.
bool isPhonemeLine(std::string_view line) {
    if (line.size() < 2 || line.back() != ' ') return false;
    line.remove_suffix(1);
    std::string_view fields[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t space = line.find(' ');
        if ((i < 3) == (space == std::string_view::npos)) return false;
        fields[i] = line.substr(0, space);
        line = i < 3 ? line.substr(space + 1) : std::string_view{};
    }
    const std::string_view symbol = fields[0];
    if (symbol.empty() || symbol.size() > 3) return false;
    for (char c : symbol)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '~')) return false;
    const std::string_view duration = fields[1];
    if (duration != "50" && duration != "60" && duration != "70" && duration != "110") return false;
    if (fields[2] != "0" || !isNumber(fields[3])) return false;
    const int pitch = std::atoi(std::string(fields[3]).c_str());
    return pitch > 0 && pitch < 1000;
}

// A pause the natural prosody writes: one of its boundaries' pauses.
bool isBoundaryPause(int ms) {
    for (const mowa::prosody::BoundaryRow& row : mowa::prosody::boundaries)
        if (row.pause > 0 && row.pause == ms) return true;
    return false;
}

// "symbol duration [position pitch]...", with a space before the line end when there are points; or
// "_ duration". Gives the symbol, or an empty string for a line of another form.
std::string_view naturalLineSymbol(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 3) return {};
    const std::string_view symbol = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    const bool points = rest.ends_with(' ');
    if (points) rest.remove_suffix(1);
    int fields = 0, lastPosition = -1;
    for (std::size_t at = 0; at <= rest.size(); ++fields) {
        std::size_t end = rest.find(' ', at);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view field = rest.substr(at, end - at);
        if (!isNumber(field)) return {};
        const int value = std::atoi(std::string(field).c_str());
        if (fields == 0 && !(symbol == "_" ? isBoundaryPause(value)
                                           : value >= mowa::prosody::factors.shortest &&
                                                 value <= mowa::prosody::factors.longest))
            return {};
        if (fields % 2 == 1 && (value <= lastPosition || value > 100)) return {};
        if (fields % 2 == 1) lastPosition = value;
        if (fields > 0 && fields % 2 == 0 && (value < 100 || value > 500)) return {};
        at = end + 1;
    }
    if (fields % 2 != 1 || fields > 7 || points != (fields > 1)) return {};
    if (symbol == "_" && fields != 1) return {};
    return symbol;
}

std::string phonemesOf(std::string_view pho, bool natural) {
    std::string symbols;
    for (std::size_t start = 0; start < pho.size();) {
        std::size_t end = pho.find('\n', start);
        if (end == std::string_view::npos) end = pho.size();
        const std::string_view line = pho.substr(start, end - start);
        const std::string_view symbol = natural ? naturalLineSymbol(line) : line.substr(0, line.find(' '));
        if (symbol.empty()) fail("not a line of the natural prosody", line);
        if (symbol != "_") (symbols += symbol) += ' ';
        start = end + 1;
    }
    return symbols;
}

// The text spoken with the natural prosody: its lines well-formed, its phonemes the plain run's.
void checkNatural(std::string_view text, const std::string& plain) {
    mowa::StringConsole console;
    mowa::MemoryPhoOutput output;
    const mowa::RunResult result =
        mowa::processText(text, console, output, mowa::Listing::shown, mowa::Prosody::natural);
    if (result.outcome != mowa::RunOutcome::spoken) fail("the natural run did not speak");
    const std::string& pho = output.file;
    const std::size_t lastLineEnd = pho.find_last_of('\n');
    const std::string_view last =
        std::string_view(pho).substr(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    if (!last.starts_with("_ ")) fail("the natural text ends in a pause line", last);
    if (phonemesOf(pho, true) != phonemesOf(plain, false)) fail("the natural run changed the phonemes");
    if (!console.text.ends_with(pho)) fail("the natural listing differs from its file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mowa::StringConsole console;
    mowa::MemoryPhoOutput output;
    const mowa::RunResult result = mowa::processText(text, console, output);

    if (text.find_first_of(".!?") == std::string_view::npos) {
        if (result.outcome != mowa::RunOutcome::noMark) fail("a text without a mark was spoken");
        if (console.text != "\nNie rozpoznano Prozodii!!!\n") fail("no-mark message", console.text);
        if (!output.events.empty()) fail("a text without a mark wrote or played");
        return 0;
    }
    if (result.outcome != mowa::RunOutcome::spoken) fail("a text with a mark was not spoken");
    if (output.events != std::vector<std::string>{"write", "play"}) fail("one file and one player per run");

    const std::string& pho = output.file;
    if (!pho.ends_with("_ 50") || (pho.size() > 4 && pho[pho.size() - 5] != '\n'))
        fail("the phoneme text ends in the pause line", pho.substr(pho.size() > 20 ? pho.size() - 20 : 0));
    for (std::size_t start = 0; start < pho.size();) {
        std::size_t end = pho.find('\n', start);
        if (end == std::string::npos) end = pho.size();
        const std::string_view line(pho.data() + start, end - start);
        if (line != "_ 50" && !isPhonemeLine(line)) fail("not a phoneme or pause line", line);
        start = end + 1;
    }

    // The same sentences cut by a plain restatement of the rule (a mark that no mark follows closes a
    // sentence; the marks before it in its run are dropped) and transcribed one by one.
    mowa::PhoTextBuffer reference;
    mowa::StringConsole referenceConsole;
    std::string sentence;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const char c = text[j];
        const bool mark = c == '.' || c == '!' || c == '?';
        const bool markNext =
            j + 1 < text.size() && (text[j + 1] == '.' || text[j + 1] == '!' || text[j + 1] == '?');
        if (mark && markNext) continue;
        sentence.push_back(c);
        if (c == '\\') sentence.push_back(c);
        if (!mark) continue;
        mowa::transcribeSentence(sentence, reference, referenceConsole);
        sentence.clear();
    }
    // The file is the phoneme text without its last line end.
    const std::string_view referencePho = reference.content().substr(0, reference.content().size() - 1);
    if (referencePho != pho) fail("the run's phoneme text differs from its sentences one by one");
    if (console.text != referenceConsole.text + pho)
        fail("the run's console differs from its sentences one by one");

    // The console: the transcription's messages, then the listing, which is the file's bytes.
    if (console.text.size() < pho.size() || !console.text.ends_with(pho))
        fail("listing differs from the file");
    std::string_view messages(console.text.data(), console.text.size() - pho.size());
    while (!messages.empty()) {
        const std::size_t end = messages.find('\n');
        if (end == std::string_view::npos) fail("a message without its line end", messages);
        const std::string_view message = messages.substr(0, end);
        if (message != "Tu" && message != "Nie mog\xEA rozpozna\xE6 prozodii!!!")
            fail("unknown message", message);
        messages.remove_prefix(end + 1);
    }
    checkNatural(text, pho);
    return 0;
}
