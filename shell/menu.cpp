#include "shell/menu.h"

#include <string>

#include "normalize/normalize.h"
#include "shell/text_readers.h"
#include "text/large_memory.h"

namespace mowa {

namespace {

constexpr std::string_view menuLine = "Choice A - for convertion ; B - exit";
constexpr std::string_view pathPrompt = "Wprowadz sciezke";
constexpr std::string_view endPrompt = "Po wprowadzeniu znakow wcisnij ENTER potem Ctrl+z potem ENTER";

// Runs one conversion; false when its phoneme file could not be written (reported on `errors`).
bool convert(std::string_view text, Console& console, Console& errors, PhoOutput& output) {
    Transcript transcript;
    RunResult result = processText(text, transcript, console, output);
    if (result.outcome != RunOutcome::phoFileFailed) return true;
    console.flush();
    errors.writeLine("mowa: cannot write " + result.error);
    return false;
}

}  // namespace

int convertFile(const char* path, Console& console, Console& errors, PhoOutput& output, bool normalize) {
    std::string error;
    std::optional<CharList> list = readTextFile(path, error);
    if (!list) {
        errors.writeLine(std::string("mowa: cannot read ") + path + ": " + error);
        return 1;
    }
    ByteBuffer text = std::move(*list).takeString();
    list.reset();
    if (normalize) text = normalizeText(text.view());  // the file's own bytes are let go at once
    return convert(text.view(), console, errors, output) ? 0 : 1;
}

int runMenu(ConsoleInput& input, Console& console, Console& errors, PhoOutput& output, bool normalize) {
    bool allWritten = true;
    for (;;) {
        console.write("\n");
        console.writeLine(menuLine);
        const int choice = input.readChoice();
        if (choice == ConsoleInput::endOfInput || choice == 'B' || choice == 'b') break;
        if (choice != 'A' && choice != 'a') continue;

        console.writeLine(pathPrompt);
        console.writeLine(endPrompt);
        std::string text;
        {
            CharList converted = convertConsoleText(readConsoleText(input), true);
            text = converted.toString().value_or(std::string{});
        }
        const ByteBuffer normalized = normalize ? normalizeText(text) : ByteBuffer{};
        allWritten = convert(normalize ? normalized.view() : text, console, errors, output) && allWritten;
    }
    console.flush();
    return allWritten ? 0 : 1;
}

}  // namespace mowa
