#pragma once
// A stage for the service-record and tag screens: a sandbox server in the
// test process on a temporary database, the application's settings pointed at
// it, the demonstration staff member (user 10001, store 1001) signed in there
// and in the session, patient 30001 of member 13900000001 as the current
// patient, and a key window whose navigation controller holds a plain screen
// for the member home. Replies cross real sockets; the main loop runs on its
// virtual clock.

#include "app/screens/BaseViewController.h"
#include "app/screens/NavigationRegistry.h"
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

namespace recordstest {

class RecordsAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fixes the application's "now" at the local date and time.
    static void setNow(int year, int month, int day, int hour, int minute, int second);
    void setCurrentPatient(const std::string& patientId);
    // Pushes the screen registered under the key, as the member home does.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& key) {
        auto screen = NavigationRegistry::shared().makeAs<Screen>(key);
        if (screen) push(screen);
        return screen;
    }
    void push(const std::shared_ptr<platform::UIViewController>& screen);
    // Runs the main loop until no HTTP operation is in flight (five seconds
    // of real time at most); the virtual clock does not move.
    bool waitForReplies();
    // A query of the sandbox's database.
    std::vector<sandbox::SqlRow> sandboxRows(const std::string& sql);

    foundation_test::DataDirectory dataDirectory;
    foundation_test::TemporaryDirectory sandboxDirectory;
    std::unique_ptr<sandbox::SandboxServer> server;
    platform::MainLoop& loop = platform::MainLoop::shared();
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    platform::ScreenDriver driver;
};

}  // namespace recordstest
