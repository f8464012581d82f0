// The morphological dictionary on real text: how long it takes to open (map) the dictionary, how many
// words a second it looks up, and the resident memory it adds; and its coverage: the share of the words
// following a number that it has readings for (what the normalisation asks it).
// Usage: mowa_morphology_bench TEXT [benchmark options]   (TEXT in code page 1250; bench/morphology.sh
// makes it from Debian's Polish manual pages and fortunes and runs this)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "normalize/char_classes.h"
#include "normalize/morphology.h"

namespace mowa {
namespace {

struct Words {
    std::vector<std::string_view> all;           // every run of letters
    std::vector<std::string_view> afterNumbers;  // the runs of letters that follow digits and a space
};

Words wordsOf(std::string_view text) {
    Words words;
    for (std::size_t at = 0; at < text.size();) {
        if (!normalize::isLetter(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && normalize::isLetter(static_cast<unsigned char>(text[at]))) ++at;
        const std::string_view word = text.substr(start, at - start);
        words.all.push_back(word);
        // Spaces (a no-break space among them) and then a digit before the word.
        std::size_t before = start;
        while (before > 0 &&
               (text[before - 1] == ' ' || static_cast<unsigned char>(text[before - 1]) == 0xA0))
            --before;
        if (before < start && before > 0 && normalize::isDigit(static_cast<unsigned char>(text[before - 1])))
            words.afterNumbers.push_back(word);
    }
    return words;
}

std::string textFile;
Words textWords;
std::string text;

Morphology openDictionary() {
    std::string error;
    std::optional<Morphology> morphology = Morphology::open(dictionaryPath(), error);
    if (!morphology) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return std::move(*morphology);
}

void BM_Open(benchmark::State& state) {
    const std::filesystem::path path = dictionaryPath();
    for (auto _ : state) {
        std::string error;
        std::optional<Morphology> morphology = Morphology::open(path, error);
        benchmark::DoNotOptimize(morphology);
    }
}

void lookUp(benchmark::State& state, const std::vector<std::string_view>& words) {
    const Morphology morphology = openDictionary();
    std::size_t next = 0;
    for (auto _ : state) {
        int readings =
            morphology.analyse(words[next], [](const WordReading& reading, std::string_view lemma) {
                benchmark::DoNotOptimize(reading.cases);
                benchmark::DoNotOptimize(lemma.data());
            });
        benchmark::DoNotOptimize(readings);
        if (++next == words.size()) next = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_LookUpEveryWord(benchmark::State& state) {
    lookUp(state, textWords.all);
}
void BM_LookUpWordsAfterNumbers(benchmark::State& state) {
    lookUp(state, textWords.afterNumbers);
}

BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpEveryWord)->MinTime(2.0);
BENCHMARK(BM_LookUpWordsAfterNumbers)->MinTime(2.0);

// A field of /proc/self/status in kB ("VmRSS", "RssFile", "RssAnon").
long statusKb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(std::string(field) + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

int analysed(const Morphology& morphology, std::string_view word) {
    return morphology.analyse(word, [](const WordReading&, std::string_view) {});
}

// The share of words after numbers with a reading, in the running text and among distinct words; and
// the resident memory the dictionary adds once every word of the text has been looked up.
void report() {
    const long rssBefore = statusKb("VmRSS"), anonBefore = statusKb("RssAnon");
    {
        const Morphology morphology = openDictionary();
        for (std::string_view word : textWords.all) analysed(morphology, word);
        const long rssAfter = statusKb("VmRSS"), anonAfter = statusKb("RssAnon");
        std::printf(
            "resident memory added: %ld kB (%ld kB of it the mapped dictionary, %ld kB other) of %zu kB "
            "mapped\n",
            rssAfter - rssBefore, (rssAfter - rssBefore) - (anonAfter - anonBefore), anonAfter - anonBefore,
            morphology.mappedSize() / 1024);

        std::size_t found = 0;
        std::unordered_set<std::string_view> distinct, distinctFound;
        for (std::string_view word : textWords.afterNumbers) {
            const bool known = analysed(morphology, word) > 0;
            found += known;
            distinct.insert(word);
            if (known) distinctFound.insert(word);
        }
        std::printf("%s: %zu words, %zu of them after a number\n", textFile.c_str(), textWords.all.size(),
                    textWords.afterNumbers.size());
        if (!textWords.afterNumbers.empty())
            std::printf(
                "coverage after numbers: %.1f%% of the words (%zu), %.1f%% of the distinct words (%zu)\n",
                100.0 * static_cast<double>(found) / static_cast<double>(textWords.afterNumbers.size()),
                textWords.afterNumbers.size(),
                100.0 * static_cast<double>(distinctFound.size()) / static_cast<double>(distinct.size()),
                distinct.size());
        if (const char* list = std::getenv("MOWA_BENCH_UNKNOWN")) {  // the words it lacks, for a look
            std::ofstream out(list, std::ios::binary);
            for (std::string_view word : distinct)
                if (!distinctFound.count(word)) out << word << '\n';
        }
    }
    std::fflush(stdout);
}

}  // namespace
}  // namespace mowa

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s TEXT [benchmark options]   (TEXT in code page 1250)\n", argv[0]);
        return 2;
    }
    mowa::textFile = argv[1];
    std::ifstream file(mowa::textFile, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    mowa::text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    mowa::textWords = mowa::wordsOf(mowa::text);
    if (mowa::textWords.all.empty() || mowa::textWords.afterNumbers.empty()) {
        std::fprintf(stderr, "%s: no words after numbers to look up\n", argv[1]);
        return 1;
    }
    mowa::report();
    argv[1] = argv[0];
    --argc, ++argv;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
