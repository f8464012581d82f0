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

#include "run/output_target.h"
#include "run/signal_cleanup.h"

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

// The lowest descriptor number the player is not handed: every descriptor mowa hands on is first
// duplicated to this number or above, so no move onto 0 to 4 overwrites another one still to be moved.
constexpr int firstFreeFd = readyFdInPlayer + 1;

// One start of the player: its arguments, its environment with the descriptors' variables, and where
// its standard streams and the phoneme file go. Every set-up call is checked; the first failure stops
// the start.
class PlayerSpawn {
public:
    PlayerSpawn(std::vector<std::string> arguments, int phoFd) : arguments_(std::move(arguments)) {
        filesReady_ = check(posix_spawn_file_actions_init(&files_));
        attributesReady_ = check(posix_spawnattr_init(&attributes_));
        // mowa's own environment, but for the variables that describe descriptors handed to the player.
        for (char** e = environ; *e != nullptr; ++e)
            if (!sets(*e, phoFdVariable) && !sets(*e, readyFdVariable)) environment_.push_back(*e);
        if (phoFd >= 0 && (pho_ = handOn(phoFd)) >= 0) nameDescriptor(phoFdVariable, phoFdInPlayer);
    }
    PlayerSpawn(const PlayerSpawn&) = delete;
    PlayerSpawn& operator=(const PlayerSpawn&) = delete;
    ~PlayerSpawn() {
        if (attributesReady_) posix_spawnattr_destroy(&attributes_);
        if (filesReady_) posix_spawn_file_actions_destroy(&files_);
        for (int fd : {pho_, output_, readyRead_, readyWrite_})
            if (fd >= 0) ::close(fd);
    }

    // A session of its own: an interrupt at mowa's terminal does not cut the speech short.
    void ownSession() { flags_ |= POSIX_SPAWN_SETSID; }
    // A pipe the player closes once it has its place among the players of its file: waitUntilReady.
    // Without one the player starts all the same, and mowa does not wait.
    void readyPipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        const int writing = ::fcntl(ends[1], F_DUPFD_CLOEXEC, firstFreeFd);
        ::close(ends[1]);
        if (writing < 0) {
            ::close(ends[0]);
            return;
        }
        readyRead_ = ends[0];
        readyWrite_ = writing;
        nameDescriptor(readyFdVariable, readyFdInPlayer);
    }
    // Its standard error goes to /dev/null instead of mowa's.
    void silenceErrors() { silenced_ = true; }
    // Its standard output is `fd` (a copy of it) instead of /dev/null.
    void outputTo(int fd) { output_ = handOn(fd); }

    // Starts the player as mowa's child; gives its process number, or -1 with errno set.
    pid_t start() {
        pid_t pid = -1;
        const int error = prepare() ? spawn(pid) : error_;
        closeReadyWrite();
        if (error != 0) {
            errno = error;
            return -1;
        }
        return pid;
    }

    // Starts the player from a child of mowa's that ends as soon as it has, so the player is nobody's
    // child here: the system collects it when it ends, and mowa never has to, whatever becomes of mowa.
    // Gives 0, or the errno of the start that failed.
    int startDetached() {
        if (!prepare()) return error_;
        int result = 0;
        {
            const CleanupSignalsHeld held;  // the short-lived child only starts the player and goes
            const pid_t starter = ::fork();
            if (starter == 0) {
                pid_t pid = -1;
                ::_exit(spawn(pid));  // the exit status is the errno of the start, 0 when it started
            }
            closeReadyWrite();
            int status = 0;
            if (starter < 0) {
                result = errno;
            } else {
                while (::waitpid(starter, &status, 0) < 0)
                    if (errno != EINTR) return errno;
                result = WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
            }
        }
        return result;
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
    // Keeps the first failure of a set-up call; true when `result` is none.
    bool check(int result) {
        if (result != 0 && error_ == 0) error_ = result;
        return result == 0;
    }
    // A copy of `fd` at firstFreeFd or above, to be moved to its place in the player; -1 when none could
    // be made (the start then fails).
    int handOn(int fd) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, firstFreeFd);
        check(copy >= 0 ? 0 : errno);
        return copy;
    }
    // Whether the environment entry NAME=VALUE sets `name`.
    static bool sets(std::string_view entry, std::string_view name) {
        return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    }
    // Tells the player, in its environment, the number of a descriptor handed to it.
    void nameDescriptor(std::string_view variable, int fd) {
        ownVariables_.push_back(std::string(variable) + "=" + std::to_string(fd));
        environment_.push_back(ownVariables_.back().data());
    }
    void closeReadyWrite() {
        if (readyWrite_ >= 0) ::close(std::exchange(readyWrite_, -1));
    }

    // Sets up what the player is given: its standard streams, the descriptors handed to it at 3 and 4
    // and nothing else of mowa's; default signal handling and an empty mask, whatever mowa's own are, so
    // it can wait for its children and end on a broken pipe or a file size limit like any program.
    // False when a set-up call failed.
    bool prepare() {
        if (error_ != 0) return false;
        check(posix_spawn_file_actions_addopen(&files_, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
        if (output_ >= 0)
            check(posix_spawn_file_actions_adddup2(&files_, output_, STDOUT_FILENO));
        else
            check(posix_spawn_file_actions_addopen(&files_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
        if (silenced_)
            check(posix_spawn_file_actions_addopen(&files_, STDERR_FILENO, "/dev/null", O_WRONLY, 0));
        for (const auto& [source, place] :
             {std::pair{pho_, phoFdInPlayer}, std::pair{readyWrite_, readyFdInPlayer}}) {
            if (source >= 0)
                check(posix_spawn_file_actions_adddup2(&files_, source, place));
            else
                check(posix_spawn_file_actions_addclose(&files_, place));
        }
        check(posix_spawn_file_actions_addclosefrom_np(&files_, firstFreeFd));

        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
        sigemptyset(&none);
        check(posix_spawnattr_setsigdefault(&attributes_, &defaults));
        check(posix_spawnattr_setsigmask(&attributes_, &none));
        check(posix_spawnattr_setflags(
            &attributes_, static_cast<short>(flags_ | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)));

        environment_.push_back(nullptr);
        argv_.push_back(const_cast<char*>(playerName));
        for (std::string& argument : arguments_) argv_.push_back(argument.data());
        argv_.push_back(nullptr);
        besideMowa_ = executableFolder() + playerName;
        return error_ == 0;
    }

    // The start itself, once prepared: gives 0 or an errno. Touches nothing but the prepared data, so a
    // child just forked may call it.
    int spawn(pid_t& pid) {
        if (besideMowa_ != playerName && ::access(besideMowa_.c_str(), X_OK) == 0)
            return posix_spawn(&pid, besideMowa_.c_str(), &files_, &attributes_, argv_.data(),
                               environment_.data());
        return posix_spawnp(&pid, playerName, &files_, &attributes_, argv_.data(), environment_.data());
    }

    std::vector<std::string> arguments_;
    std::vector<char*> environment_;
    std::list<std::string> ownVariables_;  // a list: the environment points into its strings
    std::vector<char*> argv_;
    std::string besideMowa_;
    posix_spawn_file_actions_t files_;
    posix_spawnattr_t attributes_;
    bool filesReady_ = false;
    bool attributesReady_ = false;
    int error_ = 0;  // the first set-up call that failed, an errno value
    int flags_ = 0;
    bool silenced_ = false;
    // The descriptors handed on, each a copy at firstFreeFd or above, owned here; -1 for none.
    int pho_ = -1;
    int output_ = -1;
    int readyWrite_ = -1;
    int readyRead_ = -1;  // mowa's end of the ready pipe
};

// Starts the player and waits for it; gives its exit status, or 128 and the signal that ended it, or -1
// with errno set when it could not be started or waited for. A signal that ends mowa meanwhile ends the
// player first.
int runPlayer(PlayerSpawn& spawn) {
    pid_t pid = -1;
    {
        // Started and registered in one step: a signal that comes meanwhile waits until it is registered.
        const CleanupSignalsHeld held;
        pid = spawn.start();
        if (pid < 0) return -1;
        setChildToStop(pid);
    }
    // Waited for without collecting it, so its number stays its own while it is registered.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    pid_t collected = -1;
    {
        const CleanupSignalsHeld held;
        clearChildToStop();
        while ((collected = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
    }
    if (collected < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string cannotStart(int error) {
    if (error == ENOENT) return "the player phoplayer is not installed (not beside mowa, not on PATH)";
    return std::string("cannot start phoplayer: ") + std::strerror(error);
}

}  // namespace

std::vector<std::string> voiceArguments(const PlayerVoice& voice) {
    std::vector<std::string> arguments = {"database=pl1", "vol=" + voice.volume};
    if (!voice.rate.empty()) arguments.push_back("rate=" + voice.rate);
    if (!voice.pitch.empty()) arguments.push_back("pitch=" + voice.pitch);
    return arguments;
}

std::optional<std::string> startPlayerProcess(const std::string& phoFile, int phoFd,
                                              const PlayerVoice& voice) {
    std::vector<std::string> arguments = voiceArguments(voice);
    arguments.push_back(asOperand(phoFile));
    PlayerSpawn spawn(std::move(arguments), phoFd);
    spawn.ownSession();
    // A reader of mowa's error output through a pipe would otherwise wait for the end of the speech.
    if (isPipeOrSocket(STDERR_FILENO)) spawn.silenceErrors();
    // Waiting until the player has its place keeps the players of runs made one after the other in
    // their order, however close together the runs come.
    spawn.readyPipe();
    if (const int error = spawn.startDetached(); error != 0) return cannotStart(error);
    spawn.waitUntilReady();
    return std::nullopt;
}

std::optional<std::string> writeSoundFile(const std::string& phoFile, int phoFd, const std::string& wavFile,
                                          const PlayerVoice& voice) {
    // A name for one of mowa's descriptors means that descriptor, which the player is not given as such.
    const OutputTarget wav = outputTargetOf(wavFile);
    const std::string wavOperand = wav.ownFd >= 0 ? "/dev/stdout" : asOperand(wavFile);
    std::vector<std::string> arguments = {"--wav", wavOperand};
    for (std::string& argument : voiceArguments(voice)) arguments.push_back(std::move(argument));
    arguments.push_back(asOperand(phoFile));
    PlayerSpawn spawn(std::move(arguments), phoFd);
    if (wav.ownFd >= 0) spawn.outputTo(wav.ownFd);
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
