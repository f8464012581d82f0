#pragma once
// Starting phoplayer, the program that speaks a phoneme file: the one next to the running mowa first,
// then the one on PATH. The phoneme file goes to it open for reading as descriptor 3 (named by
// MOWA_PHO_FD in its environment), so it speaks the text it was started for even when a later run has
// renamed another file over the name; its command line names the file as usual. Beside its standard
// streams and the descriptors named in its environment, it is given no descriptor of mowa's.

#include <optional>
#include <string>
#include <vector>

namespace mowa {

// How the player speaks: the volume ratio, and the speed and pitch ratios when asked for (empty: not
// given), each as the player takes it.
struct PlayerVoice {
    std::string volume{"1.5"};
    std::string rate;
    std::string pitch;
};

// The player's arguments for the voice: "database=pl1 vol=1.5", with "rate=X" and "pitch=Y" after them
// only when they were asked for, so that without them the command line is what it always was.
std::vector<std::string> voiceArguments(const PlayerVoice& voice);

// Starts `phoplayer database=pl1 vol=1.5 PHOFILE` (with the voice's arguments) in a session of its own and
// returns once it has its place among the players of that file. Its standard input and output are /dev/null,
// so a pipeline reading mowa's output does not wait for the speech; its standard error is mowa's, unless that
// is a pipe or a socket. It is not mowa's child: nothing of it is left to collect. Gives what went wrong when
// it could not be started (no player beside mowa or on PATH among them).
std::optional<std::string> startPlayerProcess(const std::string& phoFile, int phoFd,
                                              const PlayerVoice& voice = {});

// Runs `phoplayer --wav WAVFILE database=pl1 vol=1.5 PHOFILE` and waits for it: the sound file is whole
// when it returns none. A WAVFILE that names one of mowa's descriptors (/dev/stdout, /dev/fd/N) reaches
// the player as its standard output, named /dev/stdout. A signal that ends mowa meanwhile ends the player
// too. Otherwise gives what went wrong, or an empty text when the player has already said it on standard
// error.
std::optional<std::string> writeSoundFile(const std::string& phoFile, int phoFd, const std::string& wavFile,
                                          const PlayerVoice& voice = {});

// Runs `phoplayer --stop PHOFILE`, which stops the speech of that phoneme file's players, and waits for
// it. Gives its exit status, or 1 with the reason in `error` when it could not be started.
int stopPlayers(const std::string& phoFile, std::string& error);

}  // namespace mowa
