/*
 * Turns the arguments after the program's name into Options, or into help, version or a usage
 * problem. parseOptions walks the arguments in order and hands each one that starts with '-'
 * (other than "-" and "--") to readOption. readOption finds its row in optionTable by long or
 * short name and takes its value from after '=', from the rest of a short bundle or from the next
 * argument. It then passes the value to apply, which checks it and sets one field or the outcome.
 * The first problem any of them returns ends the parse as a usage error; after the loop, operand
 * count and incompatible option pairs are checked.
 */
#include "shell/options.h"

#include <charconv>
#include <cstdio>
#include <system_error>
#include <vector>

#include "player/args.h"

namespace mowa {

// The ranges and the volume default stated here are written out by hand, while rangeOf takes the
// ranges from the player's constants and Options sets the default, so a change to either must be
// made here too.
const std::string_view usageText =
    "Usage: mowa [OPTION]... [FILE]\n"
    "\n"
    "Turns Polish text into the phoneme file of a diphone synthesiser and speaks it with the Polish\n"
    "voice pl1.\n"
    "\n"
    "  mowa FILE    converts the text file FILE once; FILE - reads standard input to its end.\n"
    "  mowa         shows a menu: A reads text typed at the console up to the end of input\n"
    "               (ENTER, then Ctrl+Z or Ctrl+D, then ENTER), converts it and shows the menu again;\n"
    "               B leaves.\n"
    "\n"
    "Text is cut into sentences at '.', '!' and '?'; text after the last of them is not spoken.\n"
    "Files are read as code page 1250 and typed text as code page 852, unless the text is UTF-8.\n"
    "The phoneme text is printed, written to mowa.pho in the working directory, and the player\n"
    "phoplayer (next to mowa, or on PATH) is started on it without waiting.\n"
    "\n"
    "Options (they apply to every conversion of a menu session too):\n"
    "  -q, --quiet        prints no phoneme listing\n"
    "  -o, --pho FILE     writes the phoneme file to FILE instead of mowa.pho\n"
    "      --no-play      writes the phoneme file and starts no player\n"
    "  -w, --wav FILE     writes the speech to FILE as WAV, plays nothing and waits until FILE is whole\n"
    "  -n, --normalize    reads numbers, dates, times, amounts and abbreviations as Polish words\n"
    "  -t, --print-text   prints the text as it will be read (after -n where given), in the text's own\n"
    "                     encoding, and does nothing else: no phoneme file, no player\n"
    "      --rate X       speaks X times as fast (from 0.25 to 4; 1 by default)\n"
    "      --pitch X      speaks at X times the pitch (from 0.25 to 4; 1 by default)\n"
    "      --volume X     speaks at the volume ratio X (from 0.01 to 3; 1.5 by default)\n"
    "      --prosody=MODE plain (the default) speaks every word on the contour of its sentence type;\n"
    "                     natural stresses words, runs them together in phrases, pauses and changes\n"
    "                     pitch at punctuation as a reader does\n"
    "      --stop         stops the speech of the players of the phoneme file (mowa.pho, or -o FILE)\n"
    "                     in the working directory, spoken and waiting alike, and converts nothing\n"
    "  -h, --help         shows this help\n"
    "      --version      shows the version\n"
    "\n"
    "Exit status: 0 when the work was done (or the text held no sentence mark), 1 when a file could not\n"
    "be read or written or the speech could not be made, 2 for a wrong command line.\n";

namespace {

// One per option row; adding an option needs a row in optionTable and a case in apply's switch.
enum class Flag {
    help,
    version,
    quiet,
    pho,
    noPlay,
    wav,
    normalize,
    printText,
    stop,
    rate,
    pitch,
    volume,
    prosody
};

// What an option takes after it.
enum class Value { none, file, ratio, mode };

// findShort and findLong search the table in order and take the first match, so a repeated name
// would hide the later row.
struct OptionSpec {
    char shortName;  // 0: long form only
    std::string_view longName;
    Value value;
    Flag flag;
};

// clang-format off
constexpr OptionSpec optionTable[] = {
    {'h', "help",       Value::none,  Flag::help},
    {0,   "version",    Value::none,  Flag::version},
    {'q', "quiet",      Value::none,  Flag::quiet},
    {'o', "pho",        Value::file,  Flag::pho},
    {0,   "no-play",    Value::none,  Flag::noPlay},
    {'w', "wav",        Value::file,  Flag::wav},
    {'n', "normalize",  Value::none,  Flag::normalize},
    {'t', "print-text", Value::none,  Flag::printText},
    {0,   "stop",       Value::none,  Flag::stop},
    {0,   "rate",       Value::ratio, Flag::rate},
    {0,   "pitch",      Value::ratio, Flag::pitch},
    {0,   "volume",     Value::ratio, Flag::volume},
    {0,   "prosody",    Value::mode,  Flag::prosody},
};
// clang-format on

// The ratios the player takes, as it takes them: a plain decimal number in its range.
struct RatioRange {
    // Both ends are allowed: ratioProblem accepts a number equal to either.
    double lowest, highest;
};
// Only ratio options reach this, so the default branch serves volume alone.
RatioRange rangeOf(Flag flag) {
    switch (flag) {
        case Flag::rate:
            return {player::lowestRate, player::highestRate};
        case Flag::pitch:
            return {player::lowestPitch, player::highestPitch};
        default:
            return {player::lowestVolume, player::highestVolume};
    }
}

// The problem with a ratio's value, or an empty string.
std::string ratioProblem(std::string_view shownName, std::string_view value, Flag flag) {
    const RatioRange range = rangeOf(flag);
    double number = 0;
    const char* end = value.data() + value.size();
    // from_chars reads without locale, so "1,5" stops at the comma, stop differs from end, and the
    // value is refused; "2x" is refused the same way.
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error == std::errc() && stop == end && number >= range.lowest && number <= range.highest) return {};
    // The fixed wording plus two %g numbers fits; snprintf cuts rather than overruns if it ever
    // did not.
    char text[96];
    std::snprintf(text, sizeof text, " takes a number from %g to %g, not '", range.lowest, range.highest);
    // For example "--rate=9" gives "option '--rate' takes a number from" the two ends, then "not
    // '9'".
    return "option '" + std::string(shownName) + "'" + text + std::string(value) + "'";
}

// What a missing value should have been.
std::string_view valueName(const OptionSpec& spec) {
    // Value::none never gets here: apply and applyWithNext call it only for options that take a
    // value.
    switch (spec.value) {
        case Value::ratio:
            return "a number";
        case Value::mode:
            return "a mode, 'plain' or 'natural'";
        default:
            return "a file name";
    }
}

const OptionSpec* findShort(char name) {
    for (const OptionSpec& spec : optionTable)
        if (spec.shortName != 0 && spec.shortName == name) return &spec;
    return nullptr;
}

// An empty name, as from "--=x", matches no row, since every row has a long name, and is reported
// as unknown option '--'.
const OptionSpec* findLong(std::string_view name) {
    for (const OptionSpec& spec : optionTable)
        if (spec.longName == name) return &spec;
    return nullptr;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Applies one option; gives the problem with it, or an empty string.
std::string apply(const OptionSpec& spec, std::string_view shownName, std::string_view value,
                  ParsedOptions& parsed) {
    // The checks run in order (missing value, "-" as a file, ratio range, prosody mode) before
    // anything is stored, so a refused option changes nothing.
    Options& options = parsed.options;
    if (spec.value != Value::none && value.empty())
        return "option " + quoted(shownName) + " needs " + std::string(valueName(spec));
    if (spec.value == Value::file && value == "-")
        return "option " + quoted(shownName) + " needs a file name, not '-' (standard output)";
    if (spec.value == Value::ratio)
        if (std::string problem = ratioProblem(shownName, value, spec.flag); !problem.empty()) return problem;
    // Handled before the switch because an unknown mode needs its own refusal; it returns, so the
    // switch's prosody case is never reached.
    if (spec.flag == Flag::prosody) {
        if (value == "plain")
            options.prosody = Prosody::plain;
        else if (value == "natural")
            options.prosody = Prosody::natural;
        else
            return "option " + quoted(shownName) + " takes 'plain' or 'natural', not " + quoted(value);
        return {};
    }
    // A repeated option overwrites the earlier one: "-o a -o b" keeps b.
    switch (spec.flag) {
        case Flag::help:
            parsed.outcome = OptionsOutcome::help;
            break;
        // Help set anywhere wins: "--help --version" and "--version --help" both give help.
        case Flag::version:
            if (parsed.outcome != OptionsOutcome::help) parsed.outcome = OptionsOutcome::version;
            break;
        case Flag::quiet:
            options.quiet = true;
            break;
        case Flag::pho:
            options.phoFile = value;
            break;
        case Flag::noPlay:
            options.play = false;
            break;
        case Flag::wav:
            options.wavFile = std::string(value);
            break;
        case Flag::normalize:
            options.normalize = true;
            break;
        case Flag::printText:
            options.printText = true;
            break;
        case Flag::stop:
            options.stop = true;
            break;
        // The checked text is stored as given, not the parsed number, so the player gets exactly
        // the digits typed.
        case Flag::rate:
            options.rate = value;
            break;
        case Flag::pitch:
            options.pitch = value;
            break;
        case Flag::volume:
            options.volume = value;
            break;
        case Flag::prosody:
            break;  // taken above
    }
    return {};
}

// Applies an option whose value is the next argument; gives the problem, or an empty string.
std::string applyWithNext(const OptionSpec& spec, const std::string& shown, const std::string_view* next,
                          bool& usedNext, ParsedOptions& parsed) {
    // Null when the option is the last argument, as in a trailing "-o".
    if (next == nullptr) return "option " + quoted(shown) + " needs " + std::string(valueName(spec));
    // Set even if apply then refuses the value; parseOptions returns on the problem before it
    // would skip that argument.
    usedNext = true;
    return apply(spec, shown, *next, parsed);
}

// The problem with one argument that starts with "-" (and is not "-" or "--"), or an empty string.
// `next` is the argument after it, taken as the option's value when it needs one; `usedNext` tells.
std::string readOption(std::string_view argument, const std::string_view* next, bool& usedNext,
                       ParsedOptions& parsed) {
    usedNext = false;
    // For "--pho=out.pho" the body is "pho=out.pho", the name "pho" and the value "out.pho";
    // "--quiet=1" is refused as taking no value.
    if (argument.starts_with("--")) {
        const std::string_view body = argument.substr(2);
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        const OptionSpec* spec = findLong(name);
        const std::string shown = "--" + std::string(name);
        if (spec == nullptr) return "unknown option " + quoted(shown);
        // With '=' the value may be empty ("--rate="), which apply refuses as missing.
        if (equals != std::string_view::npos) {
            if (spec->value == Value::none) return "option " + quoted(shown) + " takes no value";
            return apply(*spec, shown, body.substr(equals + 1), parsed);
        }
        // The next argument is taken verbatim even when it starts with '-': "--pho -q" writes to a
        // file named "-q".
        if (spec->value == Value::none) return apply(*spec, shown, {}, parsed);
        return applyWithNext(*spec, shown, next, usedNext, parsed);
    }
    // Short options, bundled: each letter an option, until one that takes the rest as its value.
    for (std::size_t i = 1; i < argument.size(); ++i) {
        // In "-qo out.pho" q is applied and o, the last letter, takes the next argument; in
        // "-qoout.pho" o takes "out.pho"; in "-oq" o takes "q" as its file name.
        const OptionSpec* spec = findShort(argument[i]);
        const std::string shown = std::string("-") + argument[i];
        if (spec == nullptr) return "unknown option " + quoted(shown);
        if (spec->value == Value::none) {
            if (std::string problem = apply(*spec, shown, {}, parsed); !problem.empty()) return problem;
            continue;
        }
        if (i + 1 < argument.size()) return apply(*spec, shown, argument.substr(i + 1), parsed);
        return applyWithNext(*spec, shown, next, usedNext, parsed);
    }
    // Reached only when every letter was an option without a value.
    return {};
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
    ParsedOptions parsed;
    // Returns a copy carrying the options read so far; main ignores them and exits with status 2.
    auto refuse = [&parsed](std::string problem) {
        parsed.outcome = OptionsOutcome::usageError;
        parsed.problem = std::move(problem);
        return parsed;
    };
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // "-" counts as an operand (standard input). After the first operand everything is an
        // operand, so "mowa file -q" has two operands and is refused.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            operands.push_back(argument);
            optionsEnded = true;  // options come before operands
            continue;
        }
        // This "--" is not kept, but once options have ended a later "--" is an operand: "mowa --
        // -q" converts the file "-q".
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        bool usedNext = false;
        const std::string_view* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        if (std::string problem = readOption(argument, next, usedNext, parsed); !problem.empty())
            return refuse(std::move(problem));
        // Skips the argument readOption used as a value.
        if (usedNext) ++i;
    }
    // Help and version skip the operand and combination checks, so "mowa --help a b" shows help;
    // an unknown option in the loop still ends as a usage error first.
    if (parsed.outcome == OptionsOutcome::help || parsed.outcome == OptionsOutcome::version) return parsed;

    if (operands.size() > 1)
        return refuse("only one FILE can be converted at a time (got " + quoted(operands[0]) + " and " +
                      quoted(operands[1]) + ")");
    if (!operands.empty()) parsed.options.file = std::string(operands.front());
    const Options& options = parsed.options;
    // Checked in this order and only the first failing rule is reported; --print-text with --stop
    // but no FILE names --stop.
    if (options.wavFile && !options.play)
        return refuse("options '--wav' and '--no-play' cannot be used together");
    if (options.stop && options.file) return refuse("option '--stop' converts nothing and takes no FILE");
    if (options.printText && (options.stop || options.wavFile))
        return refuse(std::string("option '--print-text' cannot be used with '") +
                      (options.stop ? "--stop" : "--wav") + "'");
    return parsed;
}

}  // namespace mowa
