#pragma once
// What the action-sheet pickers share: the dimmed screen that becomes the
// sheet's view, and the white panel at its bottom with a bar of "取消", the
// title and "完成" above the picker's place.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

struct ActionSheetParts {
    std::shared_ptr<platform::UIView> panel;
    std::shared_ptr<platform::UIButton> buttonCancel;
    std::shared_ptr<platform::UIButton> buttonDone;
    // The top of the picker's place in the panel.
    platform::CGFloat contentTop = 0;
};

// Sets the sheet's view; the buttons call `finish` with true for "完成"
// (the sheet is held weakly by them).
ActionSheetParts makeActionSheet(platform::UIViewController& sheet, const std::string& title,
                                 platform::CGFloat contentHeight, std::function<void(bool done)> finish);
