#pragma once
// What a failed connection leaves on a screen: its loading overlay, until the
// overlay's own ten-second time-out ends it with the toast "请求超时".

#include "app/ui/LoadingView.h"
#include "platform/ui/ScreenDriver.h"

#include <memory>

namespace testsupport {

// Whether the overlay shows now and its time-out then ends it with the toast
// (the virtual clock moved in half seconds, at most twelve seconds). False at
// once for an overlay that does not show.
bool overlayStaysUntilItsTimeOut(platform::ScreenDriver& driver,
                                 const std::shared_ptr<LoadingView>& overlay = LoadingView::shareInstance());

}  // namespace testsupport
