/*
 * Parses the module's configuration text one line at a time into a ModuleConfig, starting from its
 * defaults. Each line is trimmed, and empty or '#' lines are skipped. The name runs up to the
 * first blank, and the value is unquoted or cut at a '#'. The name is looked up in a table whose
 * reader functions check the value and store it. An unknown name only adds a warning and reading
 * goes on. A malformed quoted value or a rejected value stops reading at once and sets `problem`,
 * keeping the settings read before it.
 */
#include "speechd/config.h"

#include <string_view>

namespace mowa::speechd {

namespace {

// '\r' counts as blank, so a file with CR LF line ends is read like one with LF alone.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Each reader takes a setting's value into the configuration; it gives what the setting takes when the
// value is not one of them, or nothing.
std::string readNormalize(std::string_view value, ModuleConfig& config) {
    // The value is already trimmed, so only exactly "0" or "1" pass; "yes" or "true" leave the
    // setting unchanged and give the description.
    if (value != "0" && value != "1") return "0 or 1";
    config.normalize = value == "1";
    return {};
}

std::string readProsody(std::string_view value, ModuleConfig& config) {
    if (value == "natural")
        config.prosody = Prosody::natural;
    else if (value == "plain")
        config.prosody = Prosody::plain;
    else
        return "natural or plain";
    return {};
}

std::string readSoundIconFolder(std::string_view value, ModuleConfig& config) {
    config.soundIconFolder = value;
    // A slash is added so a name can be appended directly: "/a/b" becomes "/a/b/". An empty value
    // stays empty, and the module then offers no icons.
    if (!value.empty() && !value.ends_with('/')) config.soundIconFolder += '/';
    return {};
}

std::string readDictionary(std::string_view value, ModuleConfig& config) {
    config.dictionary = value;
    return {};
}

struct Setting {
    std::string_view name;
    std::string (*read)(std::string_view value, ModuleConfig& config);
};

// The settings of mowa.conf, one a row.
constexpr Setting settings[] = {
    {"MowaNormalize", readNormalize},
    {"MowaProsody", readProsody},
    {"MowaSoundIconFolder", readSoundIconFolder},
    {"MowaDictionary", readDictionary},
};

// Exact, case-sensitive match on the name; returns null for any name not in the table.
const Setting* settingNamed(std::string_view name) {
    for (const Setting& setting : settings)
        if (setting.name == name) return &setting;
    return nullptr;
}

}  // namespace

ConfigRead readConfig(const std::string& text, const std::string& name) {
    ConfigRead read;
    std::string_view rest = text;
    // Blank and comment lines are counted too, so the numbers in messages match the file's own
    // lines.
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without '\n' takes the rest and ends the loop; a final '\n' leaves `rest`
        // empty, so no extra empty line is read. "a\nb" gives the lines "a" and "b".
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::string where = name + ", line " + std::to_string(number) + ": ";

        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        // "MowaProsody  plain # x" splits into the name "MowaProsody" and the value "plain # x",
        // which becomes "plain" below.
        std::size_t split = 0;
        while (split < line.size() && !isBlank(line[split])) ++split;
        const std::string_view settingName = line.substr(0, split);
        std::string_view value = trimmed(line.substr(split));
        // Only blanks may follow the closing quote, so a '#' comment after a quoted value is
        // refused. A '#' inside the quotes stays part of the value.
        if (value.starts_with('"')) {
            const std::size_t close = value.find('"', 1);
            if (close == std::string_view::npos || !trimmed(value.substr(close + 1)).empty()) {
                read.problem = where + "a value in double quotes must end with them";
                return read;
            }
            value = value.substr(1, close - 1);
        } else if (const std::size_t comment = value.find('#'); comment != std::string_view::npos) {
            value = trimmed(value.substr(0, comment));
        }

        const Setting* setting = settingNamed(settingName);
        if (setting == nullptr) {
            read.warnings.push_back(where + "unknown setting '" + std::string(settingName) + "' left alone");
            continue;
        }
        // A setting named twice takes its later value, since each reader overwrites its field.
        if (const std::string takes = setting->read(value, read.config); !takes.empty()) {
            read.problem =
                where + std::string(setting->name) + " takes " + takes + ", not '" + std::string(value) + "'";
            return read;
        }
    }
    return read;
}

}  // namespace mowa::speechd
