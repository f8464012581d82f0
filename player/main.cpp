/*
 * Entry point of phoplayer. It resets three signal dispositions, fills any closed standard
 * descriptor, parses the arguments, and answers help (exit 0, or 1 when standard output fails) or
 * a usage error (exit 2). It then hands the run on by mode. Stop goes straight to stopPlayersOf.
 * Writing a WAV file and speaking both call adoptOrphans and then stopping::install before their
 * work, and both get MBROLA_VOICE_DIR, which may be null.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "player/args.h"
#include "player/audio_players.h"
#include "player/player.h"
#include "player/process.h"
#include "player/stop_signals.h"

namespace {
// Opens /dev/null on any of the three standard descriptors that came closed, so no file opened later
// takes their place and receives a child's output.
void openMissingStandardStreams() {
    // Descriptors are checked from 0 upwards, and open returns the lowest free number, so each
    // /dev/null opened lands on the descriptor just found closed. With 0 and 2 closed, the first
    // open gets 0 and the second gets 2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
    }
}

// The help text, in two parts around the names of the audio players.
constexpr std::string_view helpBeforePlayers =
    "\n"
    "phoplayer database=NAME vol=X [rate=R] [pitch=P] FILE.pho\n"
    "  Speaks the phoneme file with mbrola and the voice NAME at volume ratio X (from 0.01 to 3), at R\n"
    "  times the speed of its durations (from 0.25 to 4; mbrola's time ratio is 1/R) and P times the\n"
    "  pitch of its pitch points (from 0.25 to 4); both 1 when not given.\n"
    "  The sound goes to the first audio player that can play it (";
// The player names are written between the two parts from audioPlayerNames, so the help text
// always follows that list.
constexpr std::string_view helpAfterPlayers =
    ") while\n"
    "  mbrola makes it; no sound file is written. One that ends partway is followed by the next with the\n"
    "  rest of the sound. When none can play, the sound is written to the WAV file beside the phoneme\n"
    "  file (FILE.wav) and one line says where it is. Players of the same phoneme file speak one after\n"
    "  another, in the order they were started; FILE.lock beside it keeps their turns. Where it cannot\n"
    "  (a read-only folder, another user's lock, a name that is not a regular file), one line says so and\n"
    "  the file is spoken without a turn. Every duration must be from 0 to 86400000 ms (24 hours).\n"
    "  With MOWA_PHO_FD=N in the environment and descriptor N open on the phoneme text, that text is\n"
    "  spoken instead of opening FILE.pho, which then only names the folder and the files beside it.\n"
    "phoplayer --wav OUT.wav database=NAME vol=X [rate=R] [pitch=P] FILE.pho   (or -w OUT.wav)\n"
    "  Writes the speech to OUT.wav (16-bit mono at the voice's rate) and plays nothing; does not wait\n"
    "  for the players of the phoneme file. OUT.wav appears only when whole. A device, a FIFO, a socket\n"
    "  or a descriptor named as a file (/dev/stdout, /dev/fd/N) gets the whole WAV file written into it\n"
    "  once it is made, and stays what it is.\n"
    "phoplayer --stop [FILE.pho]\n"
    "  Stops every player of the phoneme file (mowa.pho when none is given) in its folder, speaking or\n"
    "  waiting for its turn, also those of a lock file removed since, and waits until they are gone.\n"
    "  Exits 0 also when none was playing.\n"
    "phoplayer --help\n"
    "  Shows this text.\n"
    "\n"
    "MBROLA_VOICE_DIR names a folder searched for voices before the standard ones. SIGTERM, SIGINT or\n"
    "SIGHUP ends a player with its mbrola and audio player, leaving no temporary file.\n"
    "Exit status: 0 done; 1 failed (one line on standard error says why); 2 bad arguments.\n";
}  // namespace

int main(int argc, char** argv) {
    // mowa may start us with SIGCHLD ignored, under which waitpid cannot see how mbrola or the audio
    // player ended. A synthesiser that quits early must cost a write error, not the player itself, and
    // a file size limit must cost a failed write, not the process.
    std::signal(SIGCHLD, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    openMissingStandardStreams();

    // The views point into argv, which lives as long as the process, so they stay valid for the
    // whole parse and run.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    mowa::player::ParseResult parsed = mowa::player::parsePlayerArgs(args);
    switch (parsed.outcome) {
        case mowa::player::ParseOutcome::help:
            std::cout << mowa::player::usageLine << '\n'
                      << helpBeforePlayers << mowa::player::audioPlayerNames << helpAfterPlayers
                      << std::flush;
            // SIGPIPE is ignored above, so a closed standard output shows up here as a failed
            // stream and exit 1 rather than killing the process.
            return std::cout.good() ? 0 : 1;
        case mowa::player::ParseOutcome::usageError:
            // The problem and the usage line go on one line to standard error, and exit status 2
            // is the one the help text gives for bad arguments.
            std::cerr << "phoplayer: " << parsed.problem << "; " << mowa::player::usageLine << '\n';
            return 2;
        case mowa::player::ParseOutcome::run:
            break;
    }
    const char* voiceDir = std::getenv("MBROLA_VOICE_DIR");
    switch (parsed.args.mode) {
        case mowa::player::Mode::stop:
            // Stopping calls neither adoptOrphans nor stopping::install; it only resolves the lock
            // file and works through it.
            return mowa::player::stopPlayersOf(parsed.args, std::cerr);
        case mowa::player::Mode::writeWav:
            // adoptOrphans comes before the stop handlers are installed, in both modes that start
            // children.
            mowa::player::adoptOrphans();
            mowa::player::stopping::install();
            return mowa::player::writePhonemeFileAsWav(parsed.args, voiceDir, std::cerr);
        case mowa::player::Mode::speak:
            break;
    }
    mowa::player::adoptOrphans();
    mowa::player::stopping::install();
    return mowa::player::playPhonemeFile(parsed.args, voiceDir, std::cerr);
}
