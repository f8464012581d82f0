#include "transcription/frame.h"

#include <charconv>
#include <cstring>

#include "prep/char_maps.h"
#include "transcription/intonation.h"
#include "transcription/rule_groups.h"
#include "transcription/windows.h"

namespace mowa {

namespace {

// Copies up to `width` bytes starting at `from`, stopping before the first terminator.
Window cutWindow(const unsigned char* from, std::size_t width) {
    Window w;
    while (w.size < width && from[w.size] != 0) {
        w.bytes[w.size] = from[w.size];
        ++w.size;
    }
    return w;
}

Window zeros(std::uint8_t width) {
    Window w;
    for (std::uint8_t i = 0; i < width; ++i) w.bytes[i] = '0';
    w.size = width;
    return w;
}

bool isPauseMark(unsigned char c) {
    return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// The first room of the sentence buffer: 16 bytes for every character of the sentence.
constexpr std::size_t roomPerCharacter = 16;

// Writes n in decimal at p (at most 11 characters) and returns the end.
char* writeDecimal(char* p, int n) {
    return std::to_chars(p, p + 11, n).ptr;
}

}  // namespace

Windows windowsAt(const unsigned char* s, std::size_t m, std::size_t j) {
    Windows w;
    w.cur = s[j];
    w.prev = j >= 1 ? s[j - 1] : '0';
    w.next = j < m ? s[j + 1] : '0';
    // Two characters precede position 2, yet its prevPair is still the filler.
    w.prevPair = j >= 3 ? cutWindow(s + j - 2, 2) : zeros(2);
    w.nextPair = j < m ? cutWindow(s + j + 1, 2) : zeros(2);
    w.afterPair = j + 1 < m ? cutWindow(s + j + 2, 2) : zeros(2);
    w.nextFour = j + 3 < m ? cutWindow(s + j + 1, 4) : zeros(4);
    return w;
}

void SentenceBuffer::giveRoom(std::size_t bytes) {
    if (bytes < fill_) bytes = fill_;
    auto room = std::make_unique_for_overwrite<char[]>(bytes);
    if (fill_ > 0) std::memcpy(room.get(), room_.get(), fill_);
    room_ = std::move(room);
    capacity_ = bytes;
}

void SentenceBuffer::append(std::string_view bytes) {
    if (bytes.size() > capacity_ - fill_) {
        std::size_t needed = fill_ + bytes.size();
        giveRoom(needed > 2 * capacity_ ? needed : 2 * capacity_);
    }
    std::memcpy(room_.get() + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
}

void emitPhoneme(SentenceBuffer& buffer, std::string_view symbol, int duration, int pitch) {
    // Symbols are one to three characters and numbers at most eleven; the line always fits.
    char line[64];
    char* p = line;
    const std::size_t symbolSize = symbol.size() < 8 ? symbol.size() : 8;
    std::memcpy(p, symbol.data(), symbolSize);
    p += symbolSize;
    *p++ = ' ';
    p = writeDecimal(p, duration);
    *p++ = ' ';
    *p++ = '0';
    *p++ = ' ';
    p = writeDecimal(p, pitch);
    *p++ = ' ';
    *p++ = '\n';
    buffer.append({line, static_cast<std::size_t>(p - line)});
}

void emitPause(SentenceBuffer& buffer) {
    buffer.append("_ 50\n");
}

void appendToPhoText(CharList& phoText, std::string_view bytes) {
    phoText.append(bytes.substr(0, bytes.find('\0')));
}

namespace {

// Writes the lines of a fired rule, updates the word counters, and gives the rule's extra skip.
int fire(const Rule& rule, const Windows& w, SentenceState& state, SentenceBuffer& buffer, Console& console) {
    for (const Line& line : rule.lines) {
        switch (line.kind) {
            case Line::Kind::none:
                break;
            case Line::Kind::phoneme:
                emitPhoneme(buffer, line.symbol, line.duration, state.pitch);
                break;
            case Line::Kind::itself: {
                const char symbol = static_cast<char>(w.cur);
                emitPhoneme(buffer, {&symbol, 1}, line.duration, state.pitch);
                break;
            }
            case Line::Kind::pause:
                emitPause(buffer);
                break;
        }
    }
    switch (rule.counts) {
        case Count::no:
            break;
        case Count::yes:
            ++state.phonemesInWord;
            break;
        case Count::newWord:
            state.phonemesInWord = 0;
            ++state.wordIndex;
            break;
        case Count::wordBreak:
            state.phonemesInWord = 0;
            break;
    }
    if (!rule.consoleLine.empty()) console.writeLine(rule.consoleLine);
    return rule.extraSkip;
}

const Rule& firstRuleThatHolds(const Windows& w) {
    for (const RuleGroup* group : ruleChain)
        if (const Rule* rule = group->firstHolding(w)) return *rule;
    // The default letters end with a row for every byte, so the chain always fires.
    __builtin_unreachable();
}

}  // namespace

void transcribeSentence(std::string& sentence, Transcript& transcript, Console& console) {
    const std::size_t m = sentence.size();
    auto* s = reinterpret_cast<unsigned char*>(sentence.data());  // s[m] is the string's terminating NUL

    SentenceState state;
    state.basePitch = state.pitch;
    SentenceBuffer& buffer = transcript.sentenceBuffer;
    buffer.giveRoom(roomPerCharacter * m);

    // Pre-scan: lower-case in place, count the pause marks, and take the type from the last mark.
    for (std::size_t p = 0; p < m; ++p) {
        s[p] = toLowerPolish(s[p]);
        if (!isPauseMark(s[p])) continue;
        ++state.pauseCount;
        if (s[p] == '?') state.sentenceType = SentenceType::question;
        if (s[p] == '!') state.sentenceType = SentenceType::exclamation;
        if (s[p] == '.') state.sentenceType = SentenceType::statement;
    }

    for (std::size_t j = 0; j <= m;) {
        const Windows w = windowsAt(s, m, j);
        if (intonationStep(state, console) == Intonation::ends) break;
        j += 1 + static_cast<std::size_t>(fire(firstRuleThatHolds(w), w, state, buffer, console));
    }

    emitPause(buffer);
    appendToPhoText(transcript.phoText, buffer.content());
}

}  // namespace mowa
