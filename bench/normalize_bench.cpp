// The speed of the text normalisation in memory, with the Polish dictionary, on texts of 1, 10 and 50 MB:
// the same bytes per second at every size shows that its time grows linearly with the text, for ordinary
// prose with numbers and for the texts hardest on it: nothing but digits (one number, read digit by
// digit), "1." over and over (one number of ever more parts), "np." over and over, and runs that look
// like the start of an address again and again ("1a1a", "a.a.", "3.V.3.V."). Each size runs for two
// seconds at least, so the first touch of fresh memory, slower on some machines, weighs alike at every
// size. A text of 2 MB and more is read in parts side by side, one a processor.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "normalize/morphology.h"
#include "normalize/normalize.h"
#include "text/text_encoding.h"

namespace mowa {
namespace {

std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));
}

// The dictionary the build took out of Debian's package.
const Morphology* dictionary() {
    static const std::optional<Morphology> opened = [] {
        std::string error;
        std::optional<Morphology> morphology = Morphology::open(dictionaryPath(), error);
        if (!morphology) std::fprintf(stderr, "normalize_bench: %s; reading without it\n", error.c_str());
        return morphology;
    }();
    return opened ? &*opened : nullptr;
}

// `piece` repeated to `megabytes` million bytes.
std::string repeated(std::string_view piece, std::size_t megabytes) {
    const std::size_t size = megabytes * 1000 * 1000;
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text.append(piece);
    text.resize(size);
    return text;
}

const std::string& textOf(std::string_view name, std::string_view piece, std::size_t megabytes) {
    static std::map<std::pair<std::string, std::size_t>, std::string> texts;
    auto [at, added] = texts.try_emplace({std::string(name), megabytes});
    if (added) at->second = repeated(piece, megabytes);
    return at->second;
}

void normalizeRepeated(benchmark::State& state, std::string_view name, std::string_view piece) {
    const std::string& text = textOf(name, piece, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ByteBuffer out = normalizeText(text, dictionary());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string prose = cp1250(
    "Dnia 16.12.2026 r. o godz. 7:05 prof. Nowak, m.in. autor tzw. raportu nr 5, powiedział, że w 2026 r. "
    "ceny wzrosły o 3,5%, tj. z 1 500 000 zł do ok. 1 552 500 zł itd. Temperatura spadła do -3 °C.\n"
    "Chrząszcz brzmi w trzcinie, a żaba skacze przez źródło; pociąg odjeżdża z peronu 2 o 21:30.\n"
    "Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig, np. 8 skrzyń po 12 kg.\n");

void BM_NormalizeProse(benchmark::State& state) {
    normalizeRepeated(state, "prose", prose);
}
void BM_NormalizeDigits(benchmark::State& state) {
    normalizeRepeated(state, "digits", "1234567890");
}
void BM_NormalizeOneDot(benchmark::State& state) {
    normalizeRepeated(state, "1.", "1.");
}
void BM_NormalizeNpDot(benchmark::State& state) {
    normalizeRepeated(state, "np.", "np.");
}
void BM_NormalizeDigitLetter(benchmark::State& state) {
    normalizeRepeated(state, "1a", "1a");
}
void BM_NormalizeDottedLetters(benchmark::State& state) {
    normalizeRepeated(state, "a.a.", "a.a.");
}
void BM_NormalizeRomanDates(benchmark::State& state) {
    normalizeRepeated(state, "3.V.", "3.V.");
}

BENCHMARK(BM_NormalizeProse)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeDigits)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeOneDot)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeNpDot)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeDigitLetter)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeDottedLetters)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeRomanDates)->Arg(1)->Arg(10)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mowa

BENCHMARK_MAIN();
