#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace mowa::player {

// Where a child's standard streams go: an open descriptor of ours, or -1 to share ours.
struct ChildStdio {
    int in = -1;
    int out = -1;
    int err = -1;
};

struct SpawnResult {
    pid_t pid = -1;
    int error = 0;  // errno of a failed start (ENOENT: no such program); 0 when started
};

// How a child ended: its exit status, or the signal that killed it.
struct ChildExit {
    bool exited = false;
    int code = 0;    // exit status when `exited`
    int signal = 0;  // killing signal otherwise
    bool ok() const { return exited && code == 0; }
};

// Starts `argv[0]` with the arguments `argv` and no shell; a name without '/' is looked up on PATH.
// The child gets its three standard streams and no other descriptor of ours, default SIGPIPE and
// SIGCHLD handling and an empty signal mask, whatever ours are. With
// `ownGroup` it leads a process group of its own, so it can be ended with whatever it starts itself.
SpawnResult spawnProgram(const std::vector<std::string>& argv, const ChildStdio& stdio,
                         bool ownGroup = false);

// Waits for the child `pid` to end.
ChildExit waitForChild(pid_t pid);

// Waits for the child `leader` of a process group of its own to end, then ends whatever it left running
// in its group and, where this process adopts orphans (see `adoptOrphans`), waits for them too, so no
// process of the group is left. `whileUnreaped` runs once the leader has ended and before it is
// collected, while its id cannot be anyone else's. Tells how the leader ended; a `leader` that is not a
// child of this process is neither waited for nor signalled ("end not known"; `whileUnreaped` runs all
// the same).
ChildExit waitForGroup(pid_t leader, const std::function<void()>& whileUnreaped = {});

// A descriptor that becomes readable when the child `pid` ends (a pidfd), or -1 where the system has none.
int processDescriptor(pid_t pid);

// Makes this process the one that adopts the orphans among its descendants, so that `waitForGroup` can
// wait for them.
void adoptOrphans();

// "exit status N" or "killed by signal N".
std::string describeExit(const ChildExit& exit);

}  // namespace mowa::player
