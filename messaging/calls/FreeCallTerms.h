#pragma once
// What the free-call and meeting-room screens share: the "#f5f5f5"
// background, the phone picture, the three lines on the terms of the free
// call (with the call-centre number) and the big blue button at the bottom,
// white on "#2ac4fb".

#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>

namespace freecall {

// Adds them to the view (sized as the main screen); returns the button.
std::shared_ptr<platform::UIButton> addTermsAndButton(platform::UIView& view, const std::string& buttonTitle,
                                                      std::function<void()> action);

// The phone picture at (W/2 - 97, 40, 194, 194).
void addPhonePicture(platform::UIView& view);

}  // namespace freecall
