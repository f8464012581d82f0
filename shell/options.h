#pragma once
// mowa's command line: options before the one operand, in the usual short and long forms.
//
//   mowa [OPTION]... [FILE]
//
// Short options take their value from the rest of the argument or from the next one (-oFILE, -o FILE);
// long ones from after '=' or from the next argument (--pho=FILE, --pho FILE). Short options without
// a value can be bundled (-qn). "--" ends the options; the first operand ends them too.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "prosody/natural_prosody.h"

namespace mowa {

// The default phoneme file, in the working folder.
inline constexpr std::string_view defaultPhoFile = "mowa.pho";

struct Options {
    std::optional<std::string> file;      // the text file; "-" is standard input; none: the menu
    bool quiet = false;                   // no listing on standard output
    std::string phoFile{defaultPhoFile};  // where the phoneme file goes
    bool play = true;                     // start a player on the phoneme file
    std::optional<std::string> wavFile;   // write the speech there as WAV and wait, instead of playing
    bool normalize = false;               // read numbers, dates and abbreviations as words
    bool printText = false;               // print the text as it will be read, and do nothing else
    bool stop = false;                    // stop the speech of the phoneme file's players, and nothing else
    // How the player speaks, as the player takes them: the speed and the pitch ratio (empty: not given,
    // the voice's own) and the volume ratio.
    std::string rate;
    std::string pitch;
    std::string volume{"1.5"};
    Prosody prosody = Prosody::plain;  // how the sentences are spoken
};

enum class OptionsOutcome { run, help, version, usageError };

struct ParsedOptions {
    OptionsOutcome outcome = OptionsOutcome::run;
    Options options;
    std::string problem;  // what is wrong with the command line, for a usage error
};

// Reads the arguments after the program's name.
ParsedOptions parseOptions(std::span<const std::string_view> arguments);

// The text `mowa --help` shows.
extern const std::string_view usageText;

}  // namespace mowa
