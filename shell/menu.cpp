#include "shell/menu.h"

#include <unistd.h>

#include <new>
#include <string>

#include "normalize/normalize.h"
#include "shell/text_readers.h"
#include "text/large_memory.h"

namespace mowa {

namespace {

constexpr std::string_view menuLine = "Choice A - for convertion ; B - exit";
constexpr std::string_view pathPrompt = "Wprowadz sciezke";
constexpr std::string_view endPrompt = "Po wprowadzeniu znakow wcisnij ENTER potem Ctrl+z potem ENTER";

// Runs one conversion of the text that came from `source`; false when it failed (reported on `errors`).
// Memory running out in any part of the run ends this conversion only; what it made so far is dropped
// and the earlier phoneme file stays.
bool convert(std::string_view text, std::string_view source, const Options& options, Console& console,
             Console& errors, PhoOutput& output) {
    RunResult result;
    try {
        Transcript transcript;
        result =
            processText(text, transcript, console, output, options.quiet ? Listing::quiet : Listing::shown);
    } catch (const std::bad_alloc&) {
        console.flush();
        errors.writeLine("mowa: not enough memory to convert " + std::string(source));
        return false;
    }
    switch (result.outcome) {
        case RunOutcome::spoken:
        case RunOutcome::noMark:
            return true;
        case RunOutcome::phoFileFailed:
            console.flush();
            errors.writeLine("mowa: cannot write " + result.error);
            return false;
        case RunOutcome::playerFailed:
            console.flush();
            if (!result.error.empty()) errors.writeLine("mowa: " + result.error);
            return false;
    }
    return false;
}

}  // namespace

int convertFile(const std::string& path, const Options& options, Console& console, Console& errors,
                PhoOutput& output) {
    const bool standardInput = path == "-";
    const std::string source = standardInput ? "standard input" : path;
    std::string error;
    std::optional<CharList> list;
    try {
        list = standardInput ? readTextFd(STDIN_FILENO, error) : readTextFile(path.c_str(), error);
    } catch (const std::bad_alloc&) {
        errors.writeLine("mowa: not enough memory to convert " + source);
        return 1;
    }
    if (!list) {
        errors.writeLine("mowa: cannot read " + source + ": " + error);
        return 1;
    }
    ByteBuffer text;
    try {
        text = std::move(*list).takeString();
        list.reset();
        if (options.normalize) text = normalizeText(text.view());  // the file's own bytes are let go at once
    } catch (const std::bad_alloc&) {
        errors.writeLine("mowa: not enough memory to convert " + source);
        return 1;
    }
    return convert(text.view(), source, options, console, errors, output) ? 0 : 1;
}

int runMenu(ConsoleInput& input, const Options& options, Console& console, Console& errors,
            PhoOutput& output) {
    bool allDone = true;
    for (;;) {
        console.write("\n");
        console.writeLine(menuLine);
        const int choice = input.readChoice();
        if (choice == ConsoleInput::endOfInput || choice == 'B' || choice == 'b') break;
        if (choice != 'A' && choice != 'a') continue;

        console.writeLine(pathPrompt);
        console.writeLine(endPrompt);
        std::string text;
        ByteBuffer normalized;
        try {
            CharList converted = convertConsoleText(readConsoleText(input), true);
            text = converted.toString().value_or(std::string{});
            if (options.normalize) normalized = normalizeText(text);
        } catch (const std::bad_alloc&) {
            errors.writeLine("mowa: not enough memory to convert the typed text");
            allDone = false;
            continue;
        }
        const std::string_view converted = options.normalize ? normalized.view() : std::string_view(text);
        allDone = convert(converted, "the typed text", options, console, errors, output) && allDone;
    }
    console.flush();
    return allDone ? 0 : 1;
}

}  // namespace mowa
