// The alert a person sees when the machine's sound device is lost.

#include "clientlib/SoundDeviceAlert.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/MainLoopWait.h"
#include "tests/support/soundserver/PrivateSoundServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::vector<std::shared_ptr<platform::UIAlertView>> alertsIn(const platform::UIWindow& window) {
    std::vector<std::shared_ptr<platform::UIAlertView>> alerts;
    for (const auto& view : window.subviews())
        if (auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(view)) alerts.push_back(alert);
    return alerts;
}

void lose(const std::string& reason) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        platform::AVAudioSessionMediaServicesWereLostNotification, {}, {{"reason", reason}});
}

}  // namespace

TEST(SoundDeviceAlertTest, ALostSoundServerShowsOneAlertThatSaysWhy) {
    auto window = std::make_shared<platform::UIWindow>(platform::CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    {
        SoundDeviceAlert alert;
        lose("Connection terminated");
        lose("Connection refused");
        auto shown = alertsIn(*window);
        ASSERT_EQ(shown.size(), 1u) << "one alert while it is on screen";
        EXPECT_EQ(shown[0]->title(), "声音设备已断开");
        EXPECT_NE(shown[0]->message().find("Connection terminated"), std::string::npos);
        shown[0]->tapButtonAtIndex(0);
        EXPECT_TRUE(alertsIn(*window).empty());
        lose("Connection refused");
        ASSERT_EQ(alertsIn(*window).size(), 1u) << "a new loss after the first was dismissed";
        alertsIn(*window)[0]->tapButtonAtIndex(0);
    }
    lose("after the facade is gone");
    EXPECT_TRUE(alertsIn(*window).empty());
}

TEST(SoundDeviceAlertTest, ASoundServerKilledMidCallPutsTheAlertOnScreen) {
    testsupport::PrivateSoundServer server;
    if (!server.running()) {
        // Only a run by hand on a machine without the daemon may skip.
        if (std::getenv("CI")) FAIL() << "no private sound server: " << server.whyNot();
        GTEST_SKIP() << "no private sound server: " << server.whyNot();
    }
    platform::MainLoop::shared().reset();
    auto window = std::make_shared<platform::UIWindow>(platform::CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    SoundDeviceAlert alert;
    platform::PulseAudioDevice device(server.loop());
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, [](auto, auto) {}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return device.blocksHeard() > 0; }, 30));
    EXPECT_TRUE(alertsIn(*window).empty());

    server.kill();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !alertsIn(*window).empty(); }, 30));
    const auto shown = alertsIn(*window);
    EXPECT_EQ(shown.front()->title(), "声音设备已断开");
    EXPECT_NE(shown.front()->message().find("声音服务恢复后自动继续"), std::string::npos);
    EXPECT_TRUE(device.isRunning()) << "the call goes on, in silence";
    device.stop();
    shown.front()->tapButtonAtIndex(0);
}
