#include "run/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace mowa {

namespace {

// How many links a name is followed through at the most, as the system itself allows.
constexpr int mostLinks = 40;

// N, when `name` is one of the names the system gives this process's descriptor N: /dev/stdin,
// /dev/stdout, /dev/stderr (taken as they are meant also where /dev lacks them), /dev/fd/N,
// /proc/self/fd/N, /proc/thread-self/fd/N or /proc/PID/fd/N with this process's number. Otherwise -1.
int descriptorInName(std::string_view name) {
    if (name == "/dev/stdin") return STDIN_FILENO;
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    const std::string ownProcess = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view folder :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(ownProcess)}) {
        if (!name.starts_with(folder)) continue;
        const std::string_view digits = name.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
        if (error != std::errc() || end != digits.data() + digits.size() || fd < 0) return -1;
        return fd;
    }
    return -1;
}

// The descriptor of this process that `name` stands for, following the links of the name's last part
// (/dev/stdout is a link to /proc/self/fd/1): -1 when it stands for none, or for one not open.
int ownDescriptorNamed(std::string name) {
    for (int links = 0; links <= mostLinks; ++links) {
        if (const int fd = descriptorInName(name); fd >= 0) return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return -1;
        const std::string_view linked(target, static_cast<std::size_t>(n));
        name = linked.starts_with('/') ? std::string(linked) : folderOf(name) + "/" + std::string(linked);
    }
    return -1;
}

}  // namespace

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

OutputTarget outputTargetOf(const std::string& name) {
    if (const int fd = ownDescriptorNamed(name); fd >= 0) return {TargetKind::writtenInto, fd};
    struct stat info {};
    // A name not taken yet, or a link to nothing, is made anew; a folder is left for the rename to refuse.
    if (::stat(name.c_str(), &info) != 0) return {};
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return {TargetKind::writtenInto, -1};
    if (S_ISBLK(info.st_mode)) return {TargetKind::blockDevice, -1};
    return {};
}

int openWrittenInto(const OutputTarget& target, const std::string& name) {
    if (target.ownFd >= 0) return ::fcntl(target.ownFd, F_DUPFD_CLOEXEC, 0);
    for (;;) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

}  // namespace mowa
