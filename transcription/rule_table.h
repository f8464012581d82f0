#pragma once
// Pronunciation rules as rows of a table, and the rule groups built from them.
//
// A row names the letter(s) it is for (cur), its condition on the windows, the lines it writes in order,
// how many characters after cur it consumes (extra skip), and what it does to the word counters. Within a
// group the rows are tried in table order and the first row whose cur and condition hold fires.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "transcription/letters.h"
#include "transcription/window_probe.h"
#include "transcription/windows.h"

namespace mowa {

// Phoneme durations in milliseconds.
inline constexpr int durShort = 50;
inline constexpr int durMedium = 60;
inline constexpr int durNormal = 70;
inline constexpr int durLong = 110;

struct Line {
    enum class Kind : std::uint8_t { none, phoneme, itself, pause };
    Kind kind = Kind::none;
    std::string_view symbol;
    int duration = 0;
};

// A phoneme line with a fixed symbol: phoneme("dz'", durMedium).
constexpr Line phoneme(std::string_view symbol, int duration) {
    return {Line::Kind::phoneme, symbol, duration};
}
// A phoneme line whose symbol is the current letter itself.
constexpr Line theLetter(int duration) {
    return {Line::Kind::itself, {}, duration};
}
// A pause line.
constexpr Line pause() {
    return {Line::Kind::pause, {}, 0};
}

// The condition of a row that holds at every position of its letter.
struct Always {
    constexpr bool operator()(const auto&) const { return true; }
};
inline constexpr Always always;

// What a fired rule does to the word counters.
enum class Count : std::uint8_t {
    no,         // nothing
    yes,        // phonemesInWord + 1, once however many lines the rule wrote
    newWord,    // a pause mark: phonemesInWord back to 0, wordIndex + 1
    wordBreak,  // a character that writes nothing: phonemesInWord back to 0
};

// A row's condition: a test on the windows, written once as a function of any kind of windows (a lambda
// taking `auto`), and kept for the two kinds there are: the windows of a position, and the probe windows
// through which the chain index reads what the condition tests.
class Condition {
public:
    template <class Test>
    consteval Condition(Test)  // NOLINT: implicit, so a row names its condition
        : onWindows_([](const Windows& w) -> bool { return Test{}(w); }),
          onProbe_([](const ProbeWindows& w) -> bool { return Test{}(w); }),
          always_(std::is_same_v<Test, Always>) {}

    bool operator()(const Windows& w) const { return onWindows_(w); }
    bool operator()(const ProbeWindows& w) const { return onProbe_(w); }
    // The condition `always`: the rows of the letter after it can never fire.
    constexpr bool isAlways() const { return always_; }

private:
    bool (*onWindows_)(const Windows&);
    bool (*onProbe_)(const ProbeWindows&);
    bool always_;
};

struct Rule {
    int number;
    LetterSet cur;
    Condition holds;
    std::array<Line, 5> lines;
    int extraSkip;
    Count counts;
    std::string_view consoleLine = {};  // a line the rule also writes on the console, with a flush
};

// A group of rows, with an index from each byte value to the rows for that letter, in table order,
// so a position tries only the rows of its own letter.
class RuleGroup {
public:
    static constexpr std::size_t maxRowsPerLetter = 32;

    constexpr RuleGroup(std::string_view name, std::span<const Rule> rules) : name_(name), rules_(rules) {
        // The transcription makes every line's text up to the pitch once, in eight bytes.
        for (const Rule& rule : rules)
            for (const Line& line : rule.lines) {
                if (line.kind == Line::Kind::phoneme && (line.symbol.empty() || line.symbol.size() > 3))
                    throw "a phoneme symbol has one to three characters";
                if (line.duration < 0 || line.duration > 999) throw "a duration has at most three digits";
            }
        for (std::size_t r = 0; r < rules.size(); ++r)
            for (int b = 0; b < 256; ++b)
                if (rules[r].cur.contains(static_cast<unsigned char>(b))) {
                    if (rowCount_[b] == maxRowsPerLetter) throw "too many rows for one letter";
                    rows_[b][rowCount_[b]++] = static_cast<std::uint8_t>(r);
                }
    }

    // The first row whose cur and condition hold at this position, or none.
    const Rule* firstHolding(const Windows& w) const {
        for (std::size_t i = 0; i < rowCount_[w.cur]; ++i) {
            const Rule& rule = rules_[rows_[w.cur][i]];
            if (rule.holds(w)) return &rule;
        }
        return nullptr;
    }

    constexpr std::string_view name() const { return name_; }
    constexpr std::span<const Rule> rules() const { return rules_; }
    // The indices of the rows for one letter, in table order.
    std::span<const std::uint8_t> rowsFor(unsigned char c) const { return {rows_[c].data(), rowCount_[c]}; }

private:
    std::string_view name_;
    std::span<const Rule> rules_;
    std::array<std::array<std::uint8_t, maxRowsPerLetter>, 256> rows_{};
    std::array<std::uint8_t, 256> rowCount_{};
};

}  // namespace mowa
