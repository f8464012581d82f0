#pragma once
// What a signal that ends mowa has to put right first: the terminal's settings while text is typed at
// it, and the temporary phoneme file while it has a name in the folder. The handlers (for SIGINT,
// SIGTERM, SIGHUP and SIGQUIT) do both, then end mowa by the same signal, as if it had not been caught.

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

}  // namespace mowa
