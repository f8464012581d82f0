#pragma once
// What the name of an output file stands for on disk, which decides how mowa writes it. A regular file
// (or a name not taken yet, or a link) is replaced whole through a temporary file renamed over it. A
// character device, a FIFO or a socket, and any name for one of mowa's own descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), is written into as it is, the way `cat > NAME` writes, and is never
// removed or renamed over. A block device is neither.

#include <string>

namespace mowa {

enum class TargetKind {
    replaced,     // made anew under a temporary name and renamed over the name once whole
    writtenInto,  // opened (or, for one of mowa's own descriptors, duplicated) and written into
    blockDevice,  // refused: writing would overwrite a disk, replacing it would remove a device node
};

struct OutputTarget {
    TargetKind kind = TargetKind::replaced;
    int ownFd = -1;  // the descriptor of mowa's that the name stands for, or -1
};

// Looks at what `name` is now.
OutputTarget outputTargetOf(const std::string& name);

// Opens a target written into, for writing: a duplicate of mowa's own descriptor, or the name opened for
// writing (a FIFO waits here for its reader). Gives the descriptor, close-on-exec, or -1 with errno set.
int openWrittenInto(const OutputTarget& target, const std::string& name);

// The folder a file is in, as its name gives it ("." for a bare name).
std::string folderOf(const std::string& file);

}  // namespace mowa
