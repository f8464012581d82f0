// mowa: Polish text, typed at the console or read from a file, spoken through a diphone synthesiser.

#include <unistd.h>

#include <exception>
#include <string>
#include <string_view>

#include "run/pho_output.h"
#include "shell/console_input.h"
#include "shell/menu.h"
#include "text/console.h"

namespace {

constexpr std::string_view usage =
    "Usage: mowa [FILE]\n"
    "\n"
    "Turns Polish text into the phoneme file of a diphone synthesiser and speaks it with the Polish\n"
    "voice pl1.\n"
    "\n"
    "  mowa FILE    converts the text file FILE once.\n"
    "  mowa         shows a menu: A reads text typed at the console up to the end of input\n"
    "               (ENTER, then Ctrl+Z or Ctrl+D, then ENTER), converts it and shows the menu again;\n"
    "               B leaves.\n"
    "\n"
    "Text is cut into sentences at '.', '!' and '?'; text after the last of them is not spoken.\n"
    "Files are read as code page 1250 and typed text as code page 852, unless the text is UTF-8.\n"
    "The phoneme text is printed, written to mowa.pho in the working directory, and the player\n"
    "phoplayer (next to mowa, or on PATH) is started on it without waiting.\n"
    "\n"
    "  -n, --normalize\n"
    "               before FILE, or alone for the menu: numbers, dates, times, amounts and common\n"
    "               abbreviations (\"25\", \"16.12.2026 r.\", \"7:05\", \"3,5 km\", \"np.\") are read\n"
    "               as words, the way a Polish reader says them; without it digits are silent.\n"
    "  -h, --help   shows this help\n"
    "  --version    shows the version\n";

int run(int argc, char** argv) {
    mowa::FdConsole console(STDOUT_FILENO);
    mowa::FdConsole errors(STDERR_FILENO);
    mowa::DiskPhoOutput output;

    // -n or --normalize, before FILE or alone for the menu.
    int first = 1;
    bool normalize = false;
    if (argc > first &&
        (std::string_view(argv[first]) == "-n" || std::string_view(argv[first]) == "--normalize")) {
        normalize = true;
        ++first;
    }
    if (argc > first) {
        const std::string_view argument = argv[first];
        if (argument == "-h" || argument == "--help") {
            console.write(usage);
            return 0;
        }
        if (argument == "--version") {
            console.writeLine("mowa " MOWA_VERSION);
            return 0;
        }
        return mowa::convertFile(argv[first], console, errors, output, normalize);
    }
    mowa::ConsoleInput input(STDIN_FILENO);
    return mowa::runMenu(input, console, errors, output, normalize);
}

}  // namespace

int main(int argc, char** argv) {
    // Catching here unwinds the stack, so the terminal gets its settings back on this way out too.
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        mowa::FdConsole(STDERR_FILENO).writeLine(std::string("mowa: ") + failure.what());
        return 1;
    }
}
