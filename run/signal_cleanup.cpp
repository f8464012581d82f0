#include "run/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace mowa {

namespace {

// Read by the handlers, which may run on any thread: each value is complete before its flag is set.
termios terminalSettings;
std::atomic<int> terminalFd{-1};
char fileToRemove[PATH_MAX];
std::atomic<bool> removingFile{false};
std::atomic<bool> installed{false};

constexpr int cleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void cleanUpAndReraise(int signal) {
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

}  // namespace mowa
