#include "player/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace mowa::player {

namespace fs = std::filesystem;

namespace {
// Samples are moved in blocks of this size: a few system calls per second of sound.
constexpr std::size_t blockBytes = 1 << 20;
// A phoneme text is read for its durations in blocks of this size: every player does it before speaking,
// so its peak memory stays that of the speech.
constexpr std::size_t scanBytes = 1 << 16;

void putLittle(char* at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) at[i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Writes all of `bytes` at `offset`; returns 0 or the errno of the failure.
int writeAllAt(int fd, const char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

// Reads the duration of each line of a phoneme text given in pieces: the second field of a line whose
// first does not open a comment or a flush.
class DurationSum {
public:
    void feed(std::string_view bytes) {
        for (char c : bytes) {
            if (c == '\n') {
                endLine();
            } else if (skipping_) {
                continue;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inField_) {
                    inField_ = false;
                    if (++field_ >= 2) skipping_ = true;  // the pitch points do not matter here
                }
            } else {
                if (!inField_ && field_ == 0 && (c == ';' || c == '#')) skipping_ = true;
                inField_ = true;
                if (field_ == 1) {
                    if (length_ < sizeof number_) number_[length_] = c;
                    ++length_;
                }
            }
        }
    }
    PhonemeLength total() {
        endLine();
        return result_;
    }

private:
    void endLine() {
        ++line_;
        if (length_ > 0) take();
        skipping_ = inField_ = false;
        field_ = 0;
        length_ = 0;
    }
    void take() {
        // No duration of any sense is this long; it is shown cut short.
        if (length_ >= sizeof number_) return refuse(std::string(number_, sizeof number_ - 1) + "...");
        number_[length_] = '\0';
        char* end = nullptr;
        const double value = std::strtod(number_, &end);
        if (end != number_ + length_) return;  // not a number: mbrola says so itself
        if (!(value >= 0 && value <= longestPhonemeMs)) return refuse(std::string(number_, length_));
        result_.milliseconds += value;
    }
    void refuse(std::string duration) {
        if (result_.badLine != 0) return;
        result_.badLine = line_;
        result_.badDuration = std::move(duration);
    }

    PhonemeLength result_;
    std::size_t line_ = 0;
    bool skipping_ = false, inField_ = false;
    int field_ = 0;
    char number_[64];
    std::size_t length_ = 0;
};
}  // namespace

std::array<char, wavHeaderBytes> wavHeader(int rate, std::uint32_t dataBytes) {
    std::array<char, wavHeaderBytes> header{};
    char* h = header.data();
    const std::uint32_t byteRate = static_cast<std::uint32_t>(rate) * 2;
    std::copy_n("RIFF", 4, h);
    putLittle(h + 4, 36 + dataBytes, 4);
    std::copy_n("WAVEfmt ", 8, h + 8);
    putLittle(h + 16, 16, 4);  // the size of the format chunk
    putLittle(h + 20, 1, 2);   // PCM
    putLittle(h + 22, 1, 2);   // one channel
    putLittle(h + 24, static_cast<std::uint32_t>(rate), 4);
    putLittle(h + 28, byteRate, 4);
    putLittle(h + 32, 2, 2);   // bytes per frame
    putLittle(h + 34, 16, 2);  // bits per sample
    std::copy_n("data", 4, h + 36);
    putLittle(h + 40, dataBytes, 4);
    return header;
}

std::uint64_t sampleBytesFor(double milliseconds, int rate) {
    const long double bytes = std::ceil(static_cast<long double>(milliseconds) * rate / 1000.0L) * 2;
    if (bytes >= 0x1p63L) return std::uint64_t{1} << 63;
    return static_cast<std::uint64_t>(bytes);
}

std::string describeLength(double milliseconds) {
    // A length past a billion hours is told as that, rather than as a number that no longer fits.
    const double limit = 3.6e12;
    const long long seconds = std::llround(std::clamp(milliseconds / 1000.0, 0.0, limit));
    char text[64];
    std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::optional<PhonemeLength> phonemeMilliseconds(int fd, int& error) {
    error = 0;
    auto block = std::make_unique<char[]>(scanBytes);
    DurationSum sum;
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(fd, block.get(), scanBytes, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return std::nullopt;
        }
        if (n == 0) return sum.total();
        sum.feed(std::string_view(block.get(), static_cast<std::size_t>(n)));
        offset += n;
    }
}

CopyResult copyIntoWav(int samples, int out, int rate, std::uint64_t limit) {
    CopyResult result;
    auto header = wavHeader(rate, 0);
    if (int error = writeAllAt(out, header.data(), header.size(), 0); error != 0) {
        return {CopyEnd::writeFailed, error, 0};
    }
    auto block = std::make_unique<char[]>(blockBytes);
    std::uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(samples, block.get(), blockBytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {CopyEnd::readFailed, errno, total};
        }
        if (n == 0) break;
        std::size_t size = static_cast<std::size_t>(n);
        if (total + size > limit) return {CopyEnd::tooLong, 0, total};
        if (int error = writeAllAt(out, block.get(), size, static_cast<off_t>(wavHeaderBytes + total));
            error != 0) {
            return {CopyEnd::writeFailed, error, total};
        }
        total += size;
    }
    if (total % 2 != 0) {
        // mbrola writes whole samples; should a byte be missing the last sample is made whole.
        const char zero = 0;
        if (int error = writeAllAt(out, &zero, 1, static_cast<off_t>(wavHeaderBytes + total)); error != 0) {
            return {CopyEnd::writeFailed, error, total};
        }
        ++total;
    }
    header = wavHeader(rate, static_cast<std::uint32_t>(total));
    if (int error = writeAllAt(out, header.data(), header.size(), 0); error != 0) {
        return {CopyEnd::writeFailed, error, total};
    }
    result.dataBytes = total;
    return result;
}

int SoundFile::create(const fs::path& target) {
    discard();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd_.reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (fd_.valid()) return 0;
        // Folders whose file system has no unnamed files fall back to a named one; others fail here.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd_.valid()) return errno;
    name_ = std::move(name);
    // The permissions a new file gets, as the unnamed one would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_.get(), 0666 & ~mask);
    return 0;
}

int SoundFile::commit(const fs::path& target) {
    if (name_.empty()) {
        // A name for the unnamed file, from which it is renamed over the target in one step.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0;; ++attempt) {
            std::string name = (folder / ("." + target.filename().string() + "." +
                                          std::to_string(::getpid()) + "." + std::to_string(attempt)))
                                   .string();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt > 100) {
                const int error = errno;
                fd_.reset();
                return error;
            }
        }
    }
    // A file system that reports a failed write only at the close must not see the file put in place.
    const int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        discard();
        return error;
    }
    if (::rename(name_.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    name_.clear();
    return 0;
}

int SoundFile::createUnnamed(const fs::path& folder) {
    discard();
    fd_.reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.valid()) return 0;
    // A file system without unnamed files: the name is taken away at once.
    std::string name = (folder / "phoplayer.XXXXXX").string();
    fd_.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd_.valid()) return errno;
    ::unlink(name.c_str());
    return 0;
}

void SoundFile::discard() {
    fd_.reset();
    if (!name_.empty()) {
        ::unlink(name_.c_str());
        name_.clear();
    }
}

int copyWhole(int from, int to, bool (*stopped)()) {
    auto block = std::make_unique<char[]>(blockBytes);
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(from, block.get(), blockBytes, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        offset += n;
        for (const char* at = block.get(); n > 0;) {
            const ssize_t written = ::write(to, at, static_cast<std::size_t>(n));
            if (written < 0 && errno != EINTR) return errno;
            if (written == 0) return EIO;
            if (written > 0) {
                at += written;
                n -= written;
            }
            // A reader that never comes, or a device that takes nothing, is no reason to stay past a stop.
            if ((written < 0 || n > 0) && stopped()) return EINTR;
        }
    }
}

}  // namespace mowa::player
