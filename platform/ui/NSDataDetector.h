#pragma once
// Finds the links of a text: http and https addresses only (no other
// scheme, no bare host names), in text order. A link runs from its scheme to
// the first blank, control, quote, angle bracket or non-ASCII character, less
// the closing punctuation of a sentence.

#include "platform/ui/TextMeasure.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct NSTextCheckingResult {
    NSRange range;  // in characters (code points) of the text
    std::string URL;
};

// A detector of links, the one kind of match the application asks for.
class NSDataDetector {
public:
    std::vector<NSTextCheckingResult> matchesInString(std::string_view text) const;
};

}  // namespace platform
