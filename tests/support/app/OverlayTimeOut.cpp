/*
 * Searches a window's view tree for a toast's label, and steps the driver's clock until the
 * time-out toast appears to see whether the overlay went with it.
 */
#include "tests/support/app/OverlayTimeOut.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

namespace testsupport {

bool toastShown(const std::shared_ptr<platform::UIView>& window, const std::string& text) {
    // The lambda gets itself as an argument because it cannot name itself in its own body.
    auto walk = [&](auto& self, const std::shared_ptr<platform::UIView>& view) -> bool {
        auto label = std::dynamic_pointer_cast<platform::UILabel>(view);
        if (label && label->text() == text) return true;
        for (const auto& child : view->subviews())
            if (self(self, child)) return true;
        return false;
    };
    return window && walk(walk, window);
}

bool overlayStaysUntilItsTimeOut(platform::ScreenDriver& driver, const std::shared_ptr<LoadingView>& overlay) {
    if (!overlay->isShowing()) return false;
    // 24 steps of 0.5 seconds make 12, two more than the overlay's time-out.
    for (int step = 0; step < 24; ++step) {
        driver.wait(0.5);
        if (toastShown(platform::UIApplication::sharedApplication().keyWindow(), "请求超时"))
            return !overlay->isShowing();
    }
    return false;
}

}  // namespace testsupport
