#include "normalize/normalize.h"

#include "normalize/char_classes.h"
#include "normalize/lexicon.h"
#include "normalize/output_buffer.h"
#include "normalize/tagger.h"
#include "normalize/verbalizers.h"

namespace mowa {

ByteBuffer normalizeText(std::string_view text, const Morphology* morphology) {
    using namespace normalize;
    // Words are a little longer than the digits and signs they stand for: an eighth more room is
    // enough for most texts, and the buffer doubles for the rest.
    OutputBuffer out(text.size() + text.size() / 8);
    Lexicon lexicon(morphology);
    Tagger tagger(text, lexicon);
    std::size_t copied = 0;
    while (const std::optional<Token> token = tagger.next()) {
        out.append(text.substr(copied, token->begin - copied));
        if (!out.empty() && isLetter(out.back())) out.push(' ');
        Words words(out);
        verbalize(*token, words);
        copied = token->end;
        if (copied < text.size() && isLetter(static_cast<unsigned char>(text[copied]))) out.push(' ');
    }
    out.append(text.substr(copied));
    return std::move(out).take();
}

}  // namespace mowa
