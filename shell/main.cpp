// mowa: Polish text, typed at the console or read from a file, spoken through a diphone synthesiser.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "normalize/morphology.h"
#include "run/pho_output.h"
#include "run/player_start.h"
#include "run/signal_cleanup.h"
#include "shell/console_input.h"
#include "shell/menu.h"
#include "shell/options.h"
#include "text/console.h"

namespace {

void setDisposition(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// The listing is the lesser output: a reader that goes away (a closed pipe) only ends the listing. Any
// other failure to write it is reported once, and the run still counts as failed.
int withListingChecked(int status, mowa::FdConsole& console, mowa::Console& errors) {
    console.flush();
    const int error = console.error();
    if (error == 0 || error == EPIPE) return status;
    errors.writeLine(std::string("mowa: cannot write to standard output: ") + std::strerror(error));
    return status == 0 ? 1 : status;
}

int run(int argc, char** argv) {
    mowa::FdConsole console(STDOUT_FILENO);
    mowa::FdConsole errors(STDERR_FILENO);

    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : argc), argv + argc);
    const mowa::ParsedOptions parsed = mowa::parseOptions(arguments);
    const mowa::Options& options = parsed.options;
    switch (parsed.outcome) {
        case mowa::OptionsOutcome::usageError:
            errors.writeLine("mowa: " + parsed.problem);
            errors.writeLine("Try 'mowa --help'.");
            return 2;
        case mowa::OptionsOutcome::help:
            console.write(mowa::usageText);
            return withListingChecked(0, console, errors);
        case mowa::OptionsOutcome::version:
            console.write("mowa " MOWA_VERSION "\n");
            return withListingChecked(0, console, errors);
        case mowa::OptionsOutcome::run:
            break;
    }

    if (options.stop) {
        std::string error;
        const int status = mowa::stopPlayers(options.phoFile, error);
        if (!error.empty()) errors.writeLine("mowa: " + error);
        return status;
    }

    // The dictionary the normalisation reads the words around numbers with. Without it numbers are still
    // read, in the form they are written in.
    std::optional<mowa::Morphology> dictionary;
    if (options.normalize) {
        std::string error;
        dictionary = mowa::Morphology::open(mowa::dictionaryPath(), error);
        if (!dictionary)
            errors.writeLine("mowa: no Polish dictionary (" + error +
                             "): numbers are read without agreement");
    }
    const mowa::Morphology* words = dictionary ? &*dictionary : nullptr;

    mowa::PhoFileSettings settings;
    settings.phoFile = options.phoFile;
    settings.play = options.play;
    settings.wavFile = options.wavFile.value_or(std::string{});
    settings.notices = &errors;
    settings.voice = {options.volume, options.rate, options.pitch};
    mowa::DiskPhoOutput output(std::move(settings));
    int status = 0;
    if (options.file) {
        status = mowa::convertFile(*options.file, options, console, errors, output, words);
    } else {
        mowa::ConsoleInput input(STDIN_FILENO);
        status = mowa::runMenu(input, options, console, errors, output, words);
    }
    return withListingChecked(status, console, errors);
}

}  // namespace

int main(int argc, char** argv) {
    mowa::openMissingStandardStreams();
    // Write failures come back as errors to handle, not as signals that end mowa with no word: a closed
    // pipe (EPIPE) and a file size limit (EFBIG).
    setDisposition(SIGPIPE, SIG_IGN);
    setDisposition(SIGXFSZ, SIG_IGN);
    // mowa waits for the player that makes a sound file and needs its exit status, which a SIGCHLD
    // ignored by whoever started mowa would throw away. The speaking players are not its children.
    setDisposition(SIGCHLD, SIG_DFL);
    mowa::installSignalCleanup();
    // Catching here unwinds the stack, so the terminal gets its settings back on this way out too.
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        mowa::FdConsole(STDERR_FILENO).writeLine(std::string("mowa: ") + failure.what());
        return 1;
    }
}
