#pragma once
// The module's configuration file, mowa.conf, which speech-dispatcher names on the module's command
// line. One setting a line: a name, white space, a value (in double quotes when it holds spaces); '#'
// starts a comment.
//
//     MowaNormalize 1               read numbers, dates and abbreviations as words (0: as mowa does)
//     MowaProsody natural           stress, phrases and intonation of read speech (plain: as mowa does)
//     MowaSoundIconFolder "/usr/share/sounds/sound-icons/"
//     MowaDictionary "/usr/share/mowa/polish.dict"   the Polish dictionary -n reads numbers' forms with
//
// The settings are the rows of one table in config.cpp: a new setting is a field here and a row there.

#include <string>
#include <vector>

#include "prosody/natural_prosody.h"

namespace mowa::speechd {

struct ModuleConfig {
    bool normalize = true;
    Prosody prosody = Prosody::natural;
    std::string soundIconFolder = "/usr/share/sounds/sound-icons/";
    std::string dictionary;  // empty: found where mowa finds it ($MOWA_DICTIONARY, beside the program)
};

struct ConfigRead {
    ModuleConfig config;
    std::string problem;                // why the file cannot be used (it cannot be read, a bad value)
    std::vector<std::string> warnings;  // settings that were left alone (an unknown name)
};

// Reads the configuration text; `name` is the file's name, for the messages.
ConfigRead readConfig(const std::string& text, const std::string& name);

}  // namespace mowa::speechd
