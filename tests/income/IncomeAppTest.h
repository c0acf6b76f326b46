#pragma once
// A stage for the income screens: a sandbox server in the test process on a
// temporary database, the application's settings pointed at it, the
// demonstration staff member (10001, store 1001) signed in there and in the
// session, member 20001 (陈一) as the current member, and a key window whose
// navigation controller holds a plain screen to push on. Replies cross real
// sockets; the main loop runs on its virtual clock.

#include "app/screens/BaseViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tools/sandbox/SandboxServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace incometest {

class IncomeAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void open(const std::shared_ptr<platform::UIViewController>& screen);
    // Runs the main loop until the condition holds (five seconds of real time at most).
    bool waitFor(const std::function<bool()>& condition);
    // Runs the main loop until no HTTP operation is in flight.
    bool waitForReplies();
    std::shared_ptr<platform::UIViewController> topScreen() const;
    std::vector<sandbox::SqlRow> sandboxRows(const std::string& sql);

    foundation_test::DataDirectory dataDirectory;
    foundation_test::TemporaryDirectory sandboxDirectory;
    std::unique_ptr<sandbox::SandboxServer> server;
    platform::MainLoop& loop = platform::MainLoop::shared();
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<BaseViewController> root;
    platform::ScreenDriver driver;
};

}  // namespace incometest
