#pragma once
// The meeting screens' report of a failed request: a text-only box over
// the screen's view for 2 seconds reading "errorCode:<code>", followed by a
// carriage return and "errorDescription:<text>" when the error has a text.

#include "clientlib/RVError.h"

#include <memory>
#include <string>

namespace platform {
class UIView;
}

namespace meetings {

std::string errorText(const RVError& error);
void showErrorToast(const std::shared_ptr<platform::UIView>& view, const RVError& error);

}  // namespace meetings
