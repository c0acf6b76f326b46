#pragma once
// The dots under a paging scroll view, and the spinning activity indicator.

#include "platform/ui/UIControl.h"

namespace platform {

class UIPageControl : public UIControl {
public:
    int numberOfPages = 0;
    int currentPage = 0;
    bool hidesForSinglePage = false;
    std::shared_ptr<UIColor> pageIndicatorTintColor;
    std::shared_ptr<UIColor> currentPageIndicatorTintColor;

    std::string screenKind() const override { return "pages"; }
    std::string screenText() const override;
    std::string typeName() const override { return "UIPageControl"; }
};

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White)
        : style_(style) {}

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
