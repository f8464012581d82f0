#pragma once
// Text normalisation: numbers, dates, times, amounts, abbreviations, addresses and a few symbols in a
// code page 1250 text replaced by the Polish words a careful reader says for them ("w 2026 r." becomes
// "w dwa tysiące dwudziestym szóstym roku", "z 3 kolegami" "z trzema kolegami"), so the transcription
// can speak them. Every byte it does not read stays as it is.

#include <string_view>

#include "normalize/morphology.h"
#include "text/large_memory.h"

namespace mowa {

// The normalised text, made in one pass over `text`. Each token's words are joined by single spaces,
// and one space is put between a token's words and a letter that touches them ("MP3" is "MP trzy").
// The words around a number are looked up in `morphology` for its case and gender; without it (null)
// every number is read as it is written, in the nominative.
// A text of a few megabytes is cut after line ends into parts read side by side, one a processor.
ByteBuffer normalizeText(std::string_view text, const Morphology* morphology = nullptr);

// The same for a text it takes over: the text's memory is given back as it is read, so a long text and
// its reading are not both wholly in memory.
ByteBuffer normalizeText(ByteBuffer&& text, const Morphology* morphology);

// The same in at most `parts` parts (1: in one pass); the text read is the same however it is cut.
ByteBuffer normalizeTextInParts(std::string_view text, const Morphology* morphology, unsigned parts);

}  // namespace mowa
