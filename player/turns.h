#pragma once
// The players of one phoneme file speak one after another, in the order they were started. They queue
// on the lock file beside the phoneme file, which is also their record for `phoplayer --stop`:
//   - a write lock on bytes 0-7 guards joining the queue;
//   - each player holds a write lock on one byte of its own from `firstPlace` on, the place just above
//     the highest one held when it joined; the lock lives exactly as long as the player does, so the
//     system tells which process holds it (F_GETLK), and a process id that is reused later holds none;
//   - a player's turn comes when no byte below its own is held any more.
// The file itself stays empty: joining never writes, so a full disk does not keep a player silent.
// Should the file be removed or replaced while players hold places in it, they are still found: the
// system's list of locks (/proc/locks) names their processes, and the descriptors of those processes name
// the file, removed, that was at the lock's name. A player joining the new file waits for them too, and
// `stopPlayers` stops them.

#include <sys/types.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "player/fd.h"

namespace mowa::player {

inline constexpr off_t firstPlace = 8;

// A player found in a queue: the byte it holds and its process id; and, for a player of a lock file
// removed since it joined, that file (`file` is 0 for the file now at the lock's name).
struct QueuedPlayer {
    off_t place = 0;
    pid_t pid = 0;
    dev_t device = 0;
    ino_t file = 0;
};

// A found player held by a process descriptor where the system has them, so that a signal or a wait
// never reaches another process that took its id later.
struct FoundPlayer {
    QueuedPlayer player;
    Fd pidfd;
    bool gone = false;
};

// Why a place in a queue could not be taken.
struct JoinResult {
    int error = 0;         // errno of the failure; 0 when the place is taken
    std::string notAFile;  // what the lock's name holds when that is not a regular file ("a folder")
};

// One held place in a queue.
class Turn {
public:
    // Takes the next place in the queue of the lock file at `lockPath`, making the file when missing.
    // The name is never followed when it is a symbolic link, and a name holding anything but a regular
    // file is refused.
    JoinResult join(const std::filesystem::path& lockPath);

    // Waits until every player that joined before this one has ended, in this file or in one removed
    // from that name before; returns 0 or an errno (EINTR when a stop signal came meanwhile).
    int wait();

    off_t place() const { return place_; }

private:
    Fd file_;
    off_t place_ = -1;
    std::vector<FoundPlayer> earlier_;  // players of lock files removed before this one joined
};

// Every player holding a place in the queue of the open lock file `fd`, lowest place first.
std::vector<QueuedPlayer> queuedPlayers(int fd);

// Every player that still holds a place in a lock file which was at `lockPath` and has been removed since
// (or replaced by another file), as far as this process may look at the others; `device` is that of the
// lock's folder and `current` the file now at the lock's name (0: none). Lowest place first per file.
std::vector<QueuedPlayer> playersOfRemovedLocks(const std::filesystem::path& lockPath, dev_t device,
                                                ino_t current);

// Stops every player queued on the lock file at `lockPath`, and on lock files removed from that name,
// (SIGTERM, the last in the queue first) and waits until all of them have ended, killing any that has not
// within `patienceMs`. Nothing queued, or no lock file, is a success. Problems go to `err` as one line
// each; returns the exit status.
int stopPlayers(const std::filesystem::path& lockPath, std::ostream& err, int patienceMs = 5000);

}  // namespace mowa::player
