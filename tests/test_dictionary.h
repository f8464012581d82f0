// The Polish dictionary the build took out of Debian's package, opened once for a test program: the
// readings under test depend on it, so a test program without it stops at its first use.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "normalize/morphology.h"

namespace mowa {

inline const Morphology& testDictionary() {
    static const Morphology morphology = [] {
        std::string error;
        std::optional<Morphology> opened = Morphology::open(MOWA_DICTIONARY_FILE, error);
        if (!opened) {
            ADD_FAILURE() << error;
            std::abort();
        }
        return std::move(*opened);
    }();
    return morphology;
}

}  // namespace mowa
