#include "player/process.h"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace mowa::player {

SpawnResult spawnProgram(const std::vector<std::string>& argv, const ChildStdio& stdio, bool ownGroup) {
    if (argv.empty()) return {-1, EINVAL};

    posix_spawn_file_actions_t actions;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) return {-1, error};
    posix_spawnattr_t attributes;
    if (int error = posix_spawnattr_init(&attributes); error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {-1, error};
    }
    // Each set-up step may fail (no memory, a bad descriptor); the first failure is the one told.
    int error = 0;
    auto step = [&error](int result) {
        if (error == 0) error = result;
    };
    if (stdio.in >= 0) step(posix_spawn_file_actions_adddup2(&actions, stdio.in, STDIN_FILENO));
    if (stdio.out >= 0) step(posix_spawn_file_actions_adddup2(&actions, stdio.out, STDOUT_FILENO));
    if (stdio.err >= 0) step(posix_spawn_file_actions_adddup2(&actions, stdio.err, STDERR_FILENO));
    // The child gets its three standard streams and nothing else, whatever this process holds or was
    // handed by whoever started it.
    step(posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1));

    // We ignore SIGPIPE and SIGXFSZ and may have been started with SIGCHLD ignored; ignored signals
    // survive exec, so the child is handed the defaults back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGXFSZ);
    step(posix_spawnattr_setsigdefault(&attributes, &defaults));
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    step(posix_spawnattr_setsigmask(&attributes, &noneBlocked));
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        step(posix_spawnattr_setpgroup(&attributes, 0));
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    step(posix_spawnattr_setflags(&attributes, flags));

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    if (error == 0) error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return {-1, error};
    return {pid, 0};
}

ChildExit waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    ChildExit exit;
    if (WIFEXITED(status)) {
        exit.exited = true;
        exit.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    }
    return exit;
}

ChildExit waitForGroup(pid_t leader, const std::function<void()>& whileUnreaped) {
    // The leader's end is seen without collecting it, so its id still names the group while the rest of
    // the group is killed; no other process can have taken it over.
    siginfo_t info{};
    int seen = 0;
    while ((seen = ::waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    if (whileUnreaped) whileUnreaped();
    // Not a child of ours (or collected already): its id may name another's group by now.
    if (seen < 0) return {};
    ::kill(-leader, SIGKILL);
    ChildExit exit = waitForChild(leader);
    // Members already gone, or adopted by someone else, end the wait with ECHILD.
    while (::waitpid(-leader, nullptr, 0) > 0 || errno == EINTR) {
    }
    return exit;
}

int processDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

void adoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::string describeExit(const ChildExit& exit) {
    if (exit.exited) return "exit status " + std::to_string(exit.code);
    if (exit.signal != 0) return "killed by signal " + std::to_string(exit.signal);
    return "end not known";
}

}  // namespace mowa::player
