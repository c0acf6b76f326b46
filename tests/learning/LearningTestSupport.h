#pragma once
// A stage for the learning screens: a sandbox server in the test process on a
// temporary database (one for the program), the application's state reset with the main loop on its
// virtual clock and its REST host pointed at the sandbox, a staff member
// signed in there and in the session, and the main tab bar presented in a new
// key window. Replies cross real sockets, so settleRequests runs the loop as
// they arrive.

#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/tools/SandboxClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace learningtest {

inline const char* const kDemoPhone = "13800138000";     // 13 exam records
inline const char* const kNoExamsPhone = "13800000003";  // none

class LearningTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sandbox of the test program.
    static sandbox::SandboxServer& server();
    // Signs the staff member in at the sandbox and fills the session as the
    // login would, with the audit status given.
    void signIn(const std::string& phone, int auditStatus = 3);
    // Records the staff member as signed in at the sandbox, or not, as its
    // sign-in routes do.
    static void setSignedIn(const std::string& phone, bool signedIn);
    // A new key window with the main tab bar presented in it.
    void showMainScreen();
    // Runs the main loop until no request is in flight (five seconds of real
    // time at most); the virtual clock does not move.
    void settleRequests();
    // Moves the virtual clock, then lets the requests that started finish.
    void waitAndSettle(double seconds);

    std::shared_ptr<platform::UITabBarController> tabs() const;
    // The screen on top of the selected tab's navigation stack.
    std::shared_ptr<platform::UIViewController> topOfSelectedTab() const;
    // How many requests the sandbox answered for the path.
    std::size_t requestsTo(const std::string& path) const;

    foundation_test::DataDirectory dataDirectory;
    platform::MainLoop& loop = platform::MainLoop::shared();
    platform::ScreenDriver driver;
    std::shared_ptr<platform::UIWindow> window;

private:
    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;  // the sandbox logs from its own threads
};

}  // namespace learningtest
