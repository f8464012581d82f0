#pragma once
// The phoneme file on disk and the player process.

#include <string>

#include "run/conversion_run.h"

namespace mowa {

// Writes "mowa.pho" in the working directory through a temporary file beside it that is renamed over
// it once complete, so a player never meets a half-written file, and starts the player.
class DiskPhoOutput final : public PhoOutput {
public:
    static constexpr const char* phoFileName = "mowa.pho";

    // The temporary file, written while the run goes on: one without a name where the system offers
    // that, so an interrupted run leaves nothing behind. None when the folder takes no new file; the
    // text is then kept in memory and writePhoFile gives the reason.
    std::unique_ptr<PhoDraft> startDraft() override;
    std::optional<std::string> writePhoFile(const CharList& text, std::int64_t length) override;
    void startPlayer() override;
};

// Starts `phoplayer database=pl1 vol=1.5 mowa.pho` as a process of its own, in its own session, with
// standard input from /dev/null, and returns at once. The player next to the running mowa is taken
// first, then the one on PATH; when there is none, nothing happens. Finished players are reaped by the
// system, never left behind as zombies.
void startPlayerProcess();

}  // namespace mowa
