/*
 * Writes the phoneme text to disk and starts the player on it. writePhoFile streams the list into
 * a temporary file named after the phoneme file. It renames it over that file only when every
 * write and the close succeeded, so a failed run leaves the earlier file as it was.
 * startPlayerProcess spawns phoplayer in its own session with standard input from /dev/null, using
 * the copy in mowa's folder before a PATH search, and returns without waiting.
 */
#include "shell/pho_output.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "shell/console.h"

extern char** environ;

namespace mowa {

namespace {

std::string describe(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The folder of the running executable, with a trailing slash; empty when it cannot be told.
std::string executableFolder() {
    char path[PATH_MAX];
    // readlink adds no terminator, so only the n bytes it reports are used.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(n));
    // "/usr/local/bin/mowa" gives "/usr/local/bin/"; with no slash rfind's npos plus one wraps to
    // 0, giving empty.
    return folder.substr(0, folder.rfind('/') + 1);
}

}  // namespace

std::optional<std::string> DiskPhoOutput::writePhoFile(const CharList& text, std::int64_t length) {
    // For "mowa.pho" and process 4321 this is ".mowa.pho.4321.tmp"; the process number keeps two
    // runs apart.
    std::string temporary = std::string(".") + phoFileName + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return describe(phoFileName, errno);

    int error = 0;
    {
        // The block ends the FdConsole before the descriptor is closed; its error is read after
        // the flush, so the first failed write counts.
        auto file = std::make_unique<FdConsole>(fd);
        text.writeString(length, [&file](std::string_view piece) { file->write(piece); });
        file->flush();
        error = file->error();
    }
    // A close error counts only when writing had none, and rename runs only when both succeeded.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), phoFileName) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return describe(phoFileName, error);
    }
    return std::nullopt;
}

void DiskPhoOutput::startPlayer() {
    startPlayerProcess();
}

void startPlayerProcess() {
    // The system reaps every finished child of mowa, so players never linger as zombies.
    static const bool reaping = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGCHLD, &ignore, nullptr) == 0;
    }();
    (void)reaping;

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return;
    }
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Its own session, so an interrupt at mowa's terminal does not cut the speech short, and default
    // signal handling, so the player can wait for its own children.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Writable arrays, because posix_spawn takes its arguments as char* const[].
    char program[] = "phoplayer";
    char database[] = "database=pl1";
    char volume[] = "vol=1.5";
    char file[] = "mowa.pho";
    char* arguments[] = {program, database, volume, file, nullptr};

    pid_t pid;
    const std::string besideMowa = executableFolder() + program;
    // With an empty folder besideMowa is just "phoplayer", so the PATH search is used.
    if (besideMowa != program && ::access(besideMowa.c_str(), X_OK) == 0)
        posix_spawn(&pid, besideMowa.c_str(), &files, &attributes, arguments, environ);
    else
        posix_spawnp(&pid, program, &files, &attributes, arguments, environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
}

}  // namespace mowa
