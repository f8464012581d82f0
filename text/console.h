#pragma once
// The console mowa writes to: the phoneme listing, the menu and the few fixed messages.
// The transcription and the conversion run write through this interface, so tests can read what
// a user would see without a terminal.

#include <cstdint>
#include <string>
#include <string_view>

namespace mowa {

class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual void flush() = 0;
    // Writes `size` bytes of the file open at `fd`, from `offset` on. Gives 0, or the errno of a read
    // that failed (the file ending early counts as EIO); a failed write is the console's own concern, as
    // for write().
    virtual int writeFromFile(int fd, std::int64_t offset, std::int64_t size);
    // One of the fixed messages: its text, a line end, and a flush.
    void writeLine(std::string_view text) {
        write(text);
        write("\n");
        flush();
    }
};

// A file descriptor (standard output, standard error, or a file being written) through one buffer of its
// own: one system call per buffer or flush, not per character.
class FdConsole final : public Console {
public:
    explicit FdConsole(int fd) : fd_(fd) {}
    FdConsole(const FdConsole&) = delete;
    FdConsole& operator=(const FdConsole&) = delete;
    ~FdConsole() override { flush(); }
    void write(std::string_view bytes) override;
    void flush() override;
    // Hands the bytes from file to file inside the system where it can, without copying them through
    // this process.
    int writeFromFile(int fd, std::int64_t offset, std::int64_t size) override;
    // The first write failure (an errno value), or 0.
    int error() const { return error_; }

private:
    void writeAll(const char* bytes, std::size_t size);

    static constexpr std::size_t bufferBytes = 64 * 1024;
    int fd_;
    int error_ = 0;
    char buffer_[bufferBytes];
    std::size_t used_ = 0;
};

// Takes everything and keeps nothing: a console for lines nobody is to see.
class NullConsole final : public Console {
public:
    void write(std::string_view) override {}
    void flush() override {}
    int writeFromFile(int, std::int64_t, std::int64_t) override { return 0; }
};

// Collects everything written, for tests.
class StringConsole final : public Console {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    void flush() override { ++flushes; }
    std::string text;
    int flushes = 0;
};

// Opens /dev/null on any of the three standard descriptors a program was started with closed, so that
// no file it opens later takes their number and receives what is meant for the console.
void openMissingStandardStreams();

}  // namespace mowa
