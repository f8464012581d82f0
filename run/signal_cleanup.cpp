#include "run/signal_cleanup.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace mowa {

namespace {

// Read by the handlers, which may run on any thread: each value is complete before its flag is set.
termios terminalSettings;
std::atomic<int> terminalFd{-1};
char fileToRemove[PATH_MAX];
std::atomic<bool> removingFile{false};
std::atomic<pid_t> childToStop{0};
std::atomic<bool> installed{false};

constexpr int cleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// How long the child is given to end on the signal passed on (it removes what it was making), and then
// on SIGKILL.
constexpr int childEndMilliseconds = 3000;
constexpr int killedEndMilliseconds = 1000;

// Whether the child has ended within `milliseconds`. It is not reaped: until its registration is
// cleared its number cannot go to another process.
bool endsWithin(pid_t pid, int milliseconds) {
    constexpr int step = 10;
    for (int waited = 0;; waited += step) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
            errno != EINTR)
            return true;  // not a child any more
        if (info.si_pid == pid) return true;
        if (waited >= milliseconds) return false;
        ::poll(nullptr, 0, step);
    }
}

void stopChild(int signal) {
    const pid_t pid = childToStop.load();
    if (pid <= 0) return;
    const int errorBefore = errno;
    ::kill(pid, signal == SIGQUIT ? SIGTERM : signal);
    if (!endsWithin(pid, childEndMilliseconds)) {
        ::kill(pid, SIGKILL);
        endsWithin(pid, killedEndMilliseconds);
    }
    errno = errorBefore;
}

extern "C" void cleanUpAndReraise(int signal) {
    stopChild(signal);
    if (const int fd = terminalFd.load(); fd >= 0) ::tcsetattr(fd, TCSANOW, &terminalSettings);
    if (removingFile.load()) ::unlink(fileToRemove);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void installSignalCleanup() {
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = cleanUpAndReraise;
    sigemptyset(&action.sa_mask);
    for (int s : cleanedUpSignals) sigaddset(&action.sa_mask, s);  // one cleanup at a time
    // A signal mowa was started with ignored (nohup, a background job) stays ignored.
    for (int s : cleanedUpSignals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

void setTerminalToRestore(int fd, const termios& settings) {
    terminalFd.store(-1);
    terminalSettings = settings;
    terminalFd.store(fd);
}

void clearTerminalToRestore() {
    terminalFd.store(-1);
}

void setFileToRemove(const char* path) {
    removingFile.store(false);
    const std::size_t length = std::strlen(path);
    if (length >= sizeof fileToRemove) return;
    std::memcpy(fileToRemove, path, length + 1);
    removingFile.store(true);
}

void clearFileToRemove() {
    removingFile.store(false);
}

CleanupSignalsHeld::CleanupSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : cleanedUpSignals) sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void setChildToStop(pid_t pid) {
    childToStop.store(pid);
}

void clearChildToStop() {
    childToStop.store(0);
}

}  // namespace mowa
