// Drives one console menu session of mowa through a pseudo-terminal, as a user at a terminal would:
// choice A, a few typed lines, a Ctrl+Z line, over and over. Prints mowa's resident memory after the
// first tenth of the conversions and after the last one, so a session that keeps memory shows.
//
// Usage: mowa_menu_soak MOWA WORKING_FOLDER CONVERSIONS TEXT_FILE
// TEXT_FILE holds the lines typed in each conversion (UTF-8, each under 1,000 bytes).

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const std::string menuLine = "Choice A - for convertion ; B - exit";

class Session {
public:
    Session(const char* program, const char* folder) {
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (::chdir(folder) != 0) ::_exit(126);
            ::execl(program, program, "--no-play", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) fail("cannot start a pseudo-terminal");
    }
    ~Session() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Reads the screen until the menu line has been shown `times` times since the start.
    void waitForMenu(long times) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (menusSeen_ < times) {
            if (std::chrono::steady_clock::now() > deadline) fail("the menu did not come back");
            readScreen();
        }
    }
    // Waits until mowa has set the terminal up for text entry (Ctrl+Z as a character).
    void waitForTextEntry() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            termios t{};
            if (::tcgetattr(master_, &t) == 0 && t.c_cc[VSUSP] == _POSIX_VDISABLE) return;
            if (std::chrono::steady_clock::now() > deadline) fail("text entry did not start");
            readScreen();
        }
    }
    void type(const std::string& keys) {
        for (std::size_t done = 0; done < keys.size();) {
            ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
            if (n <= 0) fail("cannot type");
            done += static_cast<std::size_t>(n);
        }
    }
    long residentKb(const char* field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
        return -1;
    }
    int end() {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > deadline) fail("mowa did not end");
            readScreen();
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    [[noreturn]] static void fail(const char* why) {
        std::fprintf(stderr, "mowa_menu_soak: %s\n", why);
        std::exit(1);
    }

private:
    // Reads what is there and counts menu lines; keeps only a tail that could hold part of one.
    void readScreen() {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0) return;
        char buffer[65536];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        screen_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at; (at = screen_.find(menuLine)) != std::string::npos;) {
            ++menusSeen_;
            screen_.erase(0, at + menuLine.size());
        }
        if (screen_.size() > menuLine.size()) screen_.erase(0, screen_.size() - menuLine.size());
    }

    int master_ = -1;
    pid_t pid_ = -1;
    long menusSeen_ = 0;
    std::string screen_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mowa_menu_soak MOWA WORKING_FOLDER CONVERSIONS TEXT_FILE\n");
        return 2;
    }
    const long conversions = std::atol(argv[3]);
    std::ifstream file(argv[4], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (conversions < 10 || text.str().empty()) Session::fail("need at least 10 conversions and a text");

    Session session(argv[1], argv[2]);
    const long early = conversions / 10;
    long rssEarly = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 1; i <= conversions; ++i) {
        session.waitForMenu(i);
        session.type("a\n");
        session.waitForTextEntry();
        session.type(text.str());
        session.type("\x1a\n");
        if (i == early) {
            session.waitForMenu(i + 1);
            rssEarly = session.residentKb("VmRSS:");
        }
    }
    session.waitForMenu(conversions + 1);
    const long rssLate = session.residentKb("VmRSS:");
    const long peak = session.residentKb("VmHWM:");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.type("b\n");
    const int status = session.end();
    std::printf(
        "conversions=%ld seconds=%.1f rss_kb_after_%ld=%ld rss_kb_after_%ld=%ld peak_kb=%ld status=%d\n",
        conversions, seconds, early, rssEarly, conversions, rssLate, peak, status);
    return status == 0 ? 0 : 1;
}
