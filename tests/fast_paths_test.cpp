// The windows agree with their definition, position by position, with NULs anywhere in the sentence.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "transcription/windows.h"

namespace mowa {
namespace {

// A window by its definition: up to `width` bytes from `from`, cut before the first 0.
Window cut(const unsigned char* from, std::size_t width) {
    Window w;
    while (w.size < width && from[w.size] != 0) {
        w.bytes[w.size] = from[w.size];
        ++w.size;
    }
    return w;
}

Window filler(std::uint8_t width) {
    Window w;
    for (std::uint8_t i = 0; i < width; ++i) w.bytes[i] = '0';
    w.size = width;
    return w;
}

bool same(const Window& a, const Window& b) {
    return a.size == b.size && a.bytes == b.bytes;
}

TEST(FastPaths, WindowsAgreeWithTheirDefinitionWithNulsAnywhere) {
    std::mt19937 random(852);
    // Letters, marks and NULs, the NULs often enough to fall in every window position.
    const std::string alphabet("ab \0.c\0z", 8);
    for (int round = 0; round < 2000; ++round) {
        std::string sentence;
        const std::size_t m = 1 + random() % 12;
        for (std::size_t i = 0; i < m; ++i) sentence.push_back(alphabet[random() % alphabet.size()]);
        const auto* s = reinterpret_cast<const unsigned char*>(sentence.c_str());
        for (std::size_t j = 0; j <= m; ++j) {
            const Windows w = windowsAt(s, m, j);
            const std::string where = "sentence " + std::to_string(round) + ", position " + std::to_string(j);
            EXPECT_EQ(w.byte(WindowKind::cur), s[j]) << where;
            EXPECT_EQ(w.byte(WindowKind::prev), j >= 1 ? s[j - 1] : '0') << where;
            EXPECT_EQ(w.byte(WindowKind::next), j < m ? s[j + 1] : '0') << where;
            EXPECT_TRUE(same(w[WindowKind::prevPair], j >= 3 ? cut(s + j - 2, 2) : filler(2))) << where;
            EXPECT_TRUE(same(w[WindowKind::nextPair], j < m ? cut(s + j + 1, 2) : filler(2))) << where;
            EXPECT_TRUE(same(w[WindowKind::afterPair], j + 1 < m ? cut(s + j + 2, 2) : filler(2))) << where;
            EXPECT_TRUE(same(w[WindowKind::nextFour], j + 3 < m ? cut(s + j + 1, 4) : filler(4))) << where;
        }
    }
}

}  // namespace
}  // namespace mowa
