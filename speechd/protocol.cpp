/*
 * Turns the server's bytes into requests, keeping state between calls so a line split across reads
 * is joined. read stores each line's bytes either in the block's text or, capped, in line_.
 * endLine then passes the finished line to commandLine, dataLine or paramLine according to block_.
 * endBlock hands the block out and returns the reader to reading commands.
 */
#include "speechd/protocol.h"

#include <algorithm>
#include <cstring>

namespace mowa::speechd {

namespace {

// Pairs a whole command line with its command; "LIST VOICES" is matched as one line, space
// included.
struct CommandName {
    std::string_view line;
    Command command;
};

// clang-format off
constexpr CommandName commandNames[] = {
    {"INIT",        Command::init},
    {"SPEAK",       Command::speak},
    {"CHAR",        Command::character},
    {"KEY",         Command::key},
    {"SOUND_ICON",  Command::soundIcon},
    {"SET",         Command::set},
    {"AUDIO",       Command::audio},
    {"LOGLEVEL",    Command::logLevel},
    {"STOP",        Command::stop},
    {"PAUSE",       Command::pause},
    {"LIST VOICES", Command::listVoices},
    {"QUIT",        Command::quit},
};
// clang-format on

}  // namespace

bool opensDataBlock(Command command) {
    return command == Command::speak || command == Command::character || command == Command::key ||
           command == Command::soundIcon;
}

bool opensParamBlock(Command command) {
    return command == Command::set || command == Command::audio || command == Command::logLevel;
}

void ProtocolReader::read(std::string_view bytes, std::vector<Request>& requests) {
    while (!bytes.empty()) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
        const std::size_t piece =
            lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - bytes.data()) : bytes.size();
        const std::string_view part = bytes.substr(0, piece);

        if (opensDataBlock(block_)) {
            // The text grows in place; a message past its limit keeps only enough of each line to see the
            // block's closing dot.
            std::string& text = building_.text;
            // On the first overflow only the line under way is kept, cut to two bytes, and every
            // later line keeps at most two. Two and not one, so an escaped line such as "..x"
            // stays ".." and is not taken for the closing dot.
            if (building_.problem != BlockProblem::tooLong && text.size() + part.size() > mostTextBytes) {
                building_.problem = BlockProblem::tooLong;
                text.erase(0, lineStart_);
                text.resize(std::min<std::size_t>(text.size(), 2));
                lineStart_ = 0;
            }
            if (building_.problem == BlockProblem::tooLong)
                text.append(part.substr(0, std::min(part.size(), 2 - std::min<std::size_t>(2, text.size()))));
            else
                text.append(part);
        } else {
            const std::size_t limit = opensParamBlock(block_) ? longestParam : longestCommand;
            // Bytes past the limit are dropped but the line still ends at its line end. For
            // example, with 250 of 256 command bytes held, a 10-byte piece keeps 6 and marks the
            // line cut.
            const std::size_t kept = std::min(part.size(), limit - std::min(limit, line_.size()));
            line_.append(part.substr(0, kept));
            lineCut_ = lineCut_ || kept < part.size();
        }

        if (lineEnd == nullptr) return;
        bytes.remove_prefix(piece + 1);
        endLine(requests);
    }
}

void ProtocolReader::endLine(std::vector<Request>& requests) {
    if (opensDataBlock(block_)) {
        dataLine(requests);
        return;
    }
    // line_ is cleared after the move because a moved-from string's contents are unspecified.
    const std::string line = std::move(line_);
    const bool cut = lineCut_;
    line_.clear();
    lineCut_ = false;
    if (opensParamBlock(block_)) {
        // A cut settings line spoils the whole block, which is still read to its dot so its lines
        // are not taken as commands.
        if (cut) {
            if (building_.problem == BlockProblem::none) building_.problem = BlockProblem::badSyntax;
            return;
        }
        paramLine(line, requests);
        return;
    }
    // A cut line outside a block becomes an unknown request carrying the kept prefix, and it never
    // opens a block.
    if (cut) {
        Request unknown;
        unknown.text = line;
        requests.push_back(std::move(unknown));
        return;
    }
    commandLine(line, requests);
}

void ProtocolReader::commandLine(std::string_view line, std::vector<Request>& requests) {
    Request request;
    request.command = Command::unknown;
    for (const CommandName& name : commandNames)
        if (line == name.line) request.command = name.command;
    // Any line beginning with DEBUG counts as a debug command, its text kept for the caller.
    if (request.command == Command::unknown && line.starts_with("DEBUG")) request.command = Command::debug;
    if (request.command == Command::debug || request.command == Command::unknown) request.text = line;

    if (opensDataBlock(request.command) || opensParamBlock(request.command)) {
        request.opensBlock = true;
        block_ = request.command;
        building_ = Request{};
        building_.command = request.command;
        lineStart_ = 0;
    }
    requests.push_back(std::move(request));
}

void ProtocolReader::dataLine(std::vector<Request>& requests) {
    std::string& text = building_.text;
    // Tracing the lines "ab", "..c" and ".": text becomes "ab\n", then "ab\n.c\n". The dot line is
    // then cut off along with the last line end, leaving "ab\n.c" with 2 lines. A block that is
    // only a dot leaves empty text.
    const std::string_view line = std::string_view(text).substr(lineStart_);
    if (line == ".") {
        text.resize(lineStart_);
        if (!text.empty()) text.pop_back();  // the line end of the last line
        endBlock(requests);
        return;
    }
    ++building_.lines;
    // Past the limit each line is still counted but its text is cleared, so lineStart_ stays 0.
    if (building_.problem == BlockProblem::tooLong) {
        text.clear();
        return;
    }
    // A line that starts with a dot came with one more.
    if (line.starts_with('.')) text.erase(lineStart_, 1);
    text.push_back('\n');
    lineStart_ = text.size();
}

void ProtocolReader::paramLine(std::string_view line, std::vector<Request>& requests) {
    if (line == ".") {
        endBlock(requests);
        return;
    }
    if (building_.problem != BlockProblem::none) return;
    // The count is checked before adding, so the 65th line sets tooManyLines and the rest are
    // skipped until the dot.
    if (building_.params.size() == mostParams) {
        building_.problem = BlockProblem::tooManyLines;
        return;
    }
    // The line is split at its first '=', so "a=b=c" gives name "a" and value "b=c". "=5" and
    // "rate=" are refused.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) {
        building_.problem = BlockProblem::badSyntax;
        return;
    }
    building_.params.emplace_back(line.substr(0, equals), line.substr(equals + 1));
}

// A block with a problem is still handed out, so the caller can answer it.
void ProtocolReader::endBlock(std::vector<Request>& requests) {
    // A refused block carries nothing.
    if (building_.problem != BlockProblem::none) {
        building_.text.clear();
        building_.params.clear();
    }
    requests.push_back(std::move(building_));
    building_ = Request{};
    block_ = Command::unknown;
    lineStart_ = 0;
}

}  // namespace mowa::speechd
