#include "platform/ui/NSDataDetector.h"

#include <cctype>

namespace platform {

namespace {

// The length of the scheme that starts at the byte, in any case, or 0.
std::size_t schemeAt(std::string_view text, std::size_t at) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() - at < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[at + i])) == scheme[i];
        if (same) return scheme.size();
    }
    return 0;
}

}  // namespace

std::vector<NSTextCheckingResult> NSDataDetector::matchesInString(std::string_view text) const {
    std::vector<NSTextCheckingResult> matches;
    std::size_t counted = 0;     // bytes whose characters are counted
    std::size_t characters = 0;  // characters before byte `counted`
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t scheme = schemeAt(text, at);
        const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        if (scheme == 0 || !wordStart) {
            ++at;
            continue;
        }
        std::size_t end = at + scheme;
        while (end < text.size()) {
            const auto c = static_cast<unsigned char>(text[end]);
            if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>') break;
            ++end;
        }
        while (end > at + scheme && std::string_view(".,;:!?)]'").find(text[end - 1]) != std::string_view::npos) --end;
        if (end > at + scheme) {
            // A link is ASCII and starts on a character boundary: its bytes are its characters.
            characters += TextMeasure::characterCount(text.substr(counted, at - counted));
            counted = at;
            matches.push_back({NSRange{characters, end - at}, std::string(text.substr(at, end - at))});
        }
        at = end;
    }
    return matches;
}

}  // namespace platform
