// The module's side of speech-dispatcher's protocol: the server's lines read into requests, whatever
// bytes come and however they are cut, and the AUDIO events the module sends back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "speechd/module.h"
#include "speechd/protocol.h"
#include "speechd_support.h"

namespace mowa::speechd {
namespace {

// Maps each command to its protocol word so that failures print readably.
std::string nameOf(Command command) {
    switch (command) {
        case Command::init:
            return "INIT";
        case Command::speak:
            return "SPEAK";
        case Command::character:
            return "CHAR";
        case Command::key:
            return "KEY";
        case Command::soundIcon:
            return "SOUND_ICON";
        case Command::set:
            return "SET";
        case Command::audio:
            return "AUDIO";
        case Command::logLevel:
            return "LOGLEVEL";
        case Command::stop:
            return "STOP";
        case Command::pause:
            return "PAUSE";
        case Command::listVoices:
            return "LIST VOICES";
        case Command::debug:
            return "DEBUG";
        case Command::quit:
            return "QUIT";
        case Command::unknown:
            return "unknown";
    }
    // Reached only when the command holds a value none of the cases names.
    return "?";
}

// A request as one readable line.
std::string shown(const Request& request) {
    std::string line = nameOf(request.command);
    // The reader gives a block command twice: once when its first line arrives, marked opensBlock,
    // and again when the block ends.
    if (request.opensBlock) return line + " opens";
    // The text shows the message of a data block, and for DEBUG and unknown lines the whole line
    // as read.
    if (opensDataBlock(request.command) || request.command == Command::debug ||
        request.command == Command::unknown)
        line += " [" + request.text + "]";
    // The count is of the lines the block held: "SPEAK\n..\n..x\n.x\n.\n" gives 3, with text
    // ".\n.x\nx" after each leading dot's extra dot is removed.
    if (opensDataBlock(request.command)) line += " " + std::to_string(request.lines);
    for (const auto& [name, value] : request.params) line += " " + name + "=" + value;
    // A problem is added after the params, so a rejected block shows its command and the reason.
    switch (request.problem) {
        case BlockProblem::none:
            break;
        case BlockProblem::badSyntax:
            line += " (bad syntax)";
            break;
        case BlockProblem::tooManyLines:
            line += " (too many lines)";
            break;
        case BlockProblem::tooLong:
            line += " (too long)";
            break;
    }
    return line;
}

std::vector<std::string> readWhole(const std::string& input, std::size_t pieceSize) {
    ProtocolReader reader;
    std::vector<Request> requests;
    // substr clamps the last piece, so the input is fed in pieces of pieceSize and one shorter
    // remainder; the reader must keep partial lines between calls.
    for (std::size_t at = 0; at < input.size(); at += pieceSize)
        reader.read(std::string_view(input).substr(at, pieceSize), requests);
    std::vector<std::string> lines;
    for (const Request& request : requests) lines.push_back(shown(request));
    return lines;
}

struct ReadCase {
    std::string input;
    std::vector<std::string> requests;
    const char* note;
};

TEST(ProtocolReader, ReadsEveryRequestTheSameHoweverTheBytesAreCut) {
    // Longer than any command, so the reader must cut it to longestCommand and still find the STOP
    // after it.
    const std::string longLine(1000, 'x');
    std::string manyParams = "SET\n";
    // 65 setting lines, more than the reader accepts in one SET block.
    for (int i = 0; i < 65; ++i) manyParams += "rate=" + std::to_string(i) + "\n";
    manyParams += ".\n";
    const std::vector<ReadCase> cases = {
        {"INIT\n", {"INIT"}, "one line"},
        {"SPEAK\nHello\n.\n", {"SPEAK opens", "SPEAK [Hello] 1"}, "a message"},
        {"SPEAK\nline one\nline two\n.\n", {"SPEAK opens", "SPEAK [line one\nline two] 2"}, "lines joined"},
        {"SPEAK\n..\n..x\n.x\n.\n",
         {"SPEAK opens", "SPEAK [.\n.x\nx] 3"},
         "a leading dot came with one more"},
        {"SPEAK\n.\n", {"SPEAK opens", "SPEAK [] 0"}, "an empty message"},
        {"SPEAK\n\n\n.\n", {"SPEAK opens", "SPEAK [\n] 2"}, "empty lines"},
        {std::string("SPEAK\na\0b\r\n.\n", 13),
         {"SPEAK opens", std::string("SPEAK [a\0b\r] 1", 14)},
         "any byte"},
        {"CHAR\na\n.\nKEY\nshift_a\n.\nSOUND_ICON\nbell\n.\n",
         {"CHAR opens", "CHAR [a] 1", "KEY opens", "KEY [shift_a] 1", "SOUND_ICON opens",
          "SOUND_ICON [bell] 1"},
         "the one-line messages"},
        {"SET\nrate=20\npitch=-10\nlanguage=pl\n.\n",
         {"SET opens", "SET rate=20 pitch=-10 language=pl"},
         "settings"},
        {"SET\nlanguage=a=b\n.\n", {"SET opens", "SET language=a=b"}, "a value may hold '='"},
        {"SET\nrate\n.\n", {"SET opens", "SET (bad syntax)"}, "no '='"},
        {"SET\n=5\nrate=\n.\n", {"SET opens", "SET (bad syntax)"}, "no name, no value"},
        {"SET\nrate=1\n" + std::string(5000, 'p') + "=1\n.\n",
         {"SET opens", "SET (bad syntax)"},
         "a settings line past its limit"},
        {manyParams, {"SET opens", "SET (too many lines)"}, "more lines than any server sends"},
        {"AUDIO\naudio_output_method=server\n.\nLOGLEVEL\nlog_level=5\n.\n",
         {"AUDIO opens", "AUDIO audio_output_method=server", "LOGLEVEL opens", "LOGLEVEL log_level=5"},
         "audio and log level"},
        {"STOP\nPAUSE\nLIST VOICES\nQUIT\n", {"STOP", "PAUSE", "LIST VOICES", "QUIT"}, "one-line commands"},
        {"DEBUG ON /tmp/log\nDEBUG OFF\n", {"DEBUG [DEBUG ON /tmp/log]", "DEBUG [DEBUG OFF]"}, "debugging"},
        {"FOO\nspeak\nSPEAK \nSTOP\r\n\n",
         {"unknown [FOO]", "unknown [speak]", "unknown [SPEAK ]", "unknown [STOP\r]", "unknown []"},
         "lines that are no command"},
        {longLine + "\nSTOP\n",
         {"unknown [" + std::string(ProtocolReader::longestCommand, 'x') + "]", "STOP"},
         "a long line is cut, and what follows it read"},
        {"SPEAK\nHello", {"SPEAK opens"}, "a block not yet ended"},
        {"SPEAK\nHello\n.", {"SPEAK opens"}, "the dot without its line end"},
        {"SET\nrate=1\n.\nSTOP\nSPEAK\nx\n.\n",
         {"SET opens", "SET rate=1", "STOP", "SPEAK opens", "SPEAK [x] 1"},
         "requests one after another"},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(readWhole(c.input, c.input.size()), c.requests) << c.note;
        // One byte at a time cuts every line, the ending dot included, at every place.
        EXPECT_EQ(readWhole(c.input, 1), c.requests) << c.note << ", byte by byte";
        // Seven bytes divide none of the lines evenly, so cuts fall at varying places in lines.
        EXPECT_EQ(readWhole(c.input, 7), c.requests) << c.note << ", seven bytes at a time";
    }
}

TEST(ProtocolReader, DropsAMessagePastItsLimitAndReadsOn) {
    // One line of 1,048,576 bytes; the block is made of many such lines.
    const std::string line(1 << 20, 'a');
    std::string input = "SPEAK\n";
    // Lines are added while the running count is within mostTextBytes, so the text ends just past
    // the limit.
    for (std::size_t bytes = 0; bytes <= ProtocolReader::mostTextBytes; bytes += line.size() + 1)
        input += line + "\n";
    const std::size_t lines =
        1 + ProtocolReader::mostTextBytes / (line.size() + 1) + 1;  // with the ".." line
    // The ".." line and the end of block come after the limit is passed, and LIST VOICES shows the
    // reader goes on afterwards.
    input += "..\n.\nLIST VOICES\n";
    ProtocolReader reader;
    std::vector<Request> requests;
    for (std::size_t at = 0; at < input.size(); at += 65536)
        reader.read(std::string_view(input).substr(at, 65536), requests);
    ASSERT_EQ(requests.size(), 3u);
    // The message's text is dropped but its lines are still counted, and the problem is tooLong.
    EXPECT_EQ(shown(requests[1]), "SPEAK [] " + std::to_string(lines) + " (too long)");
    EXPECT_EQ(shown(requests[2]), "LIST VOICES");
}

TEST(AudioEvent, EscapesLineEndsAndItsEscapeSoTheSamplesComeBackWhole) {
    const std::vector<std::vector<std::int16_t>> cases = {
        {},
        {1, -1, 0, 32767, -32768},
        {0x0A0A, 0x7D7D, 0x0A7D, 0x7D0A, 0x2A5D, 0x5D2A},  // line ends and escapes in both bytes
        {0x000A, 0x0A00, 0x007D, 0x7D00},
    };
    for (const std::vector<std::int16_t>& samples : cases) {
        std::string event;
        // The event is built from the samples at a rate of 16000, then read back.
        appendAudioEvent(event, samples.data(), samples.size(), 16000);
        // No line end but those between the event's lines.
        const std::size_t data = event.find('\0') + 1;
        // The first line end after the data must be the one that starts the closing "705 AUDIO"
        // line, so no '\n' byte may come out of the samples.
        EXPECT_EQ(event.find('\n', data), event.size() - std::string_view("\n705 AUDIO\n").size());
        const ServerView view = readServerView(event);
        ASSERT_EQ(view.audio.size(), 1u);
        EXPECT_EQ(view.audio[0].rate, 16000);
        // The samples read back equal the ones sent, the empty case included, so escaping
        // round-trips.
        EXPECT_EQ(view.audio[0].samples, samples);
        EXPECT_EQ(view.lines, std::vector<std::string>{"AUDIO"});
    }
}

TEST(Outbox, DropsSoundNotYetBegunAndKeepsAnswersAndTheEventUnderWay) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const int room = ::fcntl(ends[1], F_GETPIPE_SZ);

    Outbox outbox;
    outbox.add("701 BEGIN\n");
    // One byte of filler per byte of room, plus its lines, so this event cannot fit in the pipe at
    // once.
    const std::string big = "705-AUDIO" + std::string(static_cast<std::size_t>(room), 'x') + "\n705 AUDIO\n";
    // The second argument marks an entry as sound, which dropSound may remove.
    outbox.add(big, true);
    outbox.add("700-a\n700 INDEX MARK\n", true);
    outbox.add("705 later\n", true);
    // Returns 0 though the big event is only partly written; the rest waits in the outbox.
    ASSERT_EQ(outbox.writeTo(ends[1]), 0);  // the pipe is full inside the big event
    // The big event, already under way, is kept whole; the sound entries not yet begun after it,
    // the index mark included, are removed.
    outbox.dropSound();
    // An answer added after the drop is sent after the rest of the big event.
    outbox.add("703 STOP\n");

    std::string received;
    char buffer[8192];
    // Empties the pipe, then writes more, until the outbox is empty; the 100 rounds bound the loop
    // if it never empties.
    for (int rounds = 0; rounds < 100 && !outbox.empty(); ++rounds) {
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        ASSERT_EQ(outbox.writeTo(ends[1]), 0);
    }
    // Reads the bytes of the last write, which the loop left in the pipe.
    ssize_t n;
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(received, "701 BEGIN\n" + big + "703 STOP\n");
    // Nothing stays queued once everything has been written.
    EXPECT_EQ(outbox.bytes(), 0u);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace mowa::speechd
