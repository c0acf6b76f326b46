#pragma once
// A stage for the REST engines: one HTTPS fixture server for the whole test
// process (the server base is fixed at its first use), a fresh data directory
// with the settings file pointing the application at that server, the
// application's state reset with the main loop on the real clock, and a key
// window on which the engines' toasts appear.

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace coretest {

// The server every engine of this process talks to.
testsupport::HTTPSFixtureServer& server();
// The server's path for an application path ("/users/loginInfo").
std::string apiPath(const std::string& path);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The settings file of the data directory, read before anything else.
    virtual std::string settings() const;

    // Runs the main loop until the condition holds (at most five seconds).
    bool waitFor(const std::function<bool()>& condition);
    // Runs the main loop until the server has answered that many requests of
    // this test and their handlers ran (no request in flight but those the
    // server holds).
    void settleAfterAnswers(std::size_t answers);
    // Whether a toast with exactly this text is on the key window.
    bool toastShown(const std::string& text) const;
    // Every toast text on the key window.
    std::vector<std::string> toasts() const;
    // A new, empty key window (toasts of earlier steps gone).
    void freshWindow();
    // Signs the session in as the REST client sees it.
    void signIn(const std::string& userId, const std::string& branchStoreId);

    foundation_test::DataDirectory dataDirectory;
    platform::MainLoop& loop = platform::MainLoop::shared();
    std::shared_ptr<platform::UIWindow> window;
    std::vector<std::string> logLines;
    std::size_t answeredBefore = 0;
};

}  // namespace coretest
