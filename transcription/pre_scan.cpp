#include "transcription/pre_scan.h"

#include <array>

#include "text/char_maps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mowa {

namespace {

// toLowerPolish as a table, and what the sixteen-bytes-at-a-time path needs to know of it: that it
// changes the ASCII bytes of one range (A to Z) by one amount, keeps them ASCII, and keeps every other
// byte of the range outside ASCII. Found from the mapping itself, once; where it does not hold, every
// byte goes through the table.
class Lowering {
public:
    Lowering() {
        int first = -1, last = -1, delta = 0;
        bool oneRange = true;
        for (int b = 0; b < 256; ++b) {
            const unsigned char lower = toLowerPolish(static_cast<unsigned char>(b));
            table_[static_cast<std::size_t>(b)] = lower;
            counted_[static_cast<std::size_t>(b)] = isCountedPauseMark(static_cast<unsigned char>(b));
            if (b < 0x80 && lower != b) {
                if (first < 0) first = b, delta = lower - b;
                oneRange = oneRange && (last < 0 || last == b - 1) && lower - b == delta && lower < 0x80;
                last = b;
            }
            if (b >= 0x80 && lower < 0x80) oneRange = false;
        }
        vectorUsable_ = oneRange && first >= 0;
        rangeFirst_ = static_cast<unsigned char>(first);
        rangeSize_ = static_cast<unsigned char>(last - first + 1);
        delta_ = static_cast<unsigned char>(delta);
    }

    unsigned char operator[](unsigned char c) const { return table_[c]; }
    // isCountedPauseMark as a table.
    bool counted(unsigned char c) const { return counted_[c]; }
    bool vectorUsable() const { return vectorUsable_; }
    unsigned char rangeFirst() const { return rangeFirst_; }
    unsigned char rangeSize() const { return rangeSize_; }
    unsigned char delta() const { return delta_; }

private:
    std::array<unsigned char, 256> table_{};
    std::array<bool, 256> counted_{};
    bool vectorUsable_ = false;
    unsigned char rangeFirst_ = 0, rangeSize_ = 0, delta_ = 0;
};

const Lowering& lowering() {
    static const Lowering table;
    return table;
}

}  // namespace

PreScan preScan(unsigned char* bytes, std::size_t size) {
    const Lowering& lower = lowering();
    PreScan result;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the ASCII capitals by one addition, the pause marks and NULs by
    // comparisons; the few bytes at or above 0x80 through the table. It buys the pre-scan about a fifth
    // of the instructions of a byte-by-byte pass.
    if (lower.vectorUsable()) {
        const __m128i first = _mm_set1_epi8(static_cast<char>(lower.rangeFirst()));
        const __m128i lastOffset = _mm_set1_epi8(static_cast<char>(lower.rangeSize() - 1));
        const __m128i delta = _mm_set1_epi8(static_cast<char>(lower.delta()));
        __m128i marks[countedPauseMarks.size()];
        for (std::size_t k = 0; k < countedPauseMarks.size(); ++k)
            marks[k] = _mm_set1_epi8(static_cast<char>(countedPauseMarks[k]));
        const __m128i zero = _mm_setzero_si128();
        __m128i nuls = zero;
        while (at + 16 <= size) {
            // Counts per byte lane, summed before any lane can pass 255.
            __m128i counts = zero;
            for (int chunk = 0; chunk < 255 && at + 16 <= size; ++chunk, at += 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
                const int high = _mm_movemask_epi8(v);
                const __m128i offset = _mm_sub_epi8(v, first);
                const __m128i capital = _mm_cmpeq_epi8(_mm_min_epu8(offset, lastOffset), offset);
                v = _mm_add_epi8(v, _mm_and_si128(capital, delta));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), v);
                for (int rest = high; rest != 0; rest &= rest - 1) {
                    unsigned char& b = bytes[at + static_cast<std::size_t>(__builtin_ctz(rest))];
                    b = lower[b];
                }
                __m128i counted = zero;
                for (const __m128i mark : marks) counted = _mm_or_si128(counted, _mm_cmpeq_epi8(v, mark));
                counts = _mm_sub_epi8(counts, counted);
                nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(v, zero));
            }
            const __m128i sums = _mm_sad_epu8(counts, zero);
            result.pauseCount += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        }
        result.anyNul = _mm_movemask_epi8(nuls) != 0;
    }
#endif
    for (; at < size; ++at) {
        const unsigned char b = lower[bytes[at]];
        bytes[at] = b;
        result.pauseCount += lower.counted(b);
        result.anyNul = result.anyNul || b == 0;
    }
    return result;
}

}  // namespace mowa
