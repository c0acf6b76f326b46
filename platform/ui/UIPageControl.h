#pragma once
// The dots under a paging scroll view, and the spinning activity indicator.

#include "platform/ui/UIControl.h"

namespace platform {

class UIImage;

class UIPageControl : public UIControl {
public:
    int numberOfPages = 0;
    int currentPage = 0;
    bool hidesForSinglePage = false;
    std::shared_ptr<UIColor> pageIndicatorTintColor;
    std::shared_ptr<UIColor> currentPageIndicatorTintColor;
    // Dots drawn as pictures (the current page's its own) instead of tinted
    // circles, with the margin between two dots in points.
    std::shared_ptr<UIImage> dotImage;
    std::shared_ptr<UIImage> currentDotImage;
    double dotMargin = kDefaultDotMargin;

    static constexpr double kDefaultDotMargin = 9;
    static constexpr double kDefaultDotSize = 7;

    // The dots of that many pages side by side: the dot pictures' width (the
    // larger of the two) and the margins between them, their height.
    CGSize sizeForNumberOfPages(int pages) const;

    std::string screenKind() const override { return "pages"; }
    std::string screenText() const override;
    std::string typeName() const override { return "UIPageControl"; }
};

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class UIActivityIndicatorView : public UIView {
public:
    // Made at the size of its style (37 points square for the large one,
    // 20 for the others), as on the phone; a frame set later wins.
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White)
        : style_(style) {
        const CGFloat side = style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
        setFrame(CGRectMake(0, 0, side, side));
    }

    UIActivityIndicatorViewStyle style() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped = true;
    std::shared_ptr<UIColor> color;

    std::string screenKind() const override { return animating_ ? "spinner" : ""; }
    std::string screenText() const override { return animating_ ? "..." : ""; }
    std::string typeName() const override { return "UIActivityIndicatorView"; }

private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
};

}  // namespace platform
