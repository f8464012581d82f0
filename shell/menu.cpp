#include "shell/menu.h"

#include <unistd.h>

#include <new>
#include <string>

#include "shell/text_readers.h"

namespace mowa {

namespace {

constexpr std::string_view menuLine = "Choice A - for convertion ; B - exit";
constexpr std::string_view pathPrompt = "Wprowadz sciezke";
constexpr std::string_view endPrompt = "Po wprowadzeniu znakow wcisnij ENTER potem Ctrl+z potem ENTER";

void sayNoMemory(Console& console, Console& errors, std::string_view source) {
    console.flush();
    errors.writeLine("mowa: not enough memory to convert " + std::string(source));
}

// Runs one conversion of the text in `list`, which came from `source`; false when it failed (reported
// on `errors`). Memory running out in any part of the run ends this conversion only; what it made so far
// is dropped and the earlier phoneme file stays.
bool convert(CharList&& list, std::string_view source, const Options& options, Console& console,
             Console& errors, PhoOutput& output) {
    RunResult result;
    try {
        const RunSettings settings{options.normalize, options.quiet ? Listing::quiet : Listing::shown,
                                   options.prosody};
        result = convertText(std::move(list), settings, console, output);
    } catch (const std::bad_alloc&) {
        sayNoMemory(console, errors, source);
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
        sayNoMemory(console, errors, source);
        return 1;
    }
    if (!list) {
        errors.writeLine("mowa: cannot read " + source + ": " + error);
        return 1;
    }
    return convert(std::move(*list), source, options, console, errors, output) ? 0 : 1;
}

int runMenu(ConsoleInput& input, const Options& options, Console& console, Console& errors,
            PhoOutput& output) {
    constexpr std::string_view source = "the typed text";
    bool allDone = true;
    for (;;) {
        console.write("\n");
        console.writeLine(menuLine);
        const int choice = input.readChoice();
        if (choice == ConsoleInput::endOfInput || choice == 'B' || choice == 'b') break;
        if (choice != 'A' && choice != 'a') continue;

        console.writeLine(pathPrompt);
        console.writeLine(endPrompt);
        std::optional<CharList> typed;
        try {
            typed = convertConsoleText(readConsoleText(input), true);
        } catch (const std::bad_alloc&) {
            sayNoMemory(console, errors, source);
            allDone = false;
            continue;
        }
        allDone = convert(std::move(*typed), source, options, console, errors, output) && allDone;
    }
    console.flush();
    return allDone ? 0 : 1;
}

}  // namespace mowa
