#pragma once
// The messaging screens' title bar: a left item of 100 x 40 holding a back
// button (0, 10, 20, 20) with the picture "NavBack" that pops the screen, a
// white 1 x 25 line at (30, 8) and a white title label at (40, 10, 130, 20);
// and their blue buttons ("#2ac4fb", corner radius 3, white title).

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace titlebar {

// Puts the bar on the screen's navigation item; returns the title label.
// The back button runs `back` when one is given instead of popping; the
// white line is left out without `divider`.
std::shared_ptr<platform::UILabel> install(platform::UIViewController& screen, const std::string& title,
                                           double fontSize = 15, std::function<void()> back = {},
                                           bool divider = true);

std::shared_ptr<platform::UIButton> blueButton(const std::string& title, platform::CGRect frame,
                                               std::function<void()> action);

// Pushes the screen over the tab bar: its hide-bottom-bar flag is set for
// the push and cleared right after it.
void pushHidingBottomBar(platform::UIViewController& from, const std::shared_ptr<platform::UIViewController>& screen);

}  // namespace titlebar
