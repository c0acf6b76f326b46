#pragma once
// A stage for the application's screens: a fresh data directory whose
// settings point the REST client at one HTTPS fixture server (for the whole
// test process), the application's state reset with the main loop on its
// virtual clock, the recording stand-ins of the IM facade and the outside
// services at hand, the feature screens registered, and a launch of the
// application delegate in a new key window. Replies cross real sockets, so
// waitForServer runs the loop as they arrive.

#include "app/screens/AppDelegate.h"
#include "app/services/RecordingCommunityService.h"
#include "app/services/RecordingCustomerServiceChat.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

testsupport::HTTPSFixtureServer& server();
// The server's path for an application path ("/users/loginInfo").
std::string apiPath(const std::string& path);
testsupport::CannedReply json(const std::string& body);
// A successful login or quick-use reply of a staff member of branch store 1001.
std::string sessionReply(int auditStatus, const std::string& password = "SERVERPW");
// A failed reply with the code.
std::string failureReply(int error);

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings of the test besides the host, as JSON members ("\"KEY\": value").
    virtual std::string moreSettings() const { return ""; }
    // A new key window, and the application delegate's launch in it.
    void launch();
    // Runs the main loop until the condition holds or five seconds of real
    // time have passed; the virtual clock does not move.
    bool waitForServer(const std::function<bool()>& condition);
    // Lets time pass on the virtual clock until the loading overlay is gone,
    // as a user waits for it before the next touch (its shield takes every
    // touch): its replies end it, or its own time-out at the latest.
    bool waitForOverlayToEnd();
    // Moves the clock past the login's half second, then waits for the
    // server to have answered that many requests of this test and for the
    // replies to be handled (no request in flight but those the server holds).
    void letRequestsFinish(std::size_t answers);
    // The controller on top of the key window (the presented one, if any).
    std::shared_ptr<platform::UIViewController> topScreen() const;
    // Texts of the alert on top: title, message, then its buttons.
    std::vector<std::string> alertTexts() const;
    // Whether a toast with the text is on the key window (toasts fade at
    // once on this platform, so they are looked up, not read off the screen).
    bool toastShown(const std::string& text) const;
    // The titles of the tab bar's buttons, and which one is selected.
    std::vector<std::string> tabTitles() const;

    foundation_test::DataDirectory dataDirectory;
    platform::MainLoop& loop = platform::MainLoop::shared();
    platform::ScreenDriver driver;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<RecordingRVDevice> device;
    std::shared_ptr<RecordingCommunityService> community;
    std::shared_ptr<RecordingCustomerServiceChat> customerService;
    std::vector<std::string> logLines;
    std::size_t answeredBefore = 0;
};

}  // namespace apptest
