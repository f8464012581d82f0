#include "player/turns.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "player/process.h"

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
    // A lock that begins at or before `start` (another program's lock on the whole file begins at 0,
    // which as an end would mean no end) leaves nothing below it to look at.
    if (found.l_start > start) collect(fd, start, found.l_start, players);
    // A place is one byte with a write lock; a waiting player's read lock below its place is not one.
    if (found.l_type == F_WRLCK && found.l_len == 1 && found.l_pid > 0) {
        players.push_back({found.l_start, found.l_pid});
    }
    if (foundEnd != 0) collect(fd, foundEnd, end, players);
}

int pidfdSignal(int pidfd, int signal) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The whole of a small file of the system (under /proc), or nothing.
std::optional<std::string> readSystemFile(const char* path) {
    Fd file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    std::string text;
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(file.get(), block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(block, static_cast<std::size_t>(n));
    }
}

// The places (one-byte write locks from `firstPlace` on) the system lists as held on files of `device`
// other than `current`: "ID: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END"; the lines of locks
// still waiting to be granted ("ID: -> POSIX ...") are no places.
std::vector<QueuedPlayer> placesOnOtherFiles(dev_t device, ino_t current) {
    std::vector<QueuedPlayer> places;
    const std::optional<std::string> locks = readSystemFile("/proc/locks");
    if (!locks) return places;
    std::string_view rest = *locks;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        char kind[16], type[16], start[24], last[24];
        int pid = 0;
        unsigned majorNumber = 0, minorNumber = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %15s %d %x:%x:%llu %23s %23s", kind, type, &pid,
                        &majorNumber, &minorNumber, &inode, start, last) != 8) {
            continue;
        }
        if (std::strcmp(kind, "POSIX") != 0 || std::strcmp(type, "WRITE") != 0 || pid <= 0) continue;
        if (majorNumber != major(device) || minorNumber != minor(device) || inode == current) continue;
        char* stop = nullptr;
        const long long place = std::strtoll(start, &stop, 10);
        if (*stop != '\0' || std::strcmp(start, last) != 0 || place < firstPlace) continue;
        places.push_back(
            {static_cast<off_t>(place), static_cast<pid_t>(pid), device, static_cast<ino_t>(inode)});
    }
    return places;
}

// Whether the process `pid` holds a descriptor of the file `inode` of `device` that was at `name` and
// has been removed from it since.
bool holdsRemoved(pid_t pid, dev_t device, ino_t inode, const std::string& name) {
    const std::string removedName = name + " (deleted)";
    std::error_code error;
    for (fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        struct stat status {};
        if (::stat(entry->path().c_str(), &status) != 0 || status.st_dev != device ||
            status.st_ino != inode) {
            continue;
        }
        std::error_code unreadable;
        if (fs::read_symlink(entry->path(), unreadable).string() == removedName) return true;
    }
    return false;
}

// Whether the player of a removed lock file still holds its place there.
bool stillHoldsRemoved(const QueuedPlayer& player) {
    const std::vector<QueuedPlayer> places = placesOnOtherFiles(player.device, 0);
    return std::any_of(places.begin(), places.end(), [&](const QueuedPlayer& held) {
        return held.pid == player.pid && held.file == player.file && held.place == player.place;
    });
}

// Whether `player` still holds its place: in the open lock file `fd`, or in its removed one.
bool stillQueued(int fd, const QueuedPlayer& player) {
    if (player.file != 0) return stillHoldsRemoved(player);
    struct flock found;
    return heldLock(fd, player.place, 1, found) && found.l_pid == player.pid;
}

// The players of removed lock files that were at `lockPath`, each held by a process descriptor where
// the system has them (opened while it still held its place, so it is that player's).
std::vector<FoundPlayer> findRemovedLockPlayers(const fs::path& lockPath, dev_t device, ino_t current) {
    std::vector<FoundPlayer> found;
    for (const QueuedPlayer& player : playersOfRemovedLocks(lockPath, device, current)) {
        FoundPlayer target{player, Fd(processDescriptor(player.pid)), false};
        if (stillQueued(-1, player)) found.push_back(std::move(target));
    }
    return found;
}

// Waits up to `ms` (no limit when negative) for every target to end; returns whether all did.
bool waitForAll(int lockFd, std::vector<FoundPlayer>& targets, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        std::vector<pollfd> watched;
        for (FoundPlayer& target : targets) {
            if (target.gone) continue;
            if (!target.pidfd.valid()) {
                target.gone = !stillQueued(lockFd, target.player);
                continue;
            }
            watched.push_back({target.pidfd.get(), POLLIN, 0});
        }
        bool polling = std::any_of(targets.begin(), targets.end(),
                                   [](const FoundPlayer& t) { return !t.gone && !t.pidfd.valid(); });
        if (watched.empty() && !polling) return true;
        const auto left = ms < 0 ? std::chrono::milliseconds(-1)
                                 : std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now());
        if (ms >= 0 && left.count() <= 0) return false;
        // Without process descriptors the lock is looked at again every few milliseconds.
        const int timeout = polling ? (ms < 0 ? 5 : std::min<int>(5, static_cast<int>(left.count())))
                                    : static_cast<int>(left.count());
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return false;
        for (const pollfd& entry : watched) {
            if (entry.revents == 0) continue;
            for (FoundPlayer& target : targets) {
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

void signalTarget(int lockFd, FoundPlayer& target, int signal) {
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

namespace {
// What a lock's name holds, said of a file type that cannot be a lock file.
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something other than a regular file";
}

// The flags every lock file is opened with: never through a symbolic link, and without waiting or
// taking a terminal should the name hold something else by the time it is opened.
constexpr int lockOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}  // namespace

JoinResult Turn::join(const fs::path& lockPath) {
    // Another process may remove or replace the file between its opening and the taking of a place; the
    // place counts only in the file that is still at the name once it is held.
    for (int attempt = 0; attempt < 100; ++attempt) {
        file_.reset();
        place_ = -1;
        struct stat named {};
        if (::lstat(lockPath.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            return {EINVAL, kindOf(named.st_mode)};
        }
        file_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | lockOpenFlags, 0666));
        if (!file_.valid()) {
            if (errno == ELOOP) return {ELOOP, kindOf(S_IFLNK)};
            return {errno, {}};
        }
        struct stat held {};
        if (::fstat(file_.get(), &held) != 0) return {errno, {}};
        if (!S_ISREG(held.st_mode)) return {EINVAL, kindOf(held.st_mode)};
        Guard guard(file_.get());
        if (guard.error() != 0) return {guard.error(), {}};
        // The place above the highest one held: found by asking for the next lock above the last one found.
        off_t place = firstPlace;
        struct flock found;
        while (heldLock(file_.get(), place, 0, found)) {
            place = found.l_len == 0 ? found.l_start + 1 : found.l_start + found.l_len;
        }
        if (int error = lockRange(file_.get(), F_WRLCK, place, 1, false); error != 0) return {error, {}};
        struct stat now {};
        if (::lstat(lockPath.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
            continue;
        }
        place_ = place;
        // Whoever still holds a place in a file removed from this name joined before this player did.
        earlier_ = findRemovedLockPlayers(lockPath, held.st_dev, held.st_ino);
        return {};
    }
    return {EAGAIN, {}};
}

int Turn::wait() {
    if (place_ > firstPlace) {
        // A read lock on every place below ours is granted once no player holds one of them; later
        // players only ever take places above ours.
        if (int error = lockRange(file_.get(), F_RDLCK, firstPlace, place_ - firstPlace, true); error != 0) {
            return error;
        }
        lockRange(file_.get(), F_UNLCK, firstPlace, place_ - firstPlace, false);
    }
    waitForAll(file_.get(), earlier_, -1);
    return 0;
}

std::vector<QueuedPlayer> playersOfRemovedLocks(const fs::path& lockPath, dev_t device, ino_t current) {
    std::vector<QueuedPlayer> players;
    const std::string name = lockPath.string();
    for (const QueuedPlayer& place : placesOnOtherFiles(device, current)) {
        if (holdsRemoved(place.pid, place.device, place.file, name)) players.push_back(place);
    }
    std::sort(players.begin(), players.end(), [](const QueuedPlayer& a, const QueuedPlayer& b) {
        return a.file != b.file ? a.file < b.file : a.place < b.place;
    });
    return players;
}

std::vector<QueuedPlayer> queuedPlayers(int fd) {
    std::vector<QueuedPlayer> players;
    collect(fd, firstPlace, 0, players);
    return players;
}

int stopPlayers(const fs::path& lockPath, std::ostream& err, int patienceMs) {
    int status = 0;
    // No player queues on anything but a regular file, and nothing else at that name is opened.
    struct stat named {};
    const bool regular = ::lstat(lockPath.c_str(), &named) == 0 && S_ISREG(named.st_mode);
    Fd file(regular ? ::open(lockPath.c_str(), O_RDWR | lockOpenFlags) : -1);
    if (regular && !file.valid() && (errno == EACCES || errno == EROFS)) {
        file.reset(::open(lockPath.c_str(), O_RDONLY | lockOpenFlags));
    }
    struct stat held {};
    if (file.valid() && (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode))) {
        file.reset();
        held = {};
    } else if (regular && !file.valid() && errno != ENOENT && errno != ELOOP) {
        err << "phoplayer: cannot open " << lockPath.string() << ": " << std::strerror(errno) << '\n';
        status = 1;
    }

    // The players of lock files removed from that name came before those of the file now there.
    std::vector<FoundPlayer> targets;
    struct stat folder {};
    if (::stat((lockPath.has_parent_path() ? lockPath.parent_path() : fs::path(".")).c_str(), &folder) == 0) {
        targets = findRemovedLockPlayers(lockPath, folder.st_dev, held.st_ino);
    }
    if (file.valid()) {
        // No player joins while the queue is read (a read-only lock file cannot be guarded).
        std::optional<Guard> guard;
        if ((::fcntl(file.get(), F_GETFL) & O_ACCMODE) == O_RDWR) guard.emplace(file.get());
        for (const QueuedPlayer& player : queuedPlayers(file.get())) {
            FoundPlayer target{player, Fd(processDescriptor(player.pid)), false};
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
    if (waitForAll(file.get(), targets, patienceMs)) return status;
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
        signalTarget(file.get(), *target, SIGKILL);
    }
    if (waitForAll(file.get(), targets, 2000)) return status;
    for (const FoundPlayer& target : targets) {
        if (!target.gone) {
            err << "phoplayer: cannot stop the player " << target.player.pid << " of " << lockPath.string()
                << '\n';
        }
    }
    return 1;
}

}  // namespace mowa::player
