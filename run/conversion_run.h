#pragma once
// The conversion run: one whole text cut into sentences, each transcribed, then the phoneme text listed
// on the console, written to the phoneme file and handed to the player.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "prosody/natural_prosody.h"
#include "text/char_list.h"
#include "text/console.h"
#include "transcription/frame.h"

namespace mowa {

class Morphology;  // normalize/morphology.h

// The phoneme file, written while the run makes its text: the lines go into it as they come, instead of
// piling up in memory, and the finished file is listed on the console and put in place. The file and the
// listing end with the last pause line's "_ 50", without its line end. Nothing is lost when writing
// fails: what the file could not take is kept for the listing.
class PhoDraft : public PhoTextSink {
public:
    // Writes the phoneme text to the console, without its last line end.
    virtual void print(Console& console) = 0;
    // Puts the file in place as the phoneme file, whole or not at all. Gives the reason when it could
    // not; the draft is then dropped. A draft that is never finished leaves nothing behind.
    virtual std::optional<std::string> finish() = 0;
};

// Where a run's phoneme text goes. The program writes "mowa.pho" and starts the player; tests keep both
// in memory.
class PhoOutput {
public:
    virtual ~PhoOutput() = default;
    // A draft of the phoneme file for the run to write its text into. One that cannot become the file
    // still keeps the text for the listing, and its finish() gives the reason.
    virtual std::unique_ptr<PhoDraft> startDraft() = 0;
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

// How a text is converted: with its numbers, dates and abbreviations read as words first or not (the
// words around them looked up in `dictionary`; none: read without agreement), listed on the console or
// not, and spoken with which prosody.
struct RunSettings {
    bool normalize = false;
    Listing listing = Listing::shown;
    const Morphology* dictionary = nullptr;
    Prosody prosody = Prosody::plain;
};

// The conversion of a text as its reader gives it. The text enters the run with every backslash written
// twice; it is normalised when the settings ask for it, then goes through processText.
RunResult convertText(CharList&& text, const RunSettings& settings, Console& console, PhoOutput& output);

// Runs the whole conversion of `text`: its sentences transcribed into a draft of the phoneme file,
// which is listed, put in place and handed to the player. Quiet runs list nothing; the message for a
// text without a sentence mark still goes to the console. The natural prosody changes the durations,
// pauses and pitch of every sentence's lines on their way out.
RunResult processText(std::string_view text, Console& console, PhoOutput& output,
                      Listing listing = Listing::shown, Prosody prosody = Prosody::plain);

}  // namespace mowa
