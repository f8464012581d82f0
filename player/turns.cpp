#include "player/turns.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace mowa::player {

namespace fs = std::filesystem;

namespace {
constexpr off_t guardStart = 0;
constexpr off_t guardLength = firstPlace;

// Sets (or, with `wait`, waits for) a lock of `type` on `length` bytes from `start`; 0 = to the end.
int lockRange(int fd, short type, off_t start, off_t length, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) < 0) return errno;
    return 0;
}

// The guard lock, held for the life of the object; waits for it.
class Guard {
public:
    explicit Guard(int fd) : fd_(fd) {
        while ((error_ = lockRange(fd_, F_WRLCK, guardStart, guardLength, true)) == EINTR) {
        }
    }
    ~Guard() {
        if (error_ == 0) lockRange(fd_, F_UNLCK, guardStart, guardLength, false);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// A lock some other process holds within `length` bytes from `start` (0 = to the end), if any.
bool heldLock(int fd, off_t start, off_t length, struct flock& found) {
    found = {};
    found.l_type = F_WRLCK;
    found.l_whence = SEEK_SET;
    found.l_start = start;
    found.l_len = length;
    if (::fcntl(fd, F_GETLK, &found) < 0) return false;
    return found.l_type != F_UNLCK;
}

// Collects the write locks of one byte within [start, end) (end 0: no end), lowest first.
void collect(int fd, off_t start, off_t end, std::vector<QueuedPlayer>& players) {
    struct flock found;
    if (end != 0 && start >= end) return;
    if (!heldLock(fd, start, end == 0 ? 0 : end - start, found)) return;
    const off_t foundEnd = found.l_len == 0 ? 0 : found.l_start + found.l_len;
    collect(fd, start, found.l_start, players);
    // A place is one byte with a write lock; a waiting player's read lock below its place is not one.
    if (found.l_type == F_WRLCK && found.l_len == 1 && found.l_pid > 0) {
        players.push_back({found.l_start, found.l_pid});
    }
    if (foundEnd != 0) collect(fd, foundEnd, end, players);
}

int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

int pidfdSignal(int pidfd, int signal) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// One player being stopped: the process held by a descriptor of its own, so a signal can never reach
// another process that got its id later.
struct Target {
    QueuedPlayer player;
    Fd pidfd;
    bool gone = false;
};

// Whether `player` still holds its place.
bool stillQueued(int fd, const QueuedPlayer& player) {
    struct flock found;
    return heldLock(fd, player.place, 1, found) && found.l_pid == player.pid;
}

// Waits up to `ms` for every target to end; returns whether all did.
bool waitForAll(int lockFd, std::vector<Target>& targets, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        std::vector<pollfd> watched;
        for (Target& target : targets) {
            if (target.gone) continue;
            if (!target.pidfd.valid()) {
                target.gone = !stillQueued(lockFd, target.player);
                continue;
            }
            watched.push_back({target.pidfd.get(), POLLIN, 0});
        }
        bool polling = std::any_of(targets.begin(), targets.end(),
                                   [](const Target& t) { return !t.gone && !t.pidfd.valid(); });
        if (watched.empty() && !polling) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Without process descriptors the lock is looked at again every few milliseconds.
        const int timeout =
            polling ? std::min<int>(5, static_cast<int>(left.count())) : static_cast<int>(left.count());
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return false;
        for (const pollfd& entry : watched) {
            if (entry.revents == 0) continue;
            for (Target& target : targets) {
                if (target.pidfd.get() == entry.fd) target.gone = true;
            }
        }
    }
}

// Kills the process groups the player's children lead (its mbrola and audio player). Used only on a
// player that did not end when asked: killed alone, its children would play on what they hold.
void killChildrenOf(const QueuedPlayer& player) {
    const std::string path =
        "/proc/" + std::to_string(player.pid) + "/task/" + std::to_string(player.pid) + "/children";
    Fd list(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!list.valid()) return;
    char text[4096];
    ssize_t n = ::read(list.get(), text, sizeof text - 1);
    if (n <= 0) return;
    text[n] = '\0';
    for (char* at = text; *at != '\0';) {
        char* end = nullptr;
        const long child = std::strtol(at, &end, 10);
        if (end == at) break;
        if (child > 0 && ::kill(-static_cast<pid_t>(child), SIGKILL) < 0)
            ::kill(static_cast<pid_t>(child), SIGKILL);
        at = end;
    }
}

void signalTarget(int lockFd, Target& target, int signal) {
    if (target.gone) return;
    // The children are looked up while the player still holds them, so their ids are still theirs.
    if (signal == SIGKILL && stillQueued(lockFd, target.player)) killChildrenOf(target.player);
    if (target.pidfd.valid()) {
        if (pidfdSignal(target.pidfd.get(), signal) < 0 && errno == ESRCH) target.gone = true;
        return;
    }
    // No process descriptors on this system: the lock is checked right before the signal.
    if (stillQueued(lockFd, target.player)) {
        ::kill(target.player.pid, signal);
    } else {
        target.gone = true;
    }
}
}  // namespace

int Turn::join(const fs::path& lockPath) {
    file_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!file_.valid()) return errno;
    Guard guard(file_.get());
    if (guard.error() != 0) return guard.error();
    // The place above the highest one held: found by asking for the next lock above the last one found.
    off_t place = firstPlace;
    struct flock found;
    while (heldLock(file_.get(), place, 0, found)) {
        place = found.l_len == 0 ? found.l_start + 1 : found.l_start + found.l_len;
    }
    if (int error = lockRange(file_.get(), F_WRLCK, place, 1, false); error != 0) return error;
    place_ = place;
    return 0;
}

int Turn::wait() {
    if (place_ == firstPlace) return 0;
    // A read lock on every place below ours is granted once no player holds one of them; later players
    // only ever take places above ours.
    if (int error = lockRange(file_.get(), F_RDLCK, firstPlace, place_ - firstPlace, true); error != 0) {
        return error;
    }
    lockRange(file_.get(), F_UNLCK, firstPlace, place_ - firstPlace, false);
    return 0;
}

std::vector<QueuedPlayer> queuedPlayers(int fd) {
    std::vector<QueuedPlayer> players;
    collect(fd, firstPlace, 0, players);
    return players;
}

int stopPlayers(const fs::path& lockPath, std::ostream& err, int patienceMs) {
    Fd file(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.valid() && errno == EACCES) file.reset(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) return 0;  // no player of that file ever ran here
        err << "phoplayer: cannot open " << lockPath.string() << ": " << std::strerror(errno) << '\n';
        return 1;
    }

    std::vector<Target> targets;
    {
        // No player joins while the queue is read (a read-only lock file cannot be guarded).
        std::optional<Guard> guard;
        if ((::fcntl(file.get(), F_GETFL) & O_ACCMODE) == O_RDWR) guard.emplace(file.get());
        for (const QueuedPlayer& player : queuedPlayers(file.get())) {
            Target target{player, Fd(pidfdOpen(player.pid)), false};
            // The descriptor may have been opened on a process that took a finished player's id: it
            // counts only if the player still holds its place now that the descriptor is open.
            if (!stillQueued(file.get(), player)) continue;
            targets.push_back(std::move(target));
        }
    }

    // The last in the queue first, so no waiting player gets its turn while the ones before it end.
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
        signalTarget(file.get(), *target, SIGTERM);
    }
    if (waitForAll(file.get(), targets, patienceMs)) return 0;
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
        signalTarget(file.get(), *target, SIGKILL);
    }
    if (waitForAll(file.get(), targets, 2000)) return 0;
    for (const Target& target : targets) {
        if (!target.gone) {
            err << "phoplayer: cannot stop the player " << target.player.pid << " of " << lockPath.string()
                << '\n';
        }
    }
    return 1;
}

}  // namespace mowa::player
