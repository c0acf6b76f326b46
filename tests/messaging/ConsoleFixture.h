#pragma once
// A stage for the IM console: the sandbox's IM service in the test program
// on a temporary database with the demonstration data (members 920001 to
// 920003, staff 810001 to 810007, the desk 80000), the real facade pointed at
// it as the shared device, the application reset on the real clock with the
// messaging screens registered, and a key window showing the console's login
// in a navigation controller.

#include "clientlib/RVDeviceImplement.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/ImService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class ConsoleTest : public ::testing::Test {
protected:
    static constexpr const char* kMember = "920001";  // with a profile at the service
    static constexpr const char* kOtherMember = "920002";
    static constexpr const char* kMemberWithoutProfile = "920003";

    void SetUp() override;
    void TearDown() override;

    // Lets the screens settle on the real clock until the condition holds.
    bool settleUntil(const std::function<bool()>& condition, double seconds = 10);
    // Types the account and password on the login screen and taps "登录";
    // waits until the login indicator is gone (loginIndicatorShown: whether
    // it came).
    void logIn(const std::string& account, const std::string& password = "");
    // Logs the account in and waits for the console home.
    void logInToHome(const std::string& account);
    // The screen on top of the navigation stack.
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }
    // The alert texts (title and message) on the key window.
    std::vector<std::string> alertTexts() const;

    foundation_test::DataDirectory dataDirectory;
    sandboxtest::TemporaryDirectory serviceDirectory;
    std::unique_ptr<sandbox::SandboxDatabase> database;
    std::unique_ptr<sandbox::im::ImService> service;
    std::shared_ptr<platform::StandInAudioDevice> audio;
    std::shared_ptr<RVDeviceImplement> device;
    platform::ScreenDriver driver;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    bool loginIndicatorShown = false;
};
