// The input and output a run of `mowa FILE` cannot do without, and nothing else: the floor its wall time
// is measured against. It reads FILE whole into memory, writes OUTPUT_BYTES bytes of phoneme-like lines
// into an unnamed file in the working folder in buffers of 256 KiB, copies that file to standard output
// inside the system (sendfile), and links it into the folder as floor.pho: the system calls mowa makes,
// with no transcription at all.
// Usage: mowa_io_floor FILE OUTPUT_BYTES

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "mowa_io_floor: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write");
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mowa_io_floor FILE OUTPUT_BYTES\n");
        return 2;
    }
    const std::size_t outputBytes = std::strtoull(argv[2], nullptr, 10);

    // The input, read whole.
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) fail(argv[1]);
    struct stat info {};
    if (::fstat(in, &info) != 0) fail(argv[1]);
    const auto inputBytes = static_cast<std::size_t>(info.st_size);
    const auto input = std::make_unique_for_overwrite<char[]>(inputBytes + 1);
    for (std::size_t got = 0; got < inputBytes;) {
        const ssize_t n = ::read(in, input.get() + got, inputBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(in);

    // The output: one buffer of lines, written over and over.
    constexpr std::size_t bufferBytes = 256 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferBytes);
    constexpr char line[] = "a 70 0 218 \n";
    for (std::size_t at = 0; at < bufferBytes; ++at) buffer[at] = line[at % (sizeof line - 1)];
    const int out = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (out < 0) fail("an unnamed file in the working folder");
    for (std::size_t left = outputBytes; left > 0;) {
        const std::size_t size = left < bufferBytes ? left : bufferBytes;
        writeAll(out, buffer.get(), size);
        left -= size;
    }

    // The listing, from file to file inside the system, as mowa lists it.
    for (off_t at = 0; static_cast<std::size_t>(at) < outputBytes;) {
        const ssize_t n = ::sendfile(STDOUT_FILENO, out, &at, outputBytes - static_cast<std::size_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("sendfile");
    }

    // The file put in place under its name, without its last line end, as mowa cuts it.
    if (outputBytes > 0 && ::ftruncate(out, static_cast<off_t>(outputBytes - 1)) != 0) fail("ftruncate");
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    const std::string temporary = ".floor.pho." + std::to_string(::getpid()) + ".tmp";
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) fail("linkat");
    if (::close(out) != 0) fail("close");
    if (::rename(temporary.c_str(), "floor.pho") != 0) fail("rename");
    // The input's first byte, so that reading it is not left out as unused.
    return inputBytes > 0 && input[0] == '\x01' ? 3 : 0;
}
