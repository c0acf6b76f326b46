#pragma once
// The deterministic text measurement every control uses: a CJK character (and
// any full-width form) is as wide as the font size, every other character half
// of it; a line is UIFont::lineHeight() high. Layout formulas that depend on
// text size can so be tested exactly.

#include "platform/ui/Geometry.h"
#include "platform/ui/UIFont.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A range of characters (code points) in a text.
struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };
enum class NSLineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle
};

class TextMeasure {
public:
    // Unicode code points of UTF-8 text (invalid bytes count as one character each).
    static std::vector<char32_t> codePoints(std::string_view text);
    static std::string utf8(const std::vector<char32_t>& codePoints, std::size_t from, std::size_t to);
    static std::size_t characterCount(std::string_view text);
    static bool isWide(char32_t c);
    static double characterWidth(char32_t c, const UIFont& font);

    // Size of the text on unlimited lines: the widest line by the number of lines.
    static CGSize sizeWithAttributes(std::string_view text, const UIFont& font);
    // Size of the text wrapped to maxSize.width, at most maxLines lines (0: no
    // limit) and no higher than maxSize.height allows (always at least one line).
    static CGSize boundingRect(std::string_view text, CGSize maxSize, const UIFont& font, int maxLines = 0,
                               NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
    // The lines the text breaks into at the given width: at a space when the
    // line has one (except in character wrapping), else between characters.
    static std::vector<std::string> wrapLines(std::string_view text, double width, const UIFont& font,
                                              NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
};

}  // namespace platform
