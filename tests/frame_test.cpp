#include "transcription/frame.h"

#include <gtest/gtest.h>

#include "transcription/windows.h"

namespace mowa {
namespace {

// Transcribes one sentence into a fresh transcript and gives the phoneme text.
std::string transcribe(std::string sentence, std::string* console = nullptr) {
    Transcript transcript;
    StringConsole out;
    transcribeSentence(sentence, transcript, out);
    if (console) *console = out.text;
    return transcript.phoText.empty() ? "" : *transcript.phoText.toString() + "\n";
}

TEST(Frame, WorkedExampleGivesThirteenLines) {
    EXPECT_EQ(transcribe("Ala ma kota."),
              "a 70 0 218 \n"
              "l 50 0 216 \n"
              "a 70 0 214 \n"
              "_ 50\n"
              "m 110 0 210 \n"
              "a 70 0 208 \n"
              "_ 50\n"
              "k 50 0 204 \n"
              "o 70 0 202 \n"
              "t 50 0 200 \n"
              "a 70 0 204 \n"
              "_ 50\n"
              "_ 50\n");
}

}  // namespace
}  // namespace mowa
