#pragma once
// The text of an SSML message as it is to be spoken: the markup taken out, the character references
// read, and the places of its <mark name="..."/> elements kept, so that the module can say when the speech
// reaches them.
//
// Elements other than <mark> are taken out whole; those that part sentences or paragraphs (<p>, <s>,
// <break>) leave one space, so that the words on either side stay apart. Comments, processing instructions,
// declarations and CDATA sections say nothing. A '<' that no '>' closes ends the text. A character
// reference the module does not know stays as it stands. The result is UTF-8 when the message was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mowa::speechd {

struct Mark {
    std::size_t offset = 0;  // where it lies in the text
    std::string name;        // its name, line ends and other control characters replaced by spaces
};

struct SpokenText {
    std::string text;
    std::vector<Mark> marks;  // in the order of the message, offsets never falling
};

SpokenText readSsml(std::string_view ssml);

}  // namespace mowa::speechd
