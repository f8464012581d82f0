#include "speechd/config.h"

#include <string_view>

namespace mowa::speechd {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

ConfigRead readConfig(const std::string& text, const std::string& name) {
    ConfigRead read;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::string where = name + ", line " + std::to_string(number) + ": ";

        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        std::size_t split = 0;
        while (split < line.size() && !isBlank(line[split])) ++split;
        const std::string_view setting = line.substr(0, split);
        std::string_view value = trimmed(line.substr(split));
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

        if (setting == "MowaNormalize") {
            if (value != "0" && value != "1") {
                read.problem = where + "MowaNormalize takes 0 or 1, not '" + std::string(value) + "'";
                return read;
            }
            read.config.normalize = value == "1";
        } else if (setting == "MowaSoundIconFolder") {
            read.config.soundIconFolder = value;
            if (!value.empty() && !value.ends_with('/')) read.config.soundIconFolder += '/';
        } else {
            read.warnings.push_back(where + "unknown setting '" + std::string(setting) + "' left alone");
        }
    }
    return read;
}

}  // namespace mowa::speechd
