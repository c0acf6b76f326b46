#pragma once
// What a failed connection leaves on a screen: its loading overlay, until the
// overlay's own ten-second time-out ends it with the toast "请求超时"; and the
// toasts a test looks for.

#include "app/ui/LoadingView.h"
#include "platform/ui/ScreenDriver.h"

#include <memory>
#include <string>

namespace testsupport {

// Whether a toast with exactly this text lies on the window. Toasts fade at
// once here, so they are looked up, not read off the screen.
bool toastShown(const std::shared_ptr<platform::UIView>& window, const std::string& text);

// Whether the overlay shows now and its time-out then ends it with the toast
// (the virtual clock moved in half seconds, at most twelve seconds). False at
// once for an overlay that does not show.
bool overlayStaysUntilItsTimeOut(platform::ScreenDriver& driver,
                                 const std::shared_ptr<LoadingView>& overlay = LoadingView::shareInstance());

}  // namespace testsupport
