#include "shell/menu.h"

#include <unistd.h>

#include <new>
#include <string>

#include "normalize/normalize.h"
#include "shell/text_readers.h"
#include "text/char_maps.h"
#include "text/text_encoding.h"

namespace mowa {

namespace {

constexpr std::string_view menuLine = "Choice A - for convertion ; B - exit";
constexpr std::string_view pathPrompt = "Wprowadz sciezke";
constexpr std::string_view endPrompt = "Po wprowadzeniu znakow wcisnij ENTER potem Ctrl+z potem ENTER";

// The encoding a text came in, for printing it back (--print-text).
enum class TextEncoding { cp1250, cp852, utf8 };

// Where a text came from: its name for messages, its encoding, and whether it was typed at the menu.
struct TextSource {
    std::string_view name;
    TextEncoding encoding;
    bool typed;
};

// The text as it will be read, in the encoding it came in. A typed text holds every backslash twice
// (see readConsoleText): the text had one.
void printText(std::string_view text, const TextSource& source, Console& console) {
    std::string single;
    single.reserve(text.size());
    for (std::size_t slash = text.find('\\'); source.typed && slash != std::string_view::npos;
         slash = text.find('\\')) {
        single.append(text.substr(0, slash + 1));
        text.remove_prefix(slash + (slash + 1 < text.size() && text[slash + 1] == '\\' ? 2 : 1));
    }
    single.append(text);
    switch (source.encoding) {
        case TextEncoding::cp1250:
            break;
        case TextEncoding::cp852:
            for (char& c : single) c = static_cast<char>(cp1250ToCp852(static_cast<unsigned char>(c)));
            break;
        case TextEncoding::utf8:
            single = toUtf8(single, CodePage::cp1250);
            break;
    }
    console.write(single);
    console.flush();
}

void sayNoMemory(Console& console, Console& errors, std::string_view source) {
    console.flush();
    errors.writeLine("mowa: not enough memory to convert " + std::string(source));
}

// Runs one conversion of the text in `list`, which came from `source`; false when it failed (reported
// on `errors`). Memory running out in any part of the run ends this conversion only; what it made so far
// is dropped and the earlier phoneme file stays.
bool convert(CharList&& list, const TextSource& source, const Options& options, const Morphology* dictionary,
             Console& console, Console& errors, PhoOutput& output) {
    RunResult result;
    try {
        if (options.printText) {
            ByteBuffer text = std::move(list).take();
            if (options.normalize) text = normalizeText(std::move(text), dictionary);
            printText(text.view(), source, console);
            return true;
        }
        const RunSettings settings{options.normalize, options.quiet ? Listing::quiet : Listing::shown,
                                   dictionary, options.prosody};
        result = convertText(std::move(list), settings, console, output);
    } catch (const std::bad_alloc&) {
        sayNoMemory(console, errors, source.name);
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
                PhoOutput& output, const Morphology* dictionary) {
    const bool standardInput = path == "-";
    const std::string source = standardInput ? "standard input" : path;
    std::string error;
    std::optional<CharList> list;
    bool utf8 = false;
    try {
        list =
            standardInput ? readTextFd(STDIN_FILENO, error, &utf8) : readTextFile(path.c_str(), error, &utf8);
    } catch (const std::bad_alloc&) {
        sayNoMemory(console, errors, source);
        return 1;
    }
    if (!list) {
        errors.writeLine("mowa: cannot read " + source + ": " + error);
        return 1;
    }
    const TextSource from{source, utf8 ? TextEncoding::utf8 : TextEncoding::cp1250, false};
    return convert(std::move(*list), from, options, dictionary, console, errors, output) ? 0 : 1;
}

int runMenu(ConsoleInput& input, const Options& options, Console& console, Console& errors, PhoOutput& output,
            const Morphology* dictionary) {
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
        bool utf8 = false;
        try {
            typed = convertConsoleText(readConsoleText(input, &utf8), true);
        } catch (const std::bad_alloc&) {
            sayNoMemory(console, errors, source);
            allDone = false;
            continue;
        }
        const TextSource from{source, utf8 ? TextEncoding::utf8 : TextEncoding::cp852, true};
        allDone = convert(std::move(*typed), from, options, dictionary, console, errors, output) && allDone;
    }
    console.flush();
    return allDone ? 0 : 1;
}

}  // namespace mowa
