#pragma once
// The group screens on the sandbox's IM service (in the test process, on a
// temporary database with the demonstration data): the facade signed in as
// a staff member is the shared device with the messaging delegate, its local
// IM database open; the screens run in a key window on a navigation stack
// over a plain first screen; the other members are peers (service cores of
// further accounts in the same process) or rows of the service's database.

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDeviceImplement.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/imclient/CoreClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/ImService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GroupScreenTest : public ::testing::Test {
protected:
    // The first store's last staff member: owner of its colleagues' group
    // g7101 (five staff and member 920001), of the public group g7102, of
    // the verification group g7103 (no notice), and of 25 more.
    static constexpr const char* kOwner = "810006";
    static constexpr const char* kColleague = "810002";

    void SetUp() override;
    void TearDown() override;

    // Signs the facade in as the account (the shared device from then on).
    void signIn(const std::string& account);
    // The screen pushed over a plain first screen; it appears.
    void open(const std::shared_ptr<platform::UIViewController>& screen);
    // Runs the main loop (the virtual clock stands still) until the
    // condition holds; false after a few seconds.
    bool waitUntil(const std::function<bool()>& condition);
    bool waitShowing(const std::string& text) {
        return waitUntil([&] { return driver.isShowing(text); });
    }
    // A peer signed in.
    std::unique_ptr<imtest::CoreClient> peer(const std::string& account);
    // The peer asks to join the group with the reason.
    void askToJoin(imtest::CoreClient& peer, const std::string& groupId, const std::string& reason);
    bool isMember(const std::string& groupId, const std::string& account);
    // The message of the alert on the window, or empty.
    std::string alertMessage() const;
    std::shared_ptr<platform::UIViewController> top() const { return navigation->topViewController(); }

    foundation_test::DataDirectory dataDirectory;
    foundation_test::TemporaryDirectory serviceDirectory;
    std::unique_ptr<sandbox::SandboxDatabase> database;
    std::unique_ptr<sandbox::im::ImService> service;
    std::shared_ptr<RVDeviceImplement> device;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIViewController> first;
    platform::ScreenDriver driver;
};
