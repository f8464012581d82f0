// Fuzzes the dictionary reader: any bytes as the automaton (with good metadata), and the same bytes as
// the metadata (with a good small automaton). Checks what must hold for every file: opening gives a
// dictionary or a one-line reason; a look-up ends, reads nothing outside the bytes (the sanitizers see
// that), counts the readings it gives, and gives the same readings when asked again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "normalize/morphology.h"
#include "tests/small_dictionary.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// The small dictionary's words in code page 1250 (ł is 0xB3), some in capitals, some near misses.
constexpr std::string_view words[] = {"kot",      "kota",   "kotami", "koty", "do",     "dwie", "z\xB3",
                                      "z\xB3ote", "Polska", "polnej", "KOTA", "Polnej", "ko",   "kotek"};

std::string readingsOf(const mowa::Morphology& morphology, std::string_view word) {
    std::string seen;
    int visits = 0;
    const int count = morphology.analyse(word, [&](const mowa::WordReading& reading, std::string_view lemma) {
        ++visits;
        seen.append(lemma).append(1, ' ').append(reading.tag).append(1, '\n');
    });
    if (count != visits) fail("the count is not the readings given", word);
    return seen;
}

void checkOpened(std::string_view dict, std::string_view info) {
    std::string error;
    const std::optional<mowa::Morphology> morphology = mowa::Morphology::overMemory(dict, info, error);
    if (!morphology) {
        if (error.empty() || error.find('\n') != std::string::npos) fail("not a one-line reason", error);
        return;
    }
    for (std::string_view word : words)
        if (readingsOf(*morphology, word) != readingsOf(*morphology, word))
            fail("another answer the second time", word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkOpened(bytes, mowa::testing::smallDictionaryInfo);
    static const std::string small = mowa::testing::buildDictionary(mowa::testing::smallDictionaryEntries());
    checkOpened(small, bytes);
    return 0;
}
