#pragma once
// The program entry's two ways of working: converting one named file, and the console menu.

#include "run/conversion_run.h"
#include "shell/console_input.h"
#include "text/console.h"

namespace mowa {

// Converts the file at `path` once. Gives the exit status: 0 when the text was converted (or held no
// sentence mark), 1 when the file could not be read or the phoneme file not written. With `normalize`,
// numbers, dates and abbreviations are first replaced by the words read for them.
int convertFile(const char* path, Console& console, Console& errors, PhoOutput& output,
                bool normalize = false);

// Runs the console menu until the user leaves with B or the input ends. Gives the exit status: 0, or 1
// when a phoneme file of the session could not be written. With `normalize`, every conversion's text is
// normalised first.
int runMenu(ConsoleInput& input, Console& console, Console& errors, PhoOutput& output,
            bool normalize = false);

}  // namespace mowa
