#include "shell/console_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace mowa {

ConsoleInput::ConsoleInput(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

bool ConsoleInput::refill() {
    for (;;) {
        ssize_t n = ::read(fd_, buffer_, bufferBytes);
        if (n > 0) {
            pos_ = 0;
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;  // end of input, or an input that cannot be read any more
    }
}

int ConsoleInput::rawByte() {
    if (pos_ == end_ && !refill()) return endOfInput;
    return buffer_[pos_++];
}

int ConsoleInput::readByte() {
    if (ended_) return endOfInput;
    int c = rawByte();
    if (c == '\r') {
        // Text mode: CR LF is one line end; a lone CR stays as it is.
        if ((pos_ < end_ || refill()) && buffer_[pos_] == '\n') c = buffer_[pos_++];
    } else if (c == ctrlZ && textEntry_ && terminal_ && atLineStart_) {
        for (int rest = c; rest != '\n' && rest != endOfInput;) rest = rawByte();
        c = endOfInput;
    }
    if (c == endOfInput) {
        ended_ = true;
        atLineStart_ = true;
        return endOfInput;
    }
    atLineStart_ = (c == '\n');
    return c;
}

int ConsoleInput::readChoice() {
    for (;;) {
        int c = readByte();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') return c;
    }
}

namespace {

// What a signal handler needs to put the terminal back before mowa ends.
struct termios savedTerminal;
volatile sig_atomic_t terminalFd = -1;

constexpr int restoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[sizeof restoringSignals / sizeof restoringSignals[0]];

extern "C" void restoreAndReraise(int signal) {
    if (terminalFd >= 0) ::tcsetattr(terminalFd, TCSANOW, &savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

TerminalTextEntry::TerminalTextEntry(ConsoleInput& input) : input_(input) {
    input_.setTextEntry(true);
    if (!input_.isTerminal() || ::tcgetattr(input_.fd(), &savedTerminal) != 0) return;
    struct termios entry = savedTerminal;
    entry.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z now arrives as a character
    terminalFd = input_.fd();
    for (std::size_t i = 0; i < std::size(restoringSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = restoreAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(restoringSignals[i], &action, &previousActions[i]);
    }
    changed_ = ::tcsetattr(input_.fd(), TCSANOW, &entry) == 0;
}

TerminalTextEntry::~TerminalTextEntry() {
    input_.setTextEntry(false);
    if (terminalFd < 0) return;
    if (changed_) ::tcsetattr(input_.fd(), TCSANOW, &savedTerminal);
    for (std::size_t i = 0; i < std::size(restoringSignals); ++i)
        ::sigaction(restoringSignals[i], &previousActions[i], nullptr);
    terminalFd = -1;
}

}  // namespace mowa
