#pragma once
// Small dictionaries in the real dictionary's automaton format, made in memory from a few entries: the
// tests and the fuzzer's seeds change, cut and break them byte by byte, where the real file is too big
// to try every byte of.

#include <string>
#include <string_view>
#include <vector>

namespace mowa::testing {

struct DictionaryEntry {
    std::string word;   // UTF-8
    std::string lemma;  // UTF-8
    std::string tag;
};

// The metadata file that goes with every dictionary made here.
inline constexpr std::string_view smallDictionaryInfo =
    "# made by the tests\nfsa.dict.separator=;\nfsa.dict.encoding=UTF-8\nfsa.dict.encoder=PREFIX\n";

// The automaton holding "word;LLlemma-end;tag" for every entry, as a tree of nodes (not minimised):
// labels of `indexedLabels` coded in the arcs' flags bytes, the others written out, the first child
// of each node reached through the "next node" bit and the others through three-byte offsets. With
// `numbered`, each node starts with the number of sequences below it.
std::string buildDictionary(const std::vector<DictionaryEntry>& entries,
                            std::string_view indexedLabels = ":aeiost", bool numbered = false);

// A few Polish words with the tags the real dictionary gives them, some joined with '+' or '|' as
// other dictionaries of the format join a word's tags.
const std::vector<DictionaryEntry>& smallDictionaryEntries();

}  // namespace mowa::testing
