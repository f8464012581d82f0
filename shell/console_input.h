#pragma once
// Standard input as the menu and the console reader see it: one byte at a time from a buffer of its own
// (one system call per buffer, not per byte), a CR LF pair read as one line end, and an end of input
// that can be cleared so reading goes on after a text.

#include <termios.h>

#include <cstddef>

namespace mowa {

class ConsoleInput {
public:
    static constexpr int endOfInput = -1;

    explicit ConsoleInput(int fd);
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // The next byte (0 to 255), or endOfInput. While a text is typed at a terminal, a Ctrl+Z at the
    // start of a line is the end of input; the rest of its line is dropped with it.
    int readByte();
    // A formatted one-character read: blanks, tabs and line ends are skipped and one other byte is taken.
    int readChoice();
    // Lets reading go on after an end of input.
    void clearEndOfInput() { ended_ = false; }

    bool isTerminal() const { return terminal_; }
    int fd() const { return fd_; }
    // Set while a text is being read, so a Ctrl+Z line ends it.
    void setTextEntry(bool on) { textEntry_ = on; }

private:
    int rawByte();  // a byte from the buffer, refilling it; endOfInput at the stream's end
    bool refill();

    static constexpr std::size_t bufferBytes = 64 * 1024;
    static constexpr unsigned char ctrlZ = 0x1A;

    int fd_;
    bool terminal_;
    bool textEntry_ = false;
    bool ended_ = false;
    bool atLineStart_ = true;
    unsigned char buffer_[bufferBytes];
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// While it lives, a terminal on the input delivers Ctrl+Z as a character instead of suspending mowa.
// The terminal's settings come back when it goes, and also when mowa is interrupted or terminated.
class TerminalTextEntry {
public:
    explicit TerminalTextEntry(ConsoleInput& input);
    TerminalTextEntry(const TerminalTextEntry&) = delete;
    TerminalTextEntry& operator=(const TerminalTextEntry&) = delete;
    ~TerminalTextEntry();

private:
    ConsoleInput& input_;
    termios saved_{};
    bool changed_ = false;
};

}  // namespace mowa
