#pragma once
// The conversion run: one whole text cut into sentences, each transcribed, then the phoneme text listed
// on the console, written to the phoneme file and handed to the player.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/char_list.h"
#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

// The phoneme file, written while the run makes its text: the lines go into it in the file's form as
// they come, instead of piling up in memory, and the finished file is listed on the console and put in
// place. Nothing is lost when writing fails: what the file could not take is kept for the listing.
class PhoDraft : public PhoTextSink {
public:
    // Writes the phoneme text to the console: every byte but the newest, backslashes doubled.
    virtual void print(Console& console) = 0;
    // Puts the file in place as the phoneme file, whole or not at all. Gives the reason when it could
    // not; the draft is then dropped. A draft that is never finished leaves nothing behind.
    virtual std::optional<std::string> finish() = 0;
};

// Where a finished phoneme text goes. The program writes "mowa.pho" and starts the player; tests keep
// both in memory.
class PhoOutput {
public:
    virtual ~PhoOutput() = default;
    // A draft of the phoneme file for the run to write its text into, or none, when the text is to be
    // kept in memory and written by writePhoFile.
    virtual std::unique_ptr<PhoDraft> startDraft() { return nullptr; }
    // Replaces the phoneme file with the first `length` bytes of text's string form, whole or not at all.
    // Gives the reason when it could not.
    virtual std::optional<std::string> writePhoFile(const CharList& text, std::int64_t length) = 0;
    // Starts the player on the phoneme file and returns at once, or makes the sound file and waits for
    // it, as the output is set up. Gives what went wrong: a text, or an empty one when the player has
    // already said it.
    virtual std::optional<std::string> startPlayer() = 0;
};

enum class RunOutcome {
    spoken,         // sentences transcribed, listed, written, and the player started
    noMark,         // no sentence mark in the text: only the message
    phoFileFailed,  // listed, but the phoneme file could not be written; no player
    playerFailed,   // listed and written, but the sound file the player was to make was not made
};

struct RunResult {
    RunOutcome outcome = RunOutcome::noMark;
    std::string error;  // why the phoneme file or the sound could not be made (empty: already said)
};

// Whether the phoneme text is listed on the console, with the transcription's own console lines.
enum class Listing { shown, quiet };

// Runs the whole conversion of `text`. transcript.phoText starts empty and afterwards holds the run's
// phoneme text, unless the output gave a draft, which then holds it. Quiet runs list nothing; the
// message for a text without a sentence mark still goes to the console.
RunResult processText(std::string_view text, Transcript& transcript, Console& console, PhoOutput& output,
                      Listing listing = Listing::shown);

// Writes the first `length` bytes of the phoneme text to the console, with no line end after them.
void printPhoText(const CharList& text, std::int64_t length, Console& console);

// Writes the phoneme file and, once it is whole and closed, starts the player. Gives the outcome: the
// player is not started when the file could not be written, so it never speaks a stale file.
RunResult writePhoFileAndPlay(const CharList& text, std::int64_t length, PhoOutput& output);

}  // namespace mowa
