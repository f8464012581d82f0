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

// The longest a phoneme may last, in milliseconds: far beyond any speech, and far below the lengths at
// which mbrola's own sums go wrong without a word (a few days) or make a sound no file can hold.
inline constexpr double longestPhonemeMs = 24.0 * 3600 * 1000;

// What the durations of a phoneme text add up to, and the first one refused.
struct PhonemeLength {
    double milliseconds = 0;  // the sum of the durations accepted
    std::size_t badLine = 0;  // the line (from 1) of the first duration refused; 0 when none is
    std::string badDuration;  // that duration as written
};

// The sum of the durations (the second field of each line) of the phoneme text in the file `fd`, read
// in blocks from its start without moving its position; nothing on a read error (then `error` holds the
// errno). Comment lines (';') and flush lines ('#') have no duration. A duration is read as mbrola reads
// it (as strtod does, so "nan", "inf" and hexadecimal numbers are numbers too); one that is not a number
// from 0 to `longestPhonemeMs` is refused, and a field that is no number at all is left to mbrola.
std::optional<PhonemeLength> phonemeMilliseconds(int fd, int& error);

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
    // Makes a file in `folder` that never has a name, for a sound that goes elsewhere once whole (see
    // `copyWhole`); returns 0 or an errno.
    int createUnnamed(const std::filesystem::path& folder);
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

// Writes the whole of the file `from` (from its start) to `to` at its own position, in large blocks, as a
// program writes to a device, a FIFO or a socket. `stopped` is asked after every interrupted or partial
// write; once it says yes the copy ends with EINTR. Returns 0 or the errno of the failure.
int copyWhole(int from, int to, bool (*stopped)());

}  // namespace mowa::player
