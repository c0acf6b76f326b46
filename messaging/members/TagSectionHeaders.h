#pragma once
// The section headers of the tag lists (members by tag and the member
// picker): the heading of a large tag type, and a tag group's header with its
// title, arrow (tag 20000 + section; down when open), hairline and the
// transparent opening area (tag 10000 + section, acting on touch-down).

#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>

namespace tagsections {

// "#f5f5f5", the title at (labelX, 7.5) in dark grey, system font 11, shrinking to fit.
std::shared_ptr<platform::UIView> headingView(const std::string& title, platform::CGFloat labelX);

// White, 50 high; the opening area is openWidth wide and 49 high.
std::shared_ptr<platform::UIView> groupView(const std::string& title, int section, bool open,
                                            platform::CGFloat openWidth, std::function<void()> openAction);

}  // namespace tagsections
