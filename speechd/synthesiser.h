#pragma once
// The module's one mbrola: started on the voice with both ends on pipes (phoneme text in, raw 16-bit
// samples out), in a process group of its own and killed with the module should the module die first,
// so nothing the module starts outlives it.

#include <sys/types.h>

#include <string>

#include "player/fd.h"

namespace mowa::speechd {

class Synthesiser {
public:
    // `program` is mbrola's path, `voice` the voice database's.
    Synthesiser(std::string program, std::string voice)
        : program_(std::move(program)), voice_(std::move(voice)) {}
    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;
    ~Synthesiser() { kill(); }

    // Starts mbrola; gives why not, or an empty string. Both pipes are non-blocking and closed on exec.
    std::string start();
    bool running() const { return pid_ > 0; }
    // Whether it still runs; one that has ended is collected, its pipes closed.
    bool alive();
    int input() const { return input_.get(); }    // mbrola's standard input, for the phoneme text
    int output() const { return output_.get(); }  // its standard output, the samples
    // Ends the phoneme text: mbrola speaks what it has and ends.
    void closeInput() { input_.reset(); }
    // Ends mbrola and everything in its group now and waits for it; nothing when it is not running.
    void kill();

private:
    std::string program_;
    std::string voice_;
    pid_t pid_ = -1;
    player::Fd input_;
    player::Fd output_;
};

// The full path of `program` as found on PATH (or as given, when it holds a '/'); empty when none is an
// executable file.
std::string findProgram(const std::string& program);

}  // namespace mowa::speechd
