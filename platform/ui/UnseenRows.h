#pragma once
// Where a list holds a text in a row it has not laid out (further down, or
// scrolled past): for a find on the screen that came up empty, so that the
// failure tells the user to scroll rather than that nothing shows it.

#include "platform/ui/UIWindow.h"

#include <string>

namespace platform {

// "\"陈九\" lies below the visible rows of UITableView (0,108 375x510);
// scroll to reach it" for the first list on the window's visible layers
// whose rows out of view show the text (UITableView::rowOutOfView); empty
// when none does.
std::string unseenRowShowing(const UIWindow& window, const std::string& text);

}  // namespace platform
