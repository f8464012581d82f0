// The morphological dictionary on real text: how long it takes to open (map) the dictionary, how many
// words a second it looks up, and the resident memory it adds; and its coverage: the share of the words
// following a number that it has readings for (what the normalisation asks it).
// Usage: mowa_morphology_bench TEXT [benchmark options]   (TEXT in code page 1250; bench/morphology.sh
// makes it from Debian's Polish manual pages and fortunes and runs this)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    std::vector<std::string_view> all;                   // every run of letters
    std::vector<std::string_view> afterNumbers;          // the runs of letters that follow digits and a space
    std::vector<std::string_view> afterNumbersInPolish;  // those of them on a line with a Polish letter
};

// The line around text[at] holds one of ą ć ę ł ń ó ś ź ż or their capitals: a line of Polish, not one
// of English, of code or of a character table (which the manual pages have many of).
bool onAPolishLine(std::string_view text, std::size_t at) {
    constexpr std::string_view polishLetters =
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    const std::size_t start = text.rfind('\n', at) + 1;  // 0 when there is none
    const std::size_t end = std::min(text.find('\n', at), text.size());
    return text.substr(start, end - start).find_first_of(polishLetters) != std::string_view::npos;
}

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
        if (before < start && before > 0 &&
            normalize::isDigit(static_cast<unsigned char>(text[before - 1]))) {
            words.afterNumbers.push_back(word);
            if (onAPolishLine(text, start)) words.afterNumbersInPolish.push_back(word);
        }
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

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(std::string(field) + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// The resident kB of the mapping of `file` (its "Rss:" in /proc/self/smaps).
long mappedResidentKb(const std::filesystem::path& file) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inMapping = false;
    const std::string name = std::filesystem::canonical(file).string();
    while (std::getline(smaps, line)) {
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                            line.find(':') > line.find(' ');
        if (header)
            inMapping =
                line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
        if (inMapping && line.rfind("Rss:", 0) == 0) return std::atol(line.c_str() + 4);
    }
    return -1;
}

int analysed(const Morphology& morphology, std::string_view word) {
    return morphology.analyse(word, [](const WordReading&, std::string_view) {});
}

void printCoverage(const Morphology& morphology, const char* which,
                   const std::vector<std::string_view>& words) {
    if (words.empty()) return;
    std::size_t found = 0;
    std::unordered_set<std::string_view> distinct, distinctFound;
    for (std::string_view word : words) {
        const bool known = analysed(morphology, word) > 0;
        found += known;
        distinct.insert(word);
        if (known) distinctFound.insert(word);
    }
    std::printf("coverage %s: %.1f%% of the words (%zu), %.1f%% of the distinct words (%zu)\n", which,
                100.0 * static_cast<double>(found) / static_cast<double>(words.size()), words.size(),
                100.0 * static_cast<double>(distinctFound.size()) / static_cast<double>(distinct.size()),
                distinct.size());
}

// The resident memory the dictionary adds once every word of the text has been looked up; and the share
// of words after numbers with a reading, in the running text and among distinct words.
void report() {
    const long rssBefore = statusKb("VmRSS");
    {
        const Morphology morphology = openDictionary();
        for (std::string_view word : textWords.all) analysed(morphology, word);
        const long rssAfter = statusKb("VmRSS");
        std::printf("resident memory added: %ld kB, of it %ld kB of the dictionary's %zu kB mapped\n",
                    rssAfter - rssBefore, mappedResidentKb(dictionaryPath()), morphology.mappedSize() / 1024);
        std::printf("%s: %zu words, %zu of them after a number, %zu of those on lines with Polish letters\n",
                    textFile.c_str(), textWords.all.size(), textWords.afterNumbers.size(),
                    textWords.afterNumbersInPolish.size());
        printCoverage(morphology, "after numbers", textWords.afterNumbers);
        printCoverage(morphology, "after numbers on Polish lines", textWords.afterNumbersInPolish);
        if (const char* list = std::getenv("MOWA_BENCH_UNKNOWN")) {  // the words it lacks, for a look
            std::ofstream out(list, std::ios::binary);
            std::unordered_set<std::string_view> written;
            for (std::string_view word : textWords.afterNumbers)
                if (analysed(morphology, word) == 0 && written.insert(word).second) out << word << '\n';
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
