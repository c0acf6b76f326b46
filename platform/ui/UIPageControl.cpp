/*
 * Measures and prints a row of page dots, and starts and stops the activity spinner together with
 * its visibility.
 */
#include "platform/ui/UIPageControl.h"

#include "platform/ui/UIImage.h"

#include <algorithm>

namespace platform {

CGSize UIPageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) return {0, 0};
    // One picture is enough to drop the default size for both, so a picture smaller than 7 points
    // keeps its own size.
    CGSize dot{dotImage || currentDotImage ? 0 : kDefaultDotSize, dotImage || currentDotImage ? 0 : kDefaultDotSize};
    for (const auto& image : {dotImage, currentDotImage}) {
        if (!image) continue;
        dot.width = std::max(dot.width, image->size().width);
        dot.height = std::max(dot.height, image->size().height);
    }
    // Margins lie only between dots: three default dots take 3 * 7 + 2 * 9 = 39 points.
    return {pages * dot.width + (pages - 1) * dotMargin, dot.height};
}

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
