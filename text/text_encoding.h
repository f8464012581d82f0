#pragma once
// Text in the encodings users have today. mowa works in code page 1250 (files) and code page 852
// (the console); a text that is valid UTF-8 and holds at least one byte of 0x80 or above is taken to be
// UTF-8 and re-encoded. Code page 852 or 1250 text with Polish letters is practically never valid UTF-8,
// so those texts are taken exactly as they are.

#include <optional>
#include <string>
#include <string_view>

namespace mowa {

enum class CodePage { cp852, cp1250 };

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The text re-encoded into the code page when it is UTF-8 with at least one non-ASCII character;
// characters the code page has no byte for (a byte order mark among them) are dropped. None when the
// text is to be taken as it is.
std::optional<std::string> fromUtf8(std::string_view bytes, CodePage codePage);

// The same, done in place on bytes[0..size): gives the text's new size, or none when it is to be taken
// as it is. The code page text is never longer than the UTF-8 text it comes from.
std::optional<std::size_t> fromUtf8InPlace(char* bytes, std::size_t size, CodePage codePage);

// The text of a code page in UTF-8; a byte the code page leaves undefined becomes U+FFFD.
std::string toUtf8(std::string_view bytes, CodePage codePage);

// Text mode: every CR LF pair becomes one line end (0x0A); a lone CR stays.
void joinCrLf(std::string& bytes);
// The same, done in place on bytes[0..size); gives the text's new size.
std::size_t joinCrLf(char* bytes, std::size_t size);

}  // namespace mowa
