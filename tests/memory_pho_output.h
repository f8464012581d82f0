#pragma once
// A phoneme output for tests of the conversion run: keeps the phoneme file in memory, notes each write
// and player start in order, and can be told to fail the write.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run/conversion_run.h"

namespace mowa {

class MemoryPhoOutput final : public PhoOutput {
public:
    std::optional<std::string> writePhoFile(const CharList& text, std::int64_t length) override {
        events.push_back("write");
        if (failWith) return failWith;
        file.clear();
        text.writeString(length, [this](std::string_view piece) { file += piece; });
        return std::nullopt;
    }
    std::optional<std::string> startPlayer() override {
        events.push_back("play");
        return std::nullopt;
    }
    long players() const { return std::count(events.begin(), events.end(), "play"); }

    std::string file;
    std::vector<std::string> events;
    std::optional<std::string> failWith;
};

}  // namespace mowa
