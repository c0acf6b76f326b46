#pragma once
// A font is its point size and weight; text is measured by TextMeasure.

#include <memory>

namespace platform {

class UIFont {
public:
    UIFont(double pointSize, bool bold) : pointSize_(pointSize), bold_(bold) {}

    static std::shared_ptr<UIFont> systemFontOfSize(double size);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(double size);
    // The font labels and fields use when none is set (17 points).
    static std::shared_ptr<UIFont> defaultFont();

    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    // Height of one line of text: 1.2 times the point size.
    double lineHeight() const { return pointSize_ * 6 / 5; }

    bool operator==(const UIFont&) const = default;

private:
    double pointSize_;
    bool bold_;
};

}  // namespace platform
