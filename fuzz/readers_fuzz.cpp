// Fuzzes the decoding of the text readers: UTF-8 into both code pages, CR LF joining, the console
// text's conversion, and the two readers over real descriptors (a pipe for the console, a memory file
// for the named file). Each result is checked against a plain restatement of what it must be.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/console_input.h"
#include "shell/text_readers.h"
#include "text/char_maps.h"
#include "text/text_encoding.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::string joined(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out.push_back(bytes[i]);
    return out;
}

std::string doubled(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        out.push_back(c);
        if (c == '\\') out.push_back(c);
    }
    return out;
}

void checkFromUtf8(const std::string& bytes, mowa::CodePage codePage) {
    const std::optional<std::string> recoded = mowa::fromUtf8(bytes, codePage);
    std::string inPlace = bytes;
    const std::optional<std::size_t> size = mowa::fromUtf8InPlace(inPlace.data(), inPlace.size(), codePage);
    if (recoded.has_value() != size.has_value()) fail("fromUtf8 and its in-place form disagree");
    if (!recoded) return;
    if (!mowa::isValidUtf8(bytes)) fail("invalid UTF-8 was re-encoded");
    if (recoded->size() > bytes.size()) fail("re-encoded text grew");
    if (inPlace.substr(0, *size) != *recoded) fail("in-place re-encoding differs");
    std::size_t ascii = 0;
    for (char c : bytes) ascii += static_cast<unsigned char>(c) < 0x80;
    if (ascii == bytes.size()) fail("ASCII text was taken as UTF-8");
}

void checkConsoleReader(const std::string& bytes) {
    int fds[2];
    if (::pipe(fds) != 0) fail("pipe");
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) fail("write to pipe");
        done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    std::string got;
    {
        mowa::ConsoleInput input(fds[0]);
        got = mowa::readConsoleText(input);
    }
    ::close(fds[0]);

    std::string expected = joined(bytes);
    if (auto recoded = mowa::fromUtf8(expected, mowa::CodePage::cp852)) expected = *recoded;
    if (!expected.empty()) expected.pop_back();  // the last byte read is left out
    if (got != doubled(expected)) fail("readConsoleText");

    // The conversion takes the bytes from the second up to the first NUL, mapped; they enter the run with
    // every backslash written twice.
    for (bool map : {false, true}) {
        const mowa::CharList list = mowa::convertConsoleText(got, map);
        std::string want;
        for (std::size_t i = 1; i < got.size() && got[i] != '\0'; ++i)
            want.push_back(map ? static_cast<char>(mowa::cp852ToCp1250(static_cast<unsigned char>(got[i])))
                               : got[i]);
        if (list.view() != want) fail("convertConsoleText");
        if (mowa::doubleBackslashes(list.view()) != doubled(want)) fail("convertConsoleText doubled");
    }
}

void checkFileReader(const std::string& bytes) {
    const int fd = ::memfd_create("mowa-fuzz", MFD_CLOEXEC);
    if (fd < 0) fail("memfd_create");
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("write to memfd");
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string error;
    std::optional<mowa::CharList> list = mowa::readTextFile(path.c_str(), error);
    ::close(fd);
    if (!list) fail("a memory file could not be read");

    // A byte 0xFF ends a file's text: nothing after it is read.
    std::string expected = joined(std::string_view(bytes).substr(0, bytes.find('\xFF')));
    if (auto recoded = mowa::fromUtf8(expected, mowa::CodePage::cp1250)) expected = *recoded;
    if (list->view() != expected) fail("readTextFile");
    // The text the run is given, its backslashes doubled in the list's own memory.
    const mowa::ByteBuffer text = mowa::doubleBackslashes(std::move(*list).take());
    if (text.view() != doubled(expected)) fail("readTextFile doubled in place");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 60000) return -1;  // a pipe holds 64 KiB before a write waits for its reader
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    checkFromUtf8(bytes, mowa::CodePage::cp852);
    checkFromUtf8(bytes, mowa::CodePage::cp1250);

    std::string join = bytes;
    mowa::joinCrLf(join);
    if (join != joined(bytes)) fail("joinCrLf");

    checkConsoleReader(bytes);
    checkFileReader(bytes);
    return 0;
}
