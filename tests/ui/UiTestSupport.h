#pragma once
// A clean stage for each view test: the virtual clock at zero, a fresh key
// window of the default screen size, nothing focused.

#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setVirtualClock(true);
        loop.reset();
        platform::UIApplication::sharedApplication().reset();
        platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 375, 667));
        window = std::make_shared<platform::UIWindow>();
    }
    void TearDown() override {
        platform::UIApplication::sharedApplication().reset();
        loop.reset();
    }
    // Shows the controller as the root of the key window.
    void show(const std::shared_ptr<platform::UIViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver.settle();
    }

    platform::MainLoop& loop = platform::MainLoop::shared();
    std::shared_ptr<platform::UIWindow> window;
    platform::ScreenDriver driver;
};

// A finger at the view's centre lands on the view (or on a view inside it):
// nothing covers that point and it lies on the screen.
inline bool reachesCentre(const platform::ScreenDriver& driver, const std::shared_ptr<platform::UIView>& view) {
    if (!view) return false;
    const platform::CGRect frame = view->frameInWindow();
    auto hit = driver.viewAt({frame.midX(), frame.midY()});
    return hit && (hit == view || hit->isDescendantOfView(*view));
}

// Records the calls a test cares about, in order.
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

}  // namespace uitest
