#pragma once
// The text readers: typed text from the console, and a text file named on the command line. Each
// hands on the code page 1250 bytes of its text in a CharList.

#include <optional>
#include <string>

#include "shell/console_input.h"
#include "text/char_list.h"

namespace mowa {

// Reads standard input up to its end and gives every byte read but the last (normally the line end typed
// before the end of input), backslashes doubled. UTF-8 text is re-encoded into code page 852 first.
// Nothing read at all gives the empty string. `wasUtf8`, where given, tells whether the text was UTF-8
// (ASCII alone counts as UTF-8).
std::string readConsoleText(ConsoleInput& input, bool* wasUtf8 = nullptr);

// A new list of the bytes of `text` from its second one up to its first NUL, each mapped from code page
// 852 to 1250 when `mapCodePage` is set.
CharList convertConsoleText(const std::string& text, bool mapCodePage);

// The bytes of the file at `path` up to its end or its first byte 0xFF, CR LF read as one line end and
// UTF-8 re-encoded into code page 1250. None, and the reason in `error`, when the file cannot be read
// (missing, unreadable, a directory). `wasUtf8`, where given, tells whether the text was UTF-8 (ASCII
// alone counts as UTF-8).
std::optional<CharList> readTextFile(const char* path, std::string& error, bool* wasUtf8 = nullptr);

// The same for the text that can be read from `fd` up to its end (standard input, a pipe).
std::optional<CharList> readTextFd(int fd, std::string& error, bool* wasUtf8 = nullptr);

}  // namespace mowa
