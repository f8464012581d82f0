/*
 * Reads input one byte at a time from a 64 KiB buffer that read() refills, folding CR LF into one
 * line end and turning a Ctrl+Z line typed at a terminal into an end of input that lasts until
 * cleared. TerminalTextEntry turns text entry on for its lifetime. On a terminal it also disables
 * the suspend character, so Ctrl+Z reaches readByte instead of suspending mowa. The saved settings
 * are given to the signal cleanup, and the destructor restores them and withdraws them.
 */
#include "shell/console_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "run/signal_cleanup.h"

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
    // When the CR is the buffer's last byte, refill brings in the next one to look at; a following
    // LF is consumed, so "a\r\n" reads as 'a', '\n'.
    if (c == '\r') {
        // Text mode: CR LF is one line end; a lone CR stays as it is.
        if ((pos_ < end_ || refill()) && buffer_[pos_] == '\n') c = buffer_[pos_++];
    } else if (c == ctrlZ && textEntry_ && terminal_ && atLineStart_) {
        // The rest of the Ctrl+Z line, up to and including its line end, is dropped, so the next
        // text starts on a fresh line.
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

TerminalTextEntry::TerminalTextEntry(ConsoleInput& input) : input_(input) {
    input_.setTextEntry(true);
    termios saved{};
    if (!input_.isTerminal() || ::tcgetattr(input_.fd(), &saved) != 0) return;
    termios entry = saved;
    entry.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z now arrives as a character
    installSignalCleanup();
    // Registered before tcsetattr so that a signal arriving between the two still restores the
    // terminal; withdrawn again below if the change failed.
    setTerminalToRestore(input_.fd(), saved);
    saved_ = saved;
    changed_ = ::tcsetattr(input_.fd(), TCSANOW, &entry) == 0;
    if (!changed_) clearTerminalToRestore();
}

TerminalTextEntry::~TerminalTextEntry() {
    input_.setTextEntry(false);
    if (!changed_) return;
    ::tcsetattr(input_.fd(), TCSANOW, &saved_);
    clearTerminalToRestore();
}

}  // namespace mowa
