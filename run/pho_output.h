#pragma once
// The phoneme file on disk, and the player started on it.

#include <string>

#include "run/conversion_run.h"
#include "run/output_target.h"
#include "run/player_start.h"

namespace mowa {

// Where the phoneme file goes and what becomes of it once it is whole.
struct PhoFileSettings {
    std::string phoFile = "mowa.pho";  // the phoneme file, replaced whole by every run with a sentence
    bool play = true;                  // start a player that speaks it, without waiting for it
    std::string wavFile;               // when set: write the speech there instead, and wait for it
    Console* notices = nullptr;        // where a run says that it starts no player, if anywhere
    PlayerVoice voice;                 // how the player speaks
};

// Writes the phoneme file through a temporary file beside it that is renamed over it once complete, so
// a player never meets a half-written file, then starts the player (or writes the sound file). The
// player is handed the finished file open for reading, so it speaks exactly this run's text whatever
// later runs rename over the phoneme file.
//
// A phoneme file that is a character device, a FIFO or a socket, or a name for one of mowa's own
// descriptors (/dev/stdout, /dev/fd/N), is written into once the text is whole, and never replaced. No
// player is started on it, as the player could not read it back by its name; the sound file is still
// made, from a copy of the text kept in memory. A block device is refused.
class DiskPhoOutput final : public PhoOutput {
public:
    DiskPhoOutput() = default;
    explicit DiskPhoOutput(PhoFileSettings settings) : settings_(std::move(settings)) {}
    DiskPhoOutput(const DiskPhoOutput&) = delete;
    DiskPhoOutput& operator=(const DiskPhoOutput&) = delete;
    ~DiskPhoOutput() override;

    // The temporary file, written while the run goes on: one without a name where the system offers
    // that, so an interrupted run leaves nothing behind. When the folder takes no new file, or the name
    // is a block device, the text is kept in memory for the listing and finish() gives the reason.
    std::unique_ptr<PhoDraft> startDraft() override;
    std::optional<std::string> startPlayer() override;

private:
    PhoFileSettings settings_;
    OutputTarget target_;  // what the phoneme file's name stood for when this run began writing it
    int finishedFd_ = -1;  // the finished phoneme text, open for reading, until the player takes it
};

}  // namespace mowa
