/*
 * Turns SIGTERM, SIGINT and SIGHUP into a stop request. Before holdWork such a signal ends the
 * process at once by its default action. After it, the handler records the signal and kills the
 * process groups of the registered children, and the caller notices through requested() and ends
 * by endByRequestedSignal. Blocked holds the signals off while a child is started and registered.
 */
#include "player/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace mowa::player::stopping {

namespace {
constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t received = 0;
volatile sig_atomic_t working = 0;
// -1 marks an empty slot, and the handler kills only ids above 0.
std::atomic<pid_t> children[2] = {-1, -1};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler reads the children's ids");

void onStopSignal(int signal) {
    received = signal;
    if (!working) {
        // Nothing to clean up yet: end now, by the signal itself.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    for (const std::atomic<pid_t>& child : children) {
        const pid_t pid = child.load();
        if (pid > 0) ::kill(-pid, SIGKILL);  // each child leads a process group of its own
    }
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stopSignals) sigaddset(&set, signal);
    return set;
}
}  // namespace

void install() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // While one stop signal is being handled, the others wait, so two handlers never run at once.
    action.sa_mask = stopSignalSet();
    action.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR, and the caller looks
    for (int signal : stopSignals) ::sigaction(signal, &action, nullptr);
}

void holdWork() {
    working = 1;
}

int requested() {
    return received;
}

void setChild(Child child, pid_t pid) {
    children[static_cast<int>(child)].store(pid);
}

Blocked::Blocked() {
    sigset_t set = stopSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

Blocked::~Blocked() {
    sigset_t set = stopSignalSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void endByRequestedSignal() {
    const int signal = received;
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    // The signal is unblocked first because a live Blocked may hold it, so that raise can end the
    // process by the default action.
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // Reached only if the raised signal did not end the process: 128 plus the signal is how a
    // shell reports death by it, for example 143 for SIGTERM (15).
    std::_Exit(128 + signal);
}

}  // namespace mowa::player::stopping
