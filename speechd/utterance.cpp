#include "speechd/utterance.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "normalize/normalize.h"
#include "speechd/spoken_names.h"
#include "text/text_encoding.h"

namespace mowa::speechd {

namespace {

// A name said as phonemes: vowels 110 ms, consonants 70 ms, the pitch falling from 220 Hz by 6 Hz a
// phoneme as in a short statement, then a pause that keeps it apart from what follows.
constexpr int nameVowelMs = 110;
constexpr int nameConsonantMs = 70;
constexpr int namePitch = 220;
constexpr int namePitchStep = 6;
constexpr std::string_view afterName = "_ 100\n";
// Between the words of a text that is spelt.
constexpr std::string_view betweenWords = "_ 250\n";

bool isVowel(std::string_view symbol) {
    return symbol == "a" || symbol == "e" || symbol == "i" || symbol == "o" || symbol == "u" ||
           symbol == "I" || symbol == "e~" || symbol == "o~";
}

std::string nameLines(std::string_view symbols) {
    std::string lines;
    int pitch = namePitch;
    while (!symbols.empty()) {
        const std::size_t space = symbols.find(' ');
        const std::string_view symbol = symbols.substr(0, space);
        symbols.remove_prefix(space == std::string_view::npos ? symbols.size() : space + 1);
        if (symbol.empty()) continue;
        lines += std::string(symbol) + " " + std::to_string(isVowel(symbol) ? nameVowelMs : nameConsonantMs) +
                 " 0 " + std::to_string(pitch) + " \n";
        pitch -= namePitchStep;
    }
    lines += afterName;
    return lines;
}

std::string pitchCommand(double ratio) {
    char line[32];
    std::snprintf(line, sizeof line, ";; F=%.3f\n", ratio);
    return line;
}

void addWords(std::vector<Piece>& pieces, std::string text) {
    pieces.push_back({Piece::Kind::words, std::move(text), {}});
}

void addLines(std::vector<Piece>& pieces, std::string lines) {
    if (!pieces.empty() && pieces.back().kind == Piece::Kind::lines)
        pieces.back().bytes += lines;
    else
        pieces.push_back({Piece::Kind::lines, std::move(lines), {}});
}

void addName(std::vector<Piece>& pieces, const SpokenName& name) {
    if (name.form == SpokenName::Form::phonemes)
        addLines(pieces, nameLines(name.text.view()));
    else
        addWords(pieces, std::string(name.text.view()));
}

// A character by its name; a capital letter marked as the settings ask.
void addCharacter(std::vector<Piece>& pieces, unsigned char c, const VoiceSettings& settings) {
    const CharacterName known = characterName(c);
    if (known.name == nullptr) {
        addWords(pieces, std::string(1, static_cast<char>(c)));
        return;
    }
    const bool capital = isCapitalLetter(c);
    if (capital && settings.capitals == Capitals::spell) addName(pieces, capitalWord());
    if (capital && settings.capitals == Capitals::icon) {
        addLines(pieces, pitchCommand(pitchRatio(settings.pitch) * capitalPitchFactor));
        addName(pieces, *known.name);
        addLines(pieces, pitchCommand(pitchRatio(settings.pitch)));
        return;
    }
    addName(pieces, *known.name);
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Every character by its name; white space between words a pause.
void addSpelt(std::vector<Piece>& pieces, std::string_view text, const VoiceSettings& settings) {
    for (const char c : text) {
        if (isSpace(static_cast<unsigned char>(c)))
            addLines(pieces, std::string(betweenWords));
        else
            addCharacter(pieces, static_cast<unsigned char>(c), settings);
    }
}

// Line ends, tabs and the like between words are spaces: each part words as a space does.
void controlsToSpaces(std::string& text) {
    for (char& c : text)
        if (isSpace(static_cast<unsigned char>(c))) c = ' ';
}

// The symbols the punctuation mode reads out, each replaced by its name; a mark that shapes the
// sentence (a comma, a full stop) stays after its name.
std::string withPunctuationRead(std::string_view text, Punctuation mode) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const CharacterName known = characterName(static_cast<unsigned char>(c));
        if (!known.readInText || known.level > mode || known.name->form != SpokenName::Form::words) {
            out.push_back(c);
            continue;
        }
        out.push_back(' ');
        out.append(known.name->text.view());
        const bool shapesSentence =
            c == ',' || c == '.' || c == '!' || c == '?' || c == ';' || c == ':' || c == '-';
        out.push_back(shapesSentence ? c : ' ');
    }
    return out;
}

// The number words of a run of digits, as a text reads them.
std::string numberWords(std::string_view digits) {
    return std::string(normalizeText(digits).view());
}

}  // namespace

std::string toCodePage1250(std::string_view text) {
    if (std::optional<std::string> recoded = fromUtf8(text, CodePage::cp1250)) return std::move(*recoded);
    return std::string(text);
}

double durationOf(std::string_view lines) {
    double ms = 0;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (line.starts_with(';')) continue;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        int duration = 0;
        const std::string_view field = line.substr(space + 1);
        std::from_chars(field.data(), field.data() + field.size(), duration);
        ms += duration;
    }
    return ms;
}

std::vector<Piece> piecesOfText(std::string_view ssml, const VoiceSettings& settings, bool normalize,
                                const Morphology* dictionary) {
    const SpokenText spoken = readSsml(ssml);
    std::vector<Piece> pieces;
    std::string joined;
    std::vector<Mark> marks;
    std::size_t from = 0;
    for (std::size_t m = 0; m <= spoken.marks.size(); ++m) {
        const std::size_t to = m < spoken.marks.size() ? spoken.marks[m].offset : spoken.text.size();
        std::string segment = toCodePage1250(std::string_view(spoken.text).substr(from, to - from));
        from = to;
        controlsToSpaces(segment);
        if (settings.spelling) {
            addSpelt(pieces, segment, settings);
            if (m < spoken.marks.size()) pieces.push_back({Piece::Kind::mark, spoken.marks[m].name, {}});
            continue;
        }
        // The text between two marks is read on its own, so each mark keeps its place among the words.
        if (normalize) segment = std::string(normalizeText(segment, dictionary).view());
        if (settings.punctuation != Punctuation::none)
            segment = withPunctuationRead(segment, settings.punctuation);
        joined += segment;
        if (m < spoken.marks.size()) marks.push_back({joined.size(), spoken.marks[m].name});
    }
    if (!settings.spelling) pieces.push_back({Piece::Kind::words, std::move(joined), std::move(marks)});
    return pieces;
}

std::vector<Piece> piecesOfCharacter(std::string_view character, const VoiceSettings& settings) {
    const std::string text = toCodePage1250(character == "space" ? " " : character);
    std::vector<Piece> pieces;
    if (text.size() == 1)
        addCharacter(pieces, static_cast<unsigned char>(text[0]), settings);
    else
        addSpelt(pieces, text, settings);
    return pieces;
}

std::vector<Piece> piecesOfKey(std::string_view key, const VoiceSettings& settings) {
    std::vector<Piece> pieces;
    // Modifiers come first, each followed by '_': "control_alt_delete". A name with a part that is no
    // modifier is a key name as a whole.
    std::vector<const SpokenName*> modifiers;
    std::string_view rest = key;
    for (std::size_t underscore = rest.find('_');
         underscore != std::string_view::npos && underscore + 1 < rest.size(); underscore = rest.find('_')) {
        const SpokenName* modifier = modifierName(rest.substr(0, underscore));
        if (modifier == nullptr) break;
        modifiers.push_back(modifier);
        rest.remove_prefix(underscore + 1);
    }
    if (rest.find('_') != std::string_view::npos && rest != "_") {
        modifiers.clear();
        rest = key;
    }
    for (const SpokenName* modifier : modifiers) addName(pieces, *modifier);

    const std::string single = toCodePage1250(rest);
    if (single.size() == 1) {
        addCharacter(pieces, static_cast<unsigned char>(single[0]), settings);
    } else if (const SpokenName* name = keyName(rest)) {
        addName(pieces, *name);
    } else if (rest.starts_with("kp-") && rest.size() > 3) {
        addWords(pieces, "blok numeryczny");
        const std::string_view on = rest.substr(3);
        if (const SpokenName* padKey = keyName(on))
            addName(pieces, *padKey);
        else if (on.size() == 1)
            addCharacter(pieces, static_cast<unsigned char>(on[0]), settings);
        else
            addWords(pieces, toCodePage1250(on));
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'f' &&
               rest.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        // A function key: the letter f and its number.
        addCharacter(pieces, 'f', settings);
        addWords(pieces, numberWords(rest.substr(1)));
    } else {
        addWords(pieces, single);
    }
    return pieces;
}

namespace {

// The silence a message's last sentence ends with, as the plain lines end (the mark's pause and the closing
// one). The natural prosody ends every sentence with the pause before the next one, over half a second; at
// the end of a message nothing follows, and the server should hear the end, and a key's name its letter,
// without waiting for it.
constexpr int closingPauseMs = 100;

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Shortens the pause line that ends `lines` to closingPauseMs, when it is longer.
void shortenClosingPause(std::string& lines) {
    if (lines.empty() || lines.back() != '\n') return;
    const std::size_t start = lines.rfind('\n', lines.size() - 2) + 1;  // 0 when it is the only line
    const std::string_view line = std::string_view(lines).substr(start, lines.size() - 1 - start);
    if (!line.starts_with("_ ")) return;
    int ms = 0;
    const auto [end, error] = std::from_chars(line.data() + 2, line.data() + line.size(), ms);
    if (error != std::errc() || end != line.data() + line.size() || ms <= closingPauseMs) return;
    lines.replace(start, std::string::npos, "_ " + std::to_string(closingPauseMs) + "\n");
}

}  // namespace

bool PhoStream::next(std::string& pho, std::vector<TimedMark>& marks) {
    if (piece_ == pieces_.size()) return false;
    Piece& piece = pieces_[piece_];
    switch (piece.kind) {
        case Piece::Kind::mark:
            marks.push_back({std::move(piece.bytes), ms_});
            ++piece_;
            return true;
        case Piece::Kind::lines:
            pho += piece.bytes;
            ms_ += durationOf(piece.bytes);
            ++piece_;
            return true;
        case Piece::Kind::words:
            break;
    }
    if (!text_) {
        text_.emplace(piece.bytes, TextAfterLastMark::spokenAsStatement, nullptr, prosody_);
        nextMark_ = 0;
    }
    if (!text_->next(sentence_)) {
        // Marks after the last sentence, in white space, are reached where the text ends.
        for (; nextMark_ < piece.marks.size(); ++nextMark_)
            marks.push_back({std::move(piece.marks[nextMark_].name), ms_});
        text_.reset();
        ++piece_;
        return true;
    }
    // The last sentence of the text: only white space follows it, which speaks no sentence.
    if (prosody_ == Prosody::natural &&
        std::all_of(piece.bytes.begin() + static_cast<std::ptrdiff_t>(sentence_.end), piece.bytes.end(),
                    isWhiteSpace))
        shortenClosingPause(sentence_.lines);
    for (; nextMark_ < piece.marks.size() && piece.marks[nextMark_].offset <= sentence_.end; ++nextMark_) {
        const Mark& mark = piece.marks[nextMark_];
        const std::size_t before = text_->linesBefore(sentence_, mark.offset);
        marks.push_back({std::move(piece.marks[nextMark_].name),
                         ms_ + durationOf(std::string_view(sentence_.lines).substr(0, before))});
    }
    pho += sentence_.lines;
    ms_ += durationOf(sentence_.lines);
    return true;
}

}  // namespace mowa::speechd
