#pragma once
// Running the built programs as a user would, for the end-to-end tests.

#include <map>
#include <string>
#include <vector>

namespace mowa::testing {

// What mowa shows: the menu line (after the line end it starts with), the two prompts, the message for a
// text without a sentence mark, and the phoneme text of "Ala ma kota.".
inline const std::string menu = "\nChoice A - for convertion ; B - exit\n";
inline const std::string prompts =
    "Wprowadz sciezke\nPo wprowadzeniu znakow wcisnij ENTER potem Ctrl+z potem ENTER\n";
inline const std::string noMark = "\nNie rozpoznano Prozodii!!!\n";
inline const std::string alaMaKota =
    "a 70 0 218 \nl 50 0 216 \na 70 0 214 \n_ 50\nm 110 0 210 \na 70 0 208 \n_ 50\n"
    "k 50 0 204 \no 70 0 202 \nt 50 0 200 \na 70 0 204 \n_ 50\n_ 50";

struct Finished {
    int status = -1;  // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

struct Launch {
    std::vector<std::string> argv;
    std::string input;                       // written to standard input, which is then closed
    std::string cwd;                         // working directory
    std::map<std::string, std::string> env;  // added to (or replacing in) the test's own environment
    int timeoutSeconds = 60;
};

// Runs the program to its end. Returns as soon as the program itself ends, even when a process it
// started keeps its output open.
Finished run(const Launch& launch);

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Fills `folder` with links to the system's programs (those of /usr/bin and /bin), all but mowa and
// phoplayer: a PATH of such folders runs only the mowa and the player a test put there itself, whether
// or not the package is installed. Gives the folder.
std::string systemProgramsWithoutMowa(const std::string& folder);

// A copy of the built mowa alone in a folder of its own (so the player built beside the real one is not
// found), with a working folder, an empty folder for stand-in programs and a folder of the system's
// programs without mowa's, all under one fresh folder.
class IsolatedMowa {
public:
    explicit IsolatedMowa(const std::string& built);
    std::string mowa() const { return root / "bin/mowa"; }
    std::string work(const std::string& name = "") const { return root / ("work/" + name); }
    // The stand-ins first, then the system's programs: no player but a stand-in put there.
    std::string path() const { return root / "standins:" + root / "system"; }

    TempDir root;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes, bool executable = false);
bool exists(const std::string& path);
// Waits up to `seconds` for the file to exist.
bool waitForFile(const std::string& path, int seconds = 20);
// Waits up to `seconds` for the file to hold at least `lines` whole lines (a writer may still be at it).
bool waitForLines(const std::string& path, int lines, int seconds = 20);

}  // namespace mowa::testing
