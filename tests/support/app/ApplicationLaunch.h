#pragma once
// The application delegate's launch in a new key window, as the entry
// (launch/main.cpp) launches it, without its terminal or desktop window.

#include "app/screens/AppDelegate.h"
#include "platform/ui/UIWindow.h"

#include <memory>

namespace testsupport {

struct LaunchedApplication {
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<AppDelegate> delegate;
};

LaunchedApplication launchApplication();

}  // namespace testsupport
