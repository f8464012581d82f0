#pragma once
// The natural prosody: a step after the transcription that turns a sentence's phoneme and pause lines,
// read beside the sentence's text, into lines with the durations, pauses and pitch of read speech. The
// phonemes stay the transcription's, in its order; only their durations, the pauses between them and
// their pitch points change:
//   - the stressed syllable of every word (the last but one, or one of the exceptions in the tables)
//     is longer and carries a pitch accent; words that lean on a neighbour join its stress group;
//   - words run together inside a phrase; phrases break at punctuation and before conjunctions, with a
//     pause and a boundary tone (a rise before a comma, a fall at the end of a statement, a rise at the
//     end of a yes/no question), and the last syllable before a pause is longer;
//   - the baseline falls through the sentence and goes part of the way back up after each pause.
//
// A phoneme line may carry several pitch points ("a 96 0 231 45 262 100 258 \n"), or none ("k 63\n"),
// where the synthesiser goes on in a straight line from the last point to the next.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "prosody/prosody_tables.h"
#include "transcription/frame.h"

namespace mowa {

// How a run's sentences are spoken: as the transcription wrote them, or with the natural prosody.
enum class Prosody : std::uint8_t { plain, natural };

// The type the transcription gives a sentence: from its last '.', '!' or '?'.
SentenceType sentenceTypeOf(std::string_view sentence);

// What the step made of a sentence's words, for tests and the measurements: per word, the vowel that
// carries its stress (counted in the word, -1 for none) and the break after it.
struct WordProsody {
    std::string text;  // the word's letters as in the sentence
    int vowels = 0;
    int stressed = -1;
    bool accented = false;
    prosody::Boundary after = prosody::Boundary::word;
};
// The prosody step over one sentence at a time. Lines come in as the transcription makes them, in pieces
// cut anywhere; the lines of each phrase go out once the phrase is whole, so a long sentence is never held
// whole. One object serves one sentence after another; it is not shared between threads.
class NaturalProsody {
public:
    NaturalProsody();
    ~NaturalProsody();
    NaturalProsody(const NaturalProsody&) = delete;
    NaturalProsody& operator=(const NaturalProsody&) = delete;

    // Starts a sentence: its text, as it was handed to the transcription (code page 1250, either case),
    // and its type. The text must stay in place until end().
    void begin(std::string_view sentence, SentenceType type);
    // The next lines of the sentence; the lines of every phrase they complete are appended to `out`.
    void take(std::string_view lines, std::string& out);
    // The same for lines as numbers, as the transcription gives them to a PhoLineSink.
    void take(std::span<const PhoLine> lines, std::string& out);
    // The sentence's lines are all taken: the rest of its lines, ending with its pause line.
    void end(std::string& out);
    // Notes every word of the sentences to come in `words` (none: stops noting).
    void recordWords(std::vector<WordProsody>* words);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// One whole sentence: its lines as the transcription wrote them, its text and its type; appends the natural
// lines to `out`.
void naturalProsody(std::string_view lines, std::string_view sentence, SentenceType type, std::string& out);

// Where the speech of a sentence's text up to a point ends in its natural lines, given where it ends in
// its plain lines (`plainOffset`, at a line's start; a speech server's index mark, say): after as many
// phoneme lines, since the step keeps every phoneme in its order, and after the pause line that follows
// them when the plain lines had just passed a pause line too. Inside a phrase, where words have no pause
// line between them, that is the start of the next word.
std::size_t naturalOffset(std::string_view plainLines, std::size_t plainOffset,
                          std::string_view naturalLines);

// The words of one whole sentence as the step reads them.
std::vector<WordProsody> analyseSentence(std::string_view lines, std::string_view sentence,
                                         SentenceType type);

}  // namespace mowa
