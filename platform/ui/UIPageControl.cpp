#include "platform/ui/UIPageControl.h"

namespace platform {

std::string UIPageControl::screenText() const {
    if (numberOfPages <= 0 || (hidesForSinglePage && numberOfPages == 1)) return "";
    std::string dots;
    for (int i = 0; i < numberOfPages; ++i) dots += i == currentPage ? "●" : "○";
    return dots;
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped) setHidden(true);
}

}  // namespace platform
