/*
 * Keeps a text with a list of runs that covers it from end to end, without gaps or overlaps. The
 * constructor starts with one run, addAttributes cuts runs at the borders of a range, and lookup
 * and measuring walk the same list. Positions count characters, not bytes.
 */
#include "platform/ui/NSAttributedString.h"

#include <algorithm>

namespace platform {

// length_ is counted from text_ after the argument has moved into it, which relies on text_ being
// declared first. An empty text gets no run.
NSAttributedString::NSAttributedString(std::string text, const NSTextAttributes& attributes)
    : text_(std::move(text)), length_(TextMeasure::characterCount(text_)) {
    if (length_ > 0) runs_.push_back({{0, length_}, attributes});
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    std::size_t start = std::min(range.location, length_);
    // The length is cut before it is added, so the sum cannot overflow: with 10 characters,
    // location 8 and length 5 end at 8 + min(5, 2) = 10.
    std::size_t end = std::min(length_, start + std::min(range.length, length_ - start));
    if (start == end) return;
    std::vector<Run> result;
    for (auto& run : runs_) {
        std::size_t runStart = run.range.location, runEnd = run.range.location + run.range.length;
        // The run splits into the part before, the part inside and the part after the range.
        std::size_t cuts[4] = {runStart, std::clamp(start, runStart, runEnd), std::clamp(end, runStart, runEnd),
                               runEnd};
        // Run 0 to 10 with range 3 to 6 gives cuts 0, 3, 6, 10; run 0 to 2 gives 0, 2, 2, 2 and
        // stays whole.
        for (int part = 0; part < 3; ++part) {
            if (cuts[part] == cuts[part + 1]) continue;
            Run segment{{cuts[part], cuts[part + 1] - cuts[part]}, run.attributes};
            if (part == 1) {
                if (attributes.font) segment.attributes.font = attributes.font;
                if (attributes.foregroundColor) segment.attributes.foregroundColor = attributes.foregroundColor;
                // Tests for presence, so a given false replaces an earlier true.
                if (attributes.underline) segment.attributes.underline = attributes.underline;
                if (attributes.lineBreakMode) segment.attributes.lineBreakMode = attributes.lineBreakMode;
            }
            result.push_back(std::move(segment));
        }
    }
    runs_ = std::move(result);
}

NSTextAttributes NSAttributedString::attributesAtIndex(std::size_t index) const {
    for (auto& run : runs_) {
        if (index >= run.range.location && index < run.range.location + run.range.length) return run.attributes;
    }
    return {};
}

CGSize NSAttributedString::size(const UIFont& fallback) const {
    auto points = TextMeasure::codePoints(text_);
    double width = 0, height = 0;
    for (auto& run : runs_) {
        const UIFont& font = run.attributes.font ? *run.attributes.font : fallback;
        height = std::max(height, font.lineHeight());
        for (std::size_t i = run.range.location; i < run.range.location + run.range.length; ++i) {
            width += TextMeasure::characterWidth(points[i], font);
        }
    }
    return {width, height};
}

}  // namespace platform
