#pragma once
// Opening the customer-service desk's conversation: a "请稍等..." overlay
// over the screen while the desk consultation starts; then the desk's
// conversation is pushed (code 200), or a toast tells the code and the
// error's description.

#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

namespace desk {

using Push = std::function<void(const std::shared_ptr<platform::UIViewController>&)>;

// The screen is held weakly; push runs only while it lives.
void startConsultation(platform::UIViewController& screen, Push push);

}  // namespace desk
