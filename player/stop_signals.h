#pragma once
// SIGTERM, SIGINT and SIGHUP end a player cleanly: its children (mbrola and the audio player) are
// killed at once, and the code that waits for them sees them go, removes what it was writing and ends
// the process with the signal.

#include <sys/types.h>

namespace mowa::player::stopping {

// The children a stop signal kills.
enum class Child { synthesiser, audioPlayer };

// Installs the handlers. Until `holdWork` a stop signal ends the process at once: it has no children
// and no files to clean up.
void install();

// From now on a stop signal kills the registered children and is left for the caller to act on.
void holdWork();

// The stop signal received so far, or 0.
int requested();

// Registers a started child, the leader of its own process group, for the handler to kill with its
// group (-1: none any more).
void setChild(Child child, pid_t pid);

// Keeps the stop signals blocked for its life, so that checking for a stop, starting a child and
// registering it happen as one step (a signal arriving meanwhile is handled once it ends).
class Blocked {
public:
    Blocked();
    ~Blocked();
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;
};

// Ends the process by the stop signal received, as if the signal had not been handled.
[[noreturn]] void endByRequestedSignal();

}  // namespace mowa::player::stopping
