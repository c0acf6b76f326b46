#pragma once
// Opening the customer-service desk's conversation: a "请稍等..." progress
// box over the screen while the desk consultation starts; then the desk's
// conversation is pushed (code 200), or the screen's toast tells the code and
// the error's description.

#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace desk {

using Push = std::function<void(const std::shared_ptr<platform::UIViewController>&)>;
using Toast = std::function<void(const std::string&)>;

// The screen is held weakly; push and toast run only while it lives.
void startConsultation(platform::UIViewController& screen, Push push, Toast toast);

}  // namespace desk
