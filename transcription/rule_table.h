#pragma once
// Pronunciation rules as rows of a table, and the rule groups built from them.
//
// A row names the letter(s) it is for (cur), its condition on the windows (conditions.h), the lines it
// writes in order, how many characters after cur it consumes (extra skip), and what it does to the word
// counters. Within a group the rows are tried in table order and the first row whose cur and condition
// hold fires.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "transcription/conditions.h"
#include "transcription/letters.h"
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

// What a fired rule does to the word counters.
enum class Count : std::uint8_t {
    no,         // nothing
    yes,        // phonemesInWord + 1, once however many lines the rule wrote
    newWord,    // a pause mark: phonemesInWord back to 0, wordIndex + 1
    wordBreak,  // a character that writes nothing: phonemesInWord back to 0
};

struct Rule {
    static constexpr std::size_t mostLines = 5;

    int number;
    LetterSet cur;
    Condition condition;
    std::array<Line, mostLines> lines;
    int extraSkip;
    Count counts;
    std::string_view consoleLine = {};  // a line the rule also writes on the console, with a flush
};

// A group of rows, in table order.
class RuleGroup {
public:
    constexpr RuleGroup(std::string_view name, std::span<const Rule> rules) : name_(name), rules_(rules) {
        // The transcription makes every line's text up to the pitch once, in at most eight bytes.
        for (const Rule& rule : rules)
            for (const Line& line : rule.lines) {
                if (line.kind == Line::Kind::phoneme && (line.symbol.empty() || line.symbol.size() > 3))
                    throw "a phoneme symbol has one to three characters";
                if (line.duration < 0 || line.duration > 999) throw "a duration has at most three digits";
            }
    }

    // The first row whose cur and condition hold at this position, or none.
    constexpr const Rule* firstHolding(const Windows& w) const {
        for (const Rule& rule : rules_)
            if (rule.cur.contains(w.byte(WindowKind::cur)) && holds(rule.condition, w)) return &rule;
        return nullptr;
    }

    constexpr std::string_view name() const { return name_; }
    constexpr std::span<const Rule> rules() const { return rules_; }

private:
    std::string_view name_;
    std::span<const Rule> rules_;
};

}  // namespace mowa
