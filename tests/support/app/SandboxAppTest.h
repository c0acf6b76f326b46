#pragma once
// A stage for the application's screens over HTTPS: a sandbox server in the
// test process on a temporary database, the application's settings pointed at
// it, the demonstration staff member (user 10001, store 1001) signed in there
// and in the session, and a key window whose navigation controller (a tab's,
// under the application's opaque bar) holds a plain screen for the member
// home. Replies cross real sockets; the main loop runs on its virtual clock. A test program compiles this file and
// tests/tools/SandboxClient.cpp with its own sources.

#include "app/screens/BaseViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tools/sandbox/SandboxServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class SandboxAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes the screen on the member home, as the member home opens it.
    void open(const std::shared_ptr<platform::UIViewController>& screen);
    // The main tab bar with its five tabs, presented over the stage's screen
    // as a sign-in presents it.
    std::shared_ptr<platform::UITabBarController> presentMainTabBar();
    // Runs the main loop until the condition holds or five seconds of real
    // time have passed; the virtual clock does not move.
    bool waitFor(const std::function<bool()>& condition);
    // Runs the main loop until no HTTP operation is in flight.
    bool waitForReplies();
    std::shared_ptr<platform::UIViewController> topScreen() const;
    // A query of the sandbox's database.
    std::vector<sandbox::SqlRow> sandboxRows(const std::string& sql);

    foundation_test::DataDirectory dataDirectory;
    foundation_test::TemporaryDirectory sandboxDirectory;
    std::unique_ptr<sandbox::SandboxServer> server;
    platform::MainLoop& loop = platform::MainLoop::shared();
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<BaseViewController> memberHome;
    platform::ScreenDriver driver;

private:
    void signInOnSandbox();
};

}  // namespace testsupport
