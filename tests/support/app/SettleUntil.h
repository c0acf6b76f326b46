#pragma once
// Lets the screen driver settle, on the real clock, until the condition holds
// or the time-out ends: for screen tests whose replies cross real HTTPS.
// Returns whether the condition held.

#include <functional>

#include "platform/ui/ScreenDriver.h"

namespace testsupport {

bool settleUntil(platform::ScreenDriver& driver, const std::function<bool()>& condition, double timeoutSeconds = 5);

}  // namespace testsupport
