// Fuzzes sd_mowa's reading of what the server sends: the protocol reader over any bytes, cut anywhere,
// then what the module makes of every message it reads (the SSML, the pieces of a text, a character or
// a key, and their phoneme text with the marks' times) and of every settings block. The reader must give
// the same requests however the bytes are cut, keep within its limits, and every message must come out
// as phoneme text with each of its marks, in order.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "speechd/protocol.h"
#include "speechd/settings.h"
#include "speechd/ssml.h"
#include "speechd/utterance.h"

namespace {

using namespace mowa::speechd;
using mowa::Prosody;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool same(const Request& a, const Request& b) {
    return a.command == b.command && a.opensBlock == b.opensBlock && a.text == b.text && a.lines == b.lines &&
           a.params == b.params && a.problem == b.problem;
}

void checkRequest(const Request& request) {
    if (request.opensBlock && !opensDataBlock(request.command) && !opensParamBlock(request.command))
        fail("a one-line command opened a block");
    if (request.text.size() > ProtocolReader::mostTextBytes) fail("a text past its limit");
    if ((request.command == Command::unknown || request.command == Command::debug) &&
        request.text.size() > ProtocolReader::longestCommand)
        fail("a command line past its limit");
    if (request.params.size() > ProtocolReader::mostParams) fail("more settings than the limit");
    if (request.problem != BlockProblem::none && (!request.params.empty() || !request.text.empty()))
        fail("a refused block carries something");
    for (const auto& [name, value] : request.params) {
        if (name.empty() || value.empty()) fail("an empty setting name or value");
        if (name.find('=') != std::string::npos) fail("a setting name holds '='");
        if ((name + value).find('\n') != std::string::npos) fail("a setting holds a line end");
    }
    if (opensDataBlock(request.command) && !request.opensBlock && request.problem == BlockProblem::none) {
        std::size_t lineEnds = 0;
        for (char c : request.text) lineEnds += c == '\n';
        if (request.lines != (request.text.empty() && request.lines == 0 ? 0 : lineEnds + 1))
            fail("the lines of a message miscounted");
    }
}

// What the module makes of a message: the pieces, then all of their phoneme text.
void checkMessage(const Request& request, const VoiceSettings& settings) {
    std::vector<Piece> pieces;
    std::size_t expectedMarks = 0;
    if (request.command == Command::speak) {
        const SpokenText spoken = readSsml(request.text);
        for (std::size_t i = 0; i < spoken.marks.size(); ++i) {
            if (spoken.marks[i].offset > spoken.text.size()) fail("a mark past the text");
            if (i > 0 && spoken.marks[i].offset < spoken.marks[i - 1].offset) fail("marks out of order");
            for (char c : spoken.marks[i].name)
                if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a mark's name");
        }
        expectedMarks = spoken.marks.size();
        pieces = piecesOfText(request.text, settings, true);
    } else if (request.command == Command::character) {
        pieces = piecesOfCharacter(request.text, settings);
    } else if (request.command == Command::key) {
        pieces = piecesOfKey(request.text, settings);
    } else {
        return;
    }
    // The module's natural prosody and the plain one alike.
    for (const Prosody prosody : {Prosody::natural, Prosody::plain}) {
        PhoStream stream(pieces, prosody);
        std::string pho;
        std::vector<TimedMark> marks;
        while (stream.next(pho, marks)) {
        }
        if (marks.size() != expectedMarks) fail("a mark was lost");
        for (std::size_t i = 1; i < marks.size(); ++i)
            if (marks[i].ms < marks[i - 1].ms) fail("a mark's time went back");
        if (!marks.empty() && marks.back().ms > durationOf(pho)) fail("a mark after the speech's end");
        if (pho.find('\0') != std::string::npos) fail("a NUL in the phoneme text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte tells how the rest is cut into reads.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    ProtocolReader whole, cut;
    std::vector<Request> atOnce, inPieces;
    whole.read(input, atOnce);
    for (std::size_t at = 0; at < input.size(); at += piece) cut.read(input.substr(at, piece), inPieces);
    if (atOnce.size() != inPieces.size()) fail("the cut changed the number of requests");
    for (std::size_t i = 0; i < atOnce.size(); ++i)
        if (!same(atOnce[i], inPieces[i])) fail("the cut changed a request");
    if (whole.insideBlock() != cut.insideBlock()) fail("the cut changed the reader's state");

    VoiceSettings settings;
    for (const Request& request : atOnce) {
        checkRequest(request);
        if (request.opensBlock) continue;
        if (request.command == Command::set) {
            const VoiceSettings before = settings;
            if (!applySettings(request.params, settings) &&
                (settings.rate != before.rate || settings.pitch != before.pitch ||
                 settings.volume != before.volume))
                fail("a refused settings block changed something");
        }
        checkMessage(request, settings);
    }
    return 0;
}
