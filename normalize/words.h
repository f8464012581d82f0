#pragma once
// Words written into the normalised text: one space between a word and the next, pieces of one word
// joined ("dwudziesto" and "letni" make "dwudziestoletni"), a capital where a name needs one.

#include <string_view>

#include "normalize/char_classes.h"
#include "normalize/output_buffer.h"

namespace mowa::normalize {

class Words {
public:
    explicit Words(OutputBuffer& out) : out_(out) {}
    // Starts a new word.
    void add(std::string_view word) {
        if (word.empty()) return;
        if (!first_) out_.push(' ');
        first_ = false;
        join(word);
    }
    // Goes on with the word last started.
    void join(std::string_view piece) {
        if (piece.empty()) return;
        if (capital_) {
            out_.push(static_cast<char>(upperCase(static_cast<unsigned char>(piece[0]))));
            piece.remove_prefix(1);
            capital_ = false;
        }
        out_.append(piece);
    }
    // The next word starts with a capital: "Karol Czwarty".
    void capitalizeNext() { capital_ = true; }
    // Ends the last word with a dot that ends the sentence.
    void endSentence() { out_.push('.'); }
    // Nothing was written yet.
    bool none() const { return first_; }

private:
    OutputBuffer& out_;
    bool first_ = true;
    bool capital_ = false;
};

}  // namespace mowa::normalize
