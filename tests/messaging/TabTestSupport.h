#pragma once
// A stage for the members-and-messages tab: one sandbox for the test program
// on a temporary database, the application's state reset with the main loop
// on its virtual clock and the REST host pointed at the sandbox, the
// demonstration staff member signed in there and in the session (with the
// IM account of the sandbox), and a key window. The tab's routing
// notifications are recorded.

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MessagingTabTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen becomes the root of a navigation controller in the window.
    std::shared_ptr<platform::UINavigationController> show(const std::shared_ptr<platform::UIViewController>& screen);
    // Runs the main loop until no request is in flight; the clock does not move.
    void settleRequests();
    // The file of the test program's sandbox database.
    static std::filesystem::path sandboxDatabase();
    // Records the demonstration staff member as signed in at the sandbox, or not.
    void setSignedIn(bool signedIn);
    // The screen on top of the window's navigation stack.
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }

    foundation_test::DataDirectory dataDirectory;
    platform::ScreenDriver driver;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::vector<platform::NSNotification> posted;  // "chart", "select", "huanjiao", "groupChart"
    std::string staffUserId;
};
