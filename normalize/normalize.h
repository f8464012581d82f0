#pragma once
// Text normalisation: numbers, dates, times, amounts, abbreviations and a few symbols in a code page
// 1250 text replaced by the Polish words a reader says for them ("w 2026 r." becomes "w dwa tysiące
// dwudziestym szóstym roku"), so the transcription can speak them. Every byte it does not read stays as
// it is.

#include <string_view>

#include "text/large_memory.h"

namespace mowa {

// The normalised text, made in one pass over `text`. Each token's words are joined by single spaces,
// and one space is put between a token's words and a letter that touches them ("MP3" is "MP trzy").
ByteBuffer normalizeText(std::string_view text);

}  // namespace mowa
