#include "speechd/synthesiser.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace mowa::speechd {

namespace {

// Closes every descriptor from `first` on: close_range where the system has it, else one by one.
void closeFrom(int first) {
    if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (most > 0 ? most : 1024); ++fd) ::close(fd);
}

}  // namespace

std::string findProgram(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

std::string Synthesiser::start() {
    kill();
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
    player::Fd childIn(toChild[0]), writeEnd(toChild[1]);
    if (::pipe2(fromChild, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
    player::Fd readEnd(fromChild[0]), childOut(fromChild[1]);

    // Everything the child needs is made before the fork: after it, only calls that are safe there.
    const std::vector<std::string> argv = {program_, "-e", voice_, "-", "-"};
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) return std::string("cannot start mbrola: ") + std::strerror(errno);
    if (pid == 0) {
        // Dies with the module; if the module is already gone, goes at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        // The module blocks its stop signals and ignores SIGPIPE; mbrola gets the defaults.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            ::sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(childIn.get(), STDIN_FILENO) < 0 || ::dup2(childOut.get(), STDOUT_FILENO) < 0)
            ::_exit(127);
        closeFrom(STDERR_FILENO + 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // The group is set on both sides, so it is there before anyone signals it.
    ::setpgid(pid, pid);
    pid_ = pid;
    ::fcntl(writeEnd.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
    input_ = std::move(writeEnd);
    output_ = std::move(readEnd);
    return {};
}

bool Synthesiser::alive() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    kill();
    return false;
}

void Synthesiser::kill() {
    input_.reset();
    output_.reset();
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace mowa::speechd
