#pragma once
// A phoneme output for tests of the conversion run: its draft keeps the phoneme text in memory, each
// finished file and player start is noted in order, and the file can be told to fail.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/conversion_run.h"

namespace mowa {

class MemoryPhoOutput final : public PhoOutput {
public:
    std::unique_ptr<PhoDraft> startDraft() override { return std::make_unique<Draft>(*this); }
    std::optional<std::string> startPlayer() override {
        events.push_back("play");
        return std::nullopt;
    }
    long players() const { return std::count(events.begin(), events.end(), "play"); }

    std::string file;  // the last phoneme file finished
    std::vector<std::string> events;
    std::optional<std::string> failWith;

private:
    class Draft final : public PhoDraft {
    public:
        explicit Draft(MemoryPhoOutput& output) : output_(output) {}
        std::span<char> room(std::size_t bytes) override { return lines_.room(bytes); }
        void took(std::size_t bytes) override { lines_.took(bytes); }
        void print(Console& console) override { console.write(text()); }
        std::optional<std::string> finish() override {
            output_.events.push_back("write");
            if (output_.failWith) return output_.failWith;
            output_.file = text();
            return std::nullopt;
        }

    private:
        // The file and the listing end without the last line end.
        std::string_view text() const {
            const std::string_view lines = lines_.content();
            return lines.substr(0, lines.empty() ? 0 : lines.size() - 1);
        }

        MemoryPhoOutput& output_;
        PhoTextBuffer lines_;
    };
};

}  // namespace mowa
