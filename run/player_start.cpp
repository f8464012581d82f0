#include "run/player_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <list>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace mowa {

namespace {

constexpr const char* playerName = "phoplayer";
// The descriptor the phoneme file reaches the player on, and the variable that tells it so.
constexpr int phoFdInPlayer = 3;
constexpr std::string_view phoFdVariable = "MOWA_PHO_FD";
// The descriptor of a pipe the player closes once it has its place among the players of its file, and
// the variable that tells it so; how long mowa waits for that at the most (a player that does not know
// of the pipe keeps it open until it ends).
constexpr int readyFdInPlayer = 4;
constexpr std::string_view readyFdVariable = "MOWA_READY_FD";
constexpr int readyWaitMilliseconds = 1000;

// The folder of the running executable, with a trailing slash; empty when it cannot be told.
std::string executableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(n));
    return folder.substr(0, folder.rfind('/') + 1);
}

// A file name as an operand the player cannot take for an option.
std::string asOperand(const std::string& name) {
    return name.starts_with("-") ? "./" + name : name;
}

bool isPipeOrSocket(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

// One start of the player: its arguments, its environment with the descriptor's variable, and where its
// standard streams and the phoneme file go.
class PlayerSpawn {
public:
    PlayerSpawn(std::vector<std::string> arguments, int phoFd) : arguments_(std::move(arguments)) {
        posix_spawn_file_actions_init(&files_);
        posix_spawnattr_init(&attributes_);
        // mowa's own environment, but for the variables that describe descriptors handed to the player.
        for (char** e = environ; *e != nullptr; ++e)
            if (!sets(*e, phoFdVariable) && !sets(*e, readyFdVariable)) environment_.push_back(*e);
        if (phoFd >= 0) nameDescriptor(phoFdVariable, phoFdInPlayer);

        posix_spawn_file_actions_addopen(&files_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // dup2 onto the same number would keep the descriptor's close-on-exec mark: move it away first.
        if (phoFd == phoFdInPlayer) phoFd = movedFd_ = ::fcntl(phoFd, F_DUPFD_CLOEXEC, phoFdInPlayer + 1);
        if (phoFd >= 0) posix_spawn_file_actions_adddup2(&files_, phoFd, phoFdInPlayer);

        // Default signal handling and an empty mask, whatever mowa's own are, so the player can wait for
        // its children and end on a broken pipe or a file size limit like any program.
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setsigmask(&attributes_, &none);
        flags_ = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    }
    PlayerSpawn(const PlayerSpawn&) = delete;
    PlayerSpawn& operator=(const PlayerSpawn&) = delete;
    ~PlayerSpawn() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&files_);
        for (int fd : {movedFd_, readyRead_, readyWrite_})
            if (fd >= 0) ::close(fd);
    }

    // A session of its own: an interrupt at mowa's terminal does not cut the speech short.
    void ownSession() { flags_ |= POSIX_SPAWN_SETSID; }
    // A pipe the player closes once it has its place among the players of its file: waitUntilReady.
    void readyPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        readyRead_ = ends[0];
        readyWrite_ = ends[1];
        // Above the numbers the player's descriptors are moved to, so no move overwrites it first.
        if (readyWrite_ <= readyFdInPlayer) {
            const int moved = ::fcntl(readyWrite_, F_DUPFD_CLOEXEC, readyFdInPlayer + 1);
            ::close(readyWrite_);
            readyWrite_ = moved;
            if (moved < 0) return;
        }
        posix_spawn_file_actions_adddup2(&files_, readyWrite_, readyFdInPlayer);
        nameDescriptor(readyFdVariable, readyFdInPlayer);
    }
    void silenceErrors() {
        posix_spawn_file_actions_addopen(&files_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    // Starts the player; gives its process number, or -1 with errno set.
    pid_t start() {
        posix_spawnattr_setflags(&attributes_, static_cast<short>(flags_));
        environment_.push_back(nullptr);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(playerName));
        for (std::string& argument : arguments_) argv.push_back(argument.data());
        argv.push_back(nullptr);

        pid_t pid = -1;
        int error = 0;
        const std::string besideMowa = executableFolder() + playerName;
        if (besideMowa != playerName && ::access(besideMowa.c_str(), X_OK) == 0)
            error = posix_spawn(&pid, besideMowa.c_str(), &files_, &attributes_, argv.data(),
                                environment_.data());
        else
            error = posix_spawnp(&pid, playerName, &files_, &attributes_, argv.data(), environment_.data());
        if (readyWrite_ >= 0) ::close(std::exchange(readyWrite_, -1));
        if (error != 0) {
            errno = error;
            return -1;
        }
        return pid;
    }

    // Waits until the player started has closed its end of the ready pipe, or has ended, or a second
    // has passed.
    void waitUntilReady() {
        if (readyRead_ < 0) return;
        pollfd ready{readyRead_, POLLIN, 0};
        while (::poll(&ready, 1, readyWaitMilliseconds) < 0 && errno == EINTR) {
        }
    }

private:
    // Whether the environment entry NAME=VALUE sets `name`.
    static bool sets(std::string_view entry, std::string_view name) {
        return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    }
    // Tells the player, in its environment, the number of a descriptor handed to it.
    void nameDescriptor(std::string_view variable, int fd) {
        ownVariables_.push_back(std::string(variable) + "=" + std::to_string(fd));
        environment_.push_back(ownVariables_.back().data());
    }

    std::vector<std::string> arguments_;
    std::vector<char*> environment_;
    std::list<std::string> ownVariables_;  // a list: the environment points into its strings
    posix_spawn_file_actions_t files_;
    posix_spawnattr_t attributes_;
    int flags_ = 0;
    int movedFd_ = -1;
    int readyRead_ = -1;
    int readyWrite_ = -1;
};

// Starts the player and waits for it; gives its exit status, or 128 and the signal that ended it, or -1
// with errno set when it could not be started.
int runPlayer(PlayerSpawn& spawn) {
    // Children are reaped by the system while SIGCHLD is ignored, and could not be waited for then.
    struct sigaction byDefault {
    }, previous{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGCHLD, &byDefault, &previous);
    const pid_t pid = spawn.start();
    int status = 0;
    int result = -1;
    if (pid >= 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const int startError = errno;
    ::sigaction(SIGCHLD, &previous, nullptr);
    errno = startError;
    return result;
}

std::string cannotStart(int error) {
    if (error == ENOENT) return "the player phoplayer is not installed (not beside mowa, not on PATH)";
    return std::string("cannot start phoplayer: ") + std::strerror(error);
}

}  // namespace

void startPlayerProcess(const std::string& phoFile, int phoFd) {
    // The system reaps every finished player, so none lingers as a zombie; mowa never waits for them.
    static const bool reaping = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGCHLD, &ignore, nullptr) == 0;
    }();
    (void)reaping;

    PlayerSpawn spawn({"database=pl1", "vol=1.5", asOperand(phoFile)}, phoFd);
    spawn.ownSession();
    // A reader of mowa's error output through a pipe would otherwise wait for the end of the speech.
    if (isPipeOrSocket(STDERR_FILENO)) spawn.silenceErrors();
    // Waiting until the player has its place keeps the players of runs made one after the other in
    // their order, however close together the runs come.
    spawn.readyPipe();
    if (spawn.start() >= 0) spawn.waitUntilReady();
}

std::optional<std::string> writeSoundFile(const std::string& phoFile, int phoFd, const std::string& wavFile) {
    PlayerSpawn spawn({"--wav", asOperand(wavFile), "database=pl1", "vol=1.5", asOperand(phoFile)}, phoFd);
    const int status = runPlayer(spawn);
    if (status < 0) return cannotStart(errno);
    if (status == 0) return std::nullopt;
    if (status > 128) return "phoplayer ended by signal " + std::to_string(status - 128) + "; no " + wavFile;
    return std::string{};  // the player has said why
}

int stopPlayers(const std::string& phoFile, std::string& error) {
    PlayerSpawn spawn({"--stop", asOperand(phoFile)}, -1);
    const int status = runPlayer(spawn);
    if (status < 0) {
        error = cannotStart(errno);
        return 1;
    }
    return status;
}

}  // namespace mowa
