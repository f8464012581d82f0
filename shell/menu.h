#pragma once
// The program entry's two ways of working: converting one named file (or standard input), and the
// console menu.

#include "normalize/morphology.h"
#include "run/conversion_run.h"
#include "shell/console_input.h"
#include "shell/options.h"
#include "text/console.h"

namespace mowa {

// Converts the file at `path` ("-": standard input, read to its end) once. Gives the exit status: 0 when
// the text was converted (or held no sentence mark), 1 when the file could not be read, the phoneme file
// not written, the sound file not made, or memory ran out. With --normalize the words around numbers
// are looked up in `dictionary` (none: read without agreement).
int convertFile(const std::string& path, const Options& options, Console& console, Console& errors,
                PhoOutput& output, const Morphology* dictionary = nullptr);

// Runs the console menu until the user leaves with B or the input ends. Gives the exit status: 0, or 1
// when a conversion of the session failed in one of those ways.
int runMenu(ConsoleInput& input, const Options& options, Console& console, Console& errors,
            PhoOutput& output, const Morphology* dictionary = nullptr);

}  // namespace mowa
