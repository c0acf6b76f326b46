/*
 * Decides whether one version text is newer than another. Both texts are split into parts of
 * number and letters, malformed text stops the comparison, and the first difference decides. The
 * parts are views into the callers' texts, so they must not outlive them.
 */
#include "messaging/ClientVersion.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Part {
    std::string_view number;  // without leading zeros: "" is 0
    std::string_view letters;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<std::vector<Part>> partsOf(std::string_view text) {
    std::vector<Part> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        const std::size_t digits = std::find_if_not(piece.begin(), piece.end(), isDigit) - piece.begin();
        const std::string_view letters = piece.substr(digits);
        // An empty piece has no digits, so a trailing dot, as in "3.", rejects the whole text.
        if (digits == 0 || !std::all_of(letters.begin(), letters.end(), isLetter)) return std::nullopt;
        std::string_view number = piece.substr(0, digits);
        // For "007" one digit remains; for "000" the search gives npos, and min cuts the prefix to
        // the full length, leaving "".
        number.remove_prefix(std::min(number.find_first_not_of('0'), number.size()));
        parts.push_back({number, letters});
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

// Numbers of any length, compared without converting them.
int compareNumbers(std::string_view a, std::string_view b) {
    // Without leading zeros the longer number is the greater, so "10" beats "9"; at equal length,
    // text order is numeric order.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

bool isNewerClientVersion(std::string_view announced, std::string_view current) {
    const auto newer = partsOf(announced);
    const auto ours = partsOf(current);
    if (!newer || !ours) return false;
    for (std::size_t i = 0; i < std::max(newer->size(), ours->size()); ++i) {
        // A missing part equals "0", so "3.1" and "3.1.0" tie and neither is newer.
        const Part a = i < newer->size() ? (*newer)[i] : Part{};
        const Part b = i < ours->size() ? (*ours)[i] : Part{};
        if (const int order = compareNumbers(a.number, b.number); order != 0) return order > 0;
        if (const int order = a.letters.compare(b.letters); order != 0) return order > 0;
    }
    return false;
}
