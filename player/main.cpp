#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "player/args.h"
#include "player/player.h"

namespace {
// Opens /dev/null on any of the three standard descriptors that came closed, so no file opened later
// takes their place and receives a child's output.
void openMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
    }
}
}  // namespace

int main(int argc, char** argv) {
    // mowa may start us with SIGCHLD ignored, under which waitpid cannot see how mbrola or the audio
    // player ended. A synthesiser that quits early must cost a write error, not the player itself.
    std::signal(SIGCHLD, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    openMissingStandardStreams();

    std::vector<std::string_view> args(argv + 1, argv + argc);
    mowa::player::ParseResult parsed = mowa::player::parsePlayerArgs(args);
    switch (parsed.outcome) {
        case mowa::player::ParseOutcome::help:
            std::cout
                << mowa::player::usageLine << '\n'
                << "Synthesises the phoneme file with mbrola and the voice NAME at volume ratio X into\n"
                   "a WAV file beside it (FILE.wav) and plays it with aplay, paplay, pw-play or play.\n"
                   "MBROLA_VOICE_DIR names a folder searched for voices before the standard ones.\n";
            return 0;
        case mowa::player::ParseOutcome::usageError:
            std::cerr << "phoplayer: " << parsed.problem << "; " << mowa::player::usageLine << '\n';
            return 2;
        case mowa::player::ParseOutcome::run:
            break;
    }
    return mowa::player::playPhonemeFile(parsed.args, std::getenv("MBROLA_VOICE_DIR"), std::cerr);
}
