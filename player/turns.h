#pragma once
// The players of one phoneme file speak one after another, in the order they were started. They queue
// on the lock file beside the phoneme file, which is also their record for `phoplayer --stop`:
//   - a write lock on bytes 0-7 guards joining the queue;
//   - each player holds a write lock on one byte of its own from `firstPlace` on, the place just above
//     the highest one held when it joined; the lock lives exactly as long as the player does, so the
//     system tells which process holds it (F_GETLK), and a process id that is reused later holds none;
//   - a player's turn comes when no byte below its own is held any more.
// The file itself stays empty: joining never writes, so a full disk does not keep a player silent.

#include <sys/types.h>

#include <filesystem>
#include <ostream>
#include <vector>

#include "player/fd.h"

namespace mowa::player {

inline constexpr off_t firstPlace = 8;

// One held place in a queue.
class Turn {
public:
    // Takes the next place in the queue of the lock file at `lockPath`, making the file when missing.
    // Returns 0 or the errno of the failure.
    int join(const std::filesystem::path& lockPath);

    // Waits until every player that joined before this one has ended; returns 0 or an errno (EINTR
    // when a stop signal came meanwhile).
    int wait();

    off_t place() const { return place_; }

private:
    Fd file_;
    off_t place_ = -1;
};

// A player found in a queue: the byte it holds and its process id.
struct QueuedPlayer {
    off_t place = 0;
    pid_t pid = 0;
};

// Every player holding a place in the queue of the open lock file `fd`, lowest place first.
std::vector<QueuedPlayer> queuedPlayers(int fd);

// Stops every player queued on the lock file at `lockPath` (SIGTERM, the last in the queue first) and
// waits until all of them have ended, killing any that has not within `patienceMs`. Nothing queued, or no
// lock file, is a success. Problems go to `err` as one line each; returns the exit status.
int stopPlayers(const std::filesystem::path& lockPath, std::ostream& err, int patienceMs = 5000);

}  // namespace mowa::player
