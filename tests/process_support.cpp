/*
 * Runs a program as a child with piped standard streams and a chosen environment, feeding its
 * input and collecting its output until it exits or a deadline kills it. It also makes throwaway
 * folders, builds an isolated copy of mowa whose PATH folders hide mowa and phoplayer, and offers
 * file helpers and polling waits. Each helper stands alone; IsolatedMowa's fresh root folder is
 * created before its constructor body fills it.
 */
#include "process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace mowa::testing {

namespace {

// Drops each inherited entry whose name is a key of `changes`, then appends the changes, so
// PATH=/a with {PATH:/b} leaves only PATH=/b.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!changes.contains(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
    return env;
}

// Reads until end of file or an error other than EINTR; on the non-blocking pipes that error is
// EAGAIN, so this takes only what is buffered now.
void drain(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace

Finished run(const Launch& launch) {
    int in[2], out[2], err[2];
    // O_CLOEXEC closes the parent's pipe ends in the child at execve, while the dup2 copies on 0,
    // 1 and 2 stay open.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    std::vector<std::string> env = environmentWith(launch.env);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Exit codes 126 (folder unusable) and 127 (exec failed) tell these failures apart from
        // the program's own status.
        if (!launch.cwd.empty() && ::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
        std::vector<char*> args, envp;
        for (const auto& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);

    Finished finished;
    std::size_t written = 0;
    // With nothing to send, standard input closes at once so the child reads end of file.
    if (launch.input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(launch.timeoutSeconds);
    int status = 0;
    for (;;) {
        // Standard input is polled only while still open; the 20 ms timeout lets the loop check
        // for exit even when no pipe is ready.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        ::poll(fds, in[1] >= 0 ? 3 : 2, 20);
        drain(out[0], finished.out);
        drain(err[0], finished.err);
        if (in[1] >= 0) {
            ssize_t n = ::write(in[1], launch.input.data() + written, launch.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // Closes standard input once everything is written or the child has closed its reading
            // end (EPIPE).
            if (written == launch.input.size() || (n < 0 && errno == EPIPE)) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
        // Stops when the child itself exits, not at end of file, so a process it started that
        // holds the pipes open cannot stall the run.
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    // Picks up output written between the last poll and the exit.
    drain(out[0], finished.out);
    drain(err[0], finished.err);
    if (in[1] >= 0) ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/mowa-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of `pattern` in place.
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string systemProgramsWithoutMowa(const std::string& folder) {
    std::filesystem::create_directories(folder);
    // /usr/bin comes first and create_symlink fails silently on an existing name, so a program in
    // both folders links to /usr/bin's.
    for (const char* system : {"/usr/bin", "/bin"}) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(system, ignored)) {
            const std::string name = entry.path().filename();
            if (name == "mowa" || name == "phoplayer") continue;
            std::filesystem::create_symlink(entry.path(), folder + "/" + name, ignored);
        }
    }
    return folder;
}

IsolatedMowa::IsolatedMowa(const std::string& built) {
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "work");
    std::filesystem::create_directories(root / "standins");
    systemProgramsWithoutMowa(root / "system");
    // Throws if the copy fails; the bin folder is new, so no mowa is there yet.
    std::filesystem::copy_file(built, mowa());
    std::filesystem::permissions(mowa(), std::filesystem::perms::owner_all);
}

std::string readFile(const std::string& path) {
    // A missing file gives an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes, bool executable) {
    // The temporary stream is flushed and closed at the end of this statement, before chmod.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    if (executable) ::chmod(path.c_str(), 0755);
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool waitForFile(const std::string& path, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Rereads the whole file every 20 ms and counts newline characters, so an unfinished last line
// does not count.
bool waitForLines(const std::string& path, int lines, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const std::string text = readFile(path);
        if (std::count(text.begin(), text.end(), '\n') >= lines) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace mowa::testing
