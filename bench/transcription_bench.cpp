// The speed of the transcription and of a whole conversion run, in memory: no console, no file, no
// player. The end-to-end figures of the program itself come from bench/end_to_end.sh.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "run/conversion_run.h"
#include "text/text_encoding.h"
#include "transcription/frame.h"

namespace mowa {
namespace {

// A console that drops everything written to it.
class NullConsole final : public Console {
public:
    void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
    void flush() override {}
};

// A phoneme file that streams to nowhere: its lines are written into one buffer, over and over.
class NullDraft final : public PhoDraft {
public:
    std::span<char> room(std::size_t) override { return {buffer_.get(), bufferBytes}; }
    void took(std::size_t bytes) override { benchmark::DoNotOptimize(buffer_[bytes / 2]); }
    void print(Console&) override {}
    std::optional<std::string> finish() override { return std::nullopt; }

private:
    static constexpr std::size_t bufferBytes = 256 * 1024;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(bufferBytes);
};

// That phoneme file, and a player that never starts.
class NullPhoOutput final : public PhoOutput {
public:
    std::unique_ptr<PhoDraft> startDraft() override { return std::make_unique<NullDraft>(); }
    std::optional<std::string> startPlayer() override { return std::nullopt; }
};

// Polish prose written in UTF-8 here, handed to mowa in code page 1250 as a file would be.
std::string cp1250(std::string_view utf8) {
    return fromUtf8(utf8, CodePage::cp1250).value_or(std::string(utf8));
}

const std::string& paragraph() {
    static const std::string text = cp1250(
        "Dzień dobry! Nazywam się Mowa i czytam polskie teksty na głos.\n"
        "Wpisz zdanie, a ja je wypowiem. Czy to nie proste?\n"
        "Chrząszcz brzmi w trzcinie, a żaba skacze przez źródło.\n"
        "W Szczebrzeszynie chrząszcz brzmi w trzcinie i Szczebrzeszyn z tego słynie.\n"
        "Ćma i dżdżownica, gżegżółka i źdźbło; ósma godzina, pociąg odjeżdża z peronu.\n"
        "Czy wiesz, że w Bydgoszczy, Łodzi i Gdańsku mówi się tak samo? Nie zawsze!\n"
        "Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig.\n");
    return text;
}

const std::string shortSentences[] = {
    cp1250("Ala ma kota."),
    cp1250("Czy to nie proste?"),
    cp1250("Zażółć gęślą jaźń!"),
    cp1250("W Szczebrzeszynie chrząszcz brzmi w trzcinie."),
};

// Every sentence is transcribed from a fresh copy (the transcription lower-cases it in place) into a
// phoneme file that keeps nothing.
void transcribeSentences(benchmark::State& state, const std::string* sentences, std::size_t count) {
    NullConsole console;
    NullDraft lines;
    std::int64_t bytes = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        std::string sentence = sentences[i];
        transcribeSentence(sentence, lines, console);
        bytes += static_cast<std::int64_t>(sentences[i].size());
        if (++i == count) i = 0;
    }
    state.SetBytesProcessed(bytes);
}

void BM_TranscribeShortSentence(benchmark::State& state) {
    transcribeSentences(state, shortSentences, std::size(shortSentences));
}
BENCHMARK(BM_TranscribeShortSentence);

// One sentence of the given size: the paragraph over and over without its marks, and one mark at the end.
void BM_TranscribeLongSentence(benchmark::State& state) {
    std::string sentence;
    while (sentence.size() < static_cast<std::size_t>(state.range(0))) {
        for (char c : paragraph())
            if (c != '.' && c != '!' && c != '?') sentence.push_back(c);
    }
    sentence.resize(static_cast<std::size_t>(state.range(0)) - 1);
    sentence.push_back('.');
    const std::string one[] = {sentence};
    transcribeSentences(state, one, 1);
}
BENCHMARK(BM_TranscribeLongSentence)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A whole conversion run of the paragraph repeated to the given size.
void BM_ProcessText(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += paragraph();
    NullConsole console;
    NullPhoOutput output;
    for (auto _ : state) {
        RunResult result = processText(text, console, output);
        benchmark::DoNotOptimize(result.outcome);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
// Long texts are transcribed on several threads: wall-clock time is what counts.
BENCHMARK(BM_ProcessText)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace mowa

BENCHMARK_MAIN();
