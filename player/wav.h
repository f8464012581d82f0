#pragma once
// Sound files: WAV headers, the most a WAV file can hold, the copying of mbrola's samples into one, and
// the temporary file a sound is made in before it is put in place.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "player/fd.h"

namespace mowa::player {

inline constexpr std::size_t wavHeaderBytes = 44;

// The most sample bytes a WAV file can hold: its RIFF size, 36 bytes more than the samples, must fit in
// 32 bits, and the samples are whole 16-bit ones.
inline constexpr std::uint64_t wavDataLimit = (0xFFFFFFFFull - 36) & ~std::uint64_t{1};

// The header of a WAV file of 16-bit mono samples at `rate` Hz holding `dataBytes` bytes of them.
std::array<char, wavHeaderBytes> wavHeader(int rate, std::uint32_t dataBytes);

// The bytes of 16-bit mono samples that `milliseconds` of sound take at `rate` Hz.
std::uint64_t sampleBytesFor(double milliseconds, int rate);

// "H h MM min SS s" for a length of sound.
std::string describeLength(double milliseconds);

// The sum of the durations (the second field of each line) of the phoneme text in the file `fd`, read
// in blocks from its start without moving its position; nothing on a read error (then `error` holds the
// errno). Comment lines (';') and flush lines ('#') have no duration.
std::optional<double> phonemeMilliseconds(int fd, int& error);

enum class CopyEnd {
    whole,        // the samples ended, every one is in the file and the header tells their number
    readFailed,   // the samples could not be read
    writeFailed,  // the file did not take every byte (a full disk, a file size limit)
    tooLong,      // the samples went on past `limit` bytes
};

struct CopyResult {
    CopyEnd end = CopyEnd::whole;
    int error = 0;                // errno of a failed read or write
    std::uint64_t dataBytes = 0;  // sample bytes written
};

// Writes a WAV header to `out` (at its start), then the 16-bit mono samples read from `samples` until
// they end, in large blocks, then the header again with the real sizes. Stops at the first failure, and
// when the samples would pass `limit` bytes.
CopyResult copyIntoWav(int samples, int out, int rate, std::uint64_t limit = wavDataLimit);

// A new file in the folder of a target file, which becomes the target only when whole. Where the system
// allows it the file has no name until then, so nothing is left behind however the process ends.
class SoundFile {
public:
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { discard(); }

    // Makes the file beside `target`; returns 0 or an errno.
    int create(const std::filesystem::path& target);
    int fd() const { return fd_.get(); }
    // Puts the file in place as `target`, replacing any file of that name; returns 0 or an errno (the
    // file is then gone).
    int commit(const std::filesystem::path& target);
    // Removes the file.
    void discard();

private:
    Fd fd_;
    std::string name_;  // the temporary name, empty while the file has none
};

}  // namespace mowa::player
