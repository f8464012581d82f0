#pragma once
// The lines speech-dispatcher sends its output modules on standard input, read into requests.
//
// Every request is one line ("STOP", "LIST VOICES"), or a line that opens a block ("SPEAK", "SET") followed
// by the block's lines up to a line holding a single dot. A speaking block's lines are the message's text
// (a line that starts with a dot has one more dot in front); a settings block's lines are "name=value".
// The server waits for an answer to a block's first line before it sends the rest, so the reader hands
// out the first line as a request of its own (`opensBlock`), then the whole block once its dot has come.
//
// The reader keeps no more than it must: a command line longer than `longestCommand` is cut (it is no
// command the module knows), a message longer than `mostTextBytes` is dropped as it comes, and a settings
// block of more than `mostParams` lines is refused, so no input can make it hold more than a few bytes
// beyond those limits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mowa::speechd {

enum class Command : std::uint8_t {
    init,
    speak,      // a message: SSML text
    character,  // one character
    key,        // one key name
    soundIcon,  // one sound icon name
    set,        // voice settings for the messages to come
    audio,      // how to play the sound
    logLevel,
    stop,
    pause,
    listVoices,
    debug,  // "DEBUG ON FILE" or "DEBUG OFF"
    quit,
    unknown,
};

// Whether the command's line opens a block of data lines (speak, character, key, sound icon) or of
// "name=value" lines (set, audio, log level).
bool opensDataBlock(Command command);
bool opensParamBlock(Command command);

enum class BlockProblem : std::uint8_t {
    none,
    badSyntax,     // a settings line that is not "name=value" with both parts
    tooManyLines,  // more settings lines than mostParams
    tooLong,       // a message longer than mostTextBytes: its text is dropped
};

struct Request {
    Command command = Command::unknown;
    bool opensBlock = false;  // the block's first line: answer it, the block itself comes later
    std::string text;         // a data block's text (lines joined, the last line end left out); the line
                              // itself for debug and unknown
    std::size_t lines = 0;    // a data block's number of lines
    std::vector<std::pair<std::string, std::string>> params;  // a settings block's lines, in order
    BlockProblem problem = BlockProblem::none;
};

class ProtocolReader {
public:
    static constexpr std::size_t longestCommand = 256;
    static constexpr std::size_t longestParam = 4096;
    static constexpr std::size_t mostParams = 64;
    static constexpr std::size_t mostTextBytes = 16 << 20;

    // Reads the next bytes from the server, in order, and appends to `requests` every request they
    // complete. Bytes after the last line end wait for the next call.
    void read(std::string_view bytes, std::vector<Request>& requests);

    // Whether the reader is inside a block whose first line has been handed out.
    bool insideBlock() const { return block_ != Command::unknown; }

private:
    void endLine(std::vector<Request>& requests);
    void commandLine(std::string_view line, std::vector<Request>& requests);
    void dataLine(std::vector<Request>& requests);
    void paramLine(std::string_view line, std::vector<Request>& requests);
    void endBlock(std::vector<Request>& requests);

    Command block_ = Command::unknown;  // the block being read, or unknown outside one
    Request building_;                  // the block being read
    std::string line_;                  // the line being read, outside a data block
    bool lineCut_ = false;              // the line went past its limit: the rest of it is not kept
    std::size_t lineStart_ = 0;         // inside a data block: where the line being read starts in its text
};

}  // namespace mowa::speechd
