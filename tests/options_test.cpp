// The command line: every form an option can take, where the options end, and each usage error.

#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mowa {
namespace {

ParsedOptions parse(const std::vector<std::string_view>& arguments) {
    return parseOptions(arguments);
}

// What a parsed command line asks for, in one line, so a table of cases reads at a glance.
std::string summary(const ParsedOptions& parsed) {
    // Help, version and usage errors return at once; only a run falls through to describe its
    // options.
    switch (parsed.outcome) {
        case OptionsOutcome::help:
            return "help";
        case OptionsOutcome::version:
            return "version";
        case OptionsOutcome::usageError:
            return "error: " + parsed.problem;
        case OptionsOutcome::run:
            break;
    }
    const Options& o = parsed.options;
    // A missing FILE shows as (menu), and the phoneme file is always shown, default or not.
    std::string s = "file=" + o.file.value_or("(menu)") + " pho=" + o.phoFile;
    if (o.quiet) s += " quiet";
    if (!o.play) s += " no-play";
    if (o.wavFile) s += " wav=" + *o.wavFile;
    if (o.normalize) s += " normalize";
    if (o.printText) s += " print-text";
    if (o.stop) s += " stop";
    // Empty rate and pitch strings mean the option was not given, so they appear only when set.
    if (!o.rate.empty()) s += " rate=" + o.rate;
    if (!o.pitch.empty()) s += " pitch=" + o.pitch;
    // The volume appears only when it differs from the default 1.5, so a case that gives --volume
    // 1.5 would read as if none was given.
    if (o.volume != "1.5") s += " vol=" + o.volume;
    return s;
}

TEST(Options, EveryFormAndEveryUsageError) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string expected;
    };
    // Among the rules the table pins down: short flags combine, and -o takes the rest of its word
    // ("-qox.pho"). The word after -o is taken as a name even when it looks like an option, while
    // "-" is refused. "--" ends the options. The range limits 0.25 and 4 are accepted. A value
    // with a trailing space is refused. Help wins over version and over other options, but an
    // unknown option wins over help.
    const std::vector<Case> cases = {
        {{}, "file=(menu) pho=mowa.pho"},
        {{"tekst.txt"}, "file=tekst.txt pho=mowa.pho"},
        {{"-"}, "file=- pho=mowa.pho"},
        {{"-q", "-n", "a.txt"}, "file=a.txt pho=mowa.pho quiet normalize"},
        {{"-qn", "a.txt"}, "file=a.txt pho=mowa.pho quiet normalize"},
        {{"--quiet", "--normalize", "a.txt"}, "file=a.txt pho=mowa.pho quiet normalize"},
        {{"-o", "x.pho", "a.txt"}, "file=a.txt pho=x.pho"},
        {{"-ox.pho", "a.txt"}, "file=a.txt pho=x.pho"},
        {{"-qox.pho"}, "file=(menu) pho=x.pho quiet"},
        {{"--pho", "d/x.pho"}, "file=(menu) pho=d/x.pho"},
        {{"--pho=d/x.pho"}, "file=(menu) pho=d/x.pho"},
        {{"-o", "-q"}, "file=(menu) pho=-q"},
        {{"--no-play", "a.txt"}, "file=a.txt pho=mowa.pho no-play"},
        {{"-w", "mowa.wav", "a.txt"}, "file=a.txt pho=mowa.pho wav=mowa.wav"},
        {{"--wav=out.wav", "-o", "o.pho", "a.txt"}, "file=a.txt pho=o.pho wav=out.wav"},
        {{"--stop"}, "file=(menu) pho=mowa.pho stop"},
        {{"--stop", "-o", "x.pho"}, "file=(menu) pho=x.pho stop"},
        {{"--", "-q"}, "file=-q pho=mowa.pho"},
        {{"--rate", "2", "--pitch=0.8", "--volume", "1", "a.txt"},
         "file=a.txt pho=mowa.pho rate=2 pitch=0.8 vol=1"},
        {{"--rate=1e-1"}, "error: option '--rate' takes a number from 0.25 to 4, not '1e-1'"},
        {{"--rate", "0.25", "--pitch", "4", "--volume", "0.01"},
         "file=(menu) pho=mowa.pho rate=0.25 pitch=4 vol=0.01"},
        {{"--rate"}, "error: option '--rate' needs a number"},
        {{"--rate="}, "error: option '--rate' needs a number"},
        {{"--rate", "fast"}, "error: option '--rate' takes a number from 0.25 to 4, not 'fast'"},
        {{"--rate", "5"}, "error: option '--rate' takes a number from 0.25 to 4, not '5'"},
        {{"--pitch", "-1"}, "error: option '--pitch' takes a number from 0.25 to 4, not '-1'"},
        {{"--pitch", "nan"}, "error: option '--pitch' takes a number from 0.25 to 4, not 'nan'"},
        {{"--volume", "3.5"}, "error: option '--volume' takes a number from 0.01 to 3, not '3.5'"},
        {{"--volume", "1 "}, "error: option '--volume' takes a number from 0.01 to 3, not '1 '"},
        {{
             "a.txt",
             "--",
         },
         "error: only one FILE can be converted at a time (got 'a.txt' and '--')"},
        {{"-h", "--bogus"}, "error: unknown option '--bogus'"},
        {{"--help", "a.txt"}, "help"},
        {{"-q", "-h"}, "help"},
        {{"--version"}, "version"},
        {{"--version", "--help"}, "help"},
        {{"--bogus"}, "error: unknown option '--bogus'"},
        {{"--bogus=1"}, "error: unknown option '--bogus'"},
        {{"-x"}, "error: unknown option '-x'"},
        {{"-qx"}, "error: unknown option '-x'"},
        {{"--qui"}, "error: unknown option '--qui'"},
        {{"-o"}, "error: option '-o' needs a file name"},
        {{"--pho"}, "error: option '--pho' needs a file name"},
        {{"--pho="}, "error: option '--pho' needs a file name"},
        {{"-w"}, "error: option '-w' needs a file name"},
        {{"-o", "-"}, "error: option '-o' needs a file name, not '-' (standard output)"},
        {{"--quiet=yes"}, "error: option '--quiet' takes no value"},
        {{"a.txt", "b.txt"}, "error: only one FILE can be converted at a time (got 'a.txt' and 'b.txt')"},
        {{"a.txt", "-q"}, "error: only one FILE can be converted at a time (got 'a.txt' and '-q')"},
        {{"-w", "x.wav", "--no-play", "a.txt"},
         "error: options '--wav' and '--no-play' cannot be used together"},
        {{"--stop", "a.txt"}, "error: option '--stop' converts nothing and takes no FILE"},
        {{"-nt", "a.txt"}, "file=a.txt pho=mowa.pho normalize print-text"},
        {{"--print-text", "-"}, "file=- pho=mowa.pho print-text"},
        {{"-t", "-w", "x.wav"}, "error: option '--print-text' cannot be used with '--wav'"},
        {{"--stop", "-t"}, "error: option '--print-text' cannot be used with '--stop'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The arguments are joined with spaces so a failing case names its command line.
        for (std::string_view a : c.arguments) shown += std::string(a) + " ";
        EXPECT_EQ(summary(parse(c.arguments)), c.expected) << shown;
    }
}

}  // namespace
}  // namespace mowa
