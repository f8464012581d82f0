#pragma once
// What a signal that ends mowa has to put right first: the player mowa waits for (the one making a sound
// file), the terminal's settings while text is typed at it, and the temporary phoneme file while it has
// a name in the folder. The handlers (for SIGINT, SIGTERM, SIGHUP and SIGQUIT) end the player first and
// wait a moment for it to go, then do the rest, then end mowa by the same signal, as if it had not been
// caught.

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

namespace mowa {

// Installs the handlers; later calls do nothing.
void installSignalCleanup();

// The terminal at `fd` gets `settings` back when a signal ends mowa, until clearTerminalToRestore.
void setTerminalToRestore(int fd, const termios& settings);
void clearTerminalToRestore();

// The file at `path` is removed when a signal ends mowa, until clearFileToRemove. One file at a time;
// a path too long to keep is not kept.
void setFileToRemove(const char* path);
void clearFileToRemove();

// While it lives, the signals whose handlers end mowa wait: a child started and registered under it is
// never missed by them, and one whose registration is cleared under it is never signalled afterwards.
class CleanupSignalsHeld {
public:
    CleanupSignalsHeld();
    ~CleanupSignalsHeld();
    CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
    CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The child `pid` is sent the signal that ends mowa (SIGTERM for SIGQUIT) and given a few seconds to end,
// then killed, until clearChildToStop. One child at a time; call both with the signals held.
void setChildToStop(pid_t pid);
void clearChildToStop();

}  // namespace mowa
