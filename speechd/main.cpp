// sd_mowa: mowa as a speech-dispatcher output module, so that a screen reader can speak Polish with it.
// speech-dispatcher starts it with the path of its configuration file and talks to it on standard input
// and output; its standard error is the module's log.

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "normalize/morphology.h"
#include "player/voice.h"
#include "speechd/config.h"
#include "speechd/module.h"
#include "speechd/synthesiser.h"
#include "text/console.h"

namespace {

constexpr std::string_view usage =
    "Usage: sd_mowa [CONFIG_FILE]\n"
    "\n"
    "A speech-dispatcher output module that speaks Polish with mowa's transcription and mbrola's voice\n"
    "pl1. speech-dispatcher starts it (as the module \"mowa\") and talks to it on standard input and\n"
    "output; it is not meant to be run by hand. CONFIG_FILE is its configuration, normally\n"
    "/etc/speech-dispatcher/modules/mowa.conf. See sd_mowa(8).\n"
    "\n"
    "  -h, --help     shows this help\n"
    "      --version  shows the version\n";

std::optional<std::string> readWhole(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    mowa::openMissingStandardStreams();
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(usage.data(), stdout);
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]) == "--version") {
        std::puts("sd_mowa " MOWA_VERSION);
        return 0;
    }
    if (argc > 2) {
        std::fprintf(stderr, "sd_mowa: one configuration file at most\n%s", usage.data());
        return 2;
    }

    // A write to the server or to mbrola after it has gone comes back as an error to handle.
    std::signal(SIGPIPE, SIG_IGN);
    // The stop signals arrive through a descriptor the module polls with the rest, so it ends its mbrola
    // before it ends itself.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);

    // Whatever keeps the module from speaking is told to the server when it starts the module (INIT).
    std::string problem;
    mowa::speechd::ModuleConfig config;
    if (argc > 1) {
        const std::optional<std::string> text = readWhole(argv[1]);
        if (!text) {
            problem =
                std::string("cannot read the configuration file ") + argv[1] + ": " + std::strerror(errno);
        } else {
            mowa::speechd::ConfigRead read = mowa::speechd::readConfig(*text, argv[1]);
            for (const std::string& warning : read.warnings)
                std::fprintf(stderr, "sd_mowa: %s\n", warning.c_str());
            problem = read.problem;
            config = std::move(read.config);
        }
    }
    // The dictionary the reading of numbers takes their case and gender from, opened once (it is mapped,
    // not read) and kept for the module's life. Without it the module still speaks, numbers in the form
    // they are written in.
    std::optional<mowa::Morphology> dictionary;
    if (problem.empty() && config.normalize) {
        const std::filesystem::path path = config.dictionary.empty()
                                               ? mowa::dictionaryPath("../../share/mowa/polish.dict")
                                               : std::filesystem::path(config.dictionary);
        std::string error;
        dictionary = mowa::Morphology::open(path, error);
        if (!dictionary)
            std::fprintf(stderr, "sd_mowa: no Polish dictionary (%s): numbers are read without agreement\n",
                         error.c_str());
    }
    const std::string mbrola = mowa::speechd::findProgram("mbrola");
    if (problem.empty() && mbrola.empty())
        problem =
            "the synthesiser mbrola is not installed (not found on PATH); install the Debian package mbrola";
    const std::optional<std::filesystem::path> voice =
        mowa::player::findVoice("pl1", std::getenv("MBROLA_VOICE_DIR"));
    int rate = 0;
    if (problem.empty() && !voice) {
        problem = "the voice pl1 is not installed; install the Debian package mbrola-pl1";
    } else if (problem.empty()) {
        int error = 0;
        const std::optional<int> voiceRate = mowa::player::voiceSampleRate(*voice, error);
        if (!voiceRate)
            problem = "cannot read the voice " + voice->string() +
                      (error != 0 ? std::string(": ") + std::strerror(error) : "");
        else
            rate = *voiceRate;
    }

    mowa::speechd::Module module(std::move(config), mbrola, voice ? voice->string() : "", rate, problem,
                                 std::move(dictionary));
    return module.run(STDIN_FILENO, STDOUT_FILENO, signals);
}
