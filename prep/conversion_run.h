#pragma once
// The conversion run: one whole text cut into sentences, each transcribed, then the phoneme text listed
// on the console, written to the phoneme file and handed to the player.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/char_list.h"
#include "shell/console.h"
#include "transcription/frame.h"

namespace mowa {

// Where a finished phoneme text goes. The program writes "mowa.pho" and starts the player; tests keep
// both in memory.
class PhoOutput {
public:
    virtual ~PhoOutput() = default;
    // Replaces the phoneme file with the first `length` bytes of text's string form, whole or not at all.
    // Gives the reason when it could not.
    virtual std::optional<std::string> writePhoFile(const CharList& text, std::int64_t length) = 0;
    // Starts the player on the phoneme file and returns at once.
    virtual void startPlayer() = 0;
};

enum class RunOutcome {
    spoken,         // sentences transcribed, listed, written, and the player started
    noMark,         // no sentence mark in the text: only the message
    phoFileFailed,  // listed, but the phoneme file could not be written; no player
};

struct RunResult {
    RunOutcome outcome = RunOutcome::noMark;
    std::string error;  // why the phoneme file could not be written
};

// Runs the whole conversion of `text`. transcript.phoText starts empty and afterwards holds the run's
// phoneme text.
RunResult processText(std::string_view text, Transcript& transcript, Console& console, PhoOutput& output);

// Writes the first `length` bytes of the phoneme text to the console, with no line end after them.
void printPhoText(const CharList& text, std::int64_t length, Console& console);

// Writes the phoneme file and, once it is whole and closed, starts the player. Gives the reason when the
// file could not be written; the player is then not started, so it never speaks a stale file.
std::optional<std::string> writePhoFileAndPlay(const CharList& text, std::int64_t length, PhoOutput& output);

}  // namespace mowa
