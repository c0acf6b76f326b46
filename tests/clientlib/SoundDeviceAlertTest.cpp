// The alert a person sees when the machine's sound device is lost.

#include "clientlib/SoundDeviceAlert.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

// Posts the notice that the sound services were lost and looks at which alerts the window then
// holds. lose sends the notice with a reason, and alertsIn picks the alerts out of the window's
// direct subviews. The alert is expected as soon as lose returns, so nothing here waits.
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
        // The object lives only in this block, so the loss posted after it must find nobody
        // listening.
        SoundDeviceAlert alert;
        lose("Connection terminated");
        lose("Connection refused");
        auto shown = alertsIn(*window);
        ASSERT_EQ(shown.size(), 1u) << "one alert while it is on screen";
        EXPECT_EQ(shown[0]->title(), "声音设备已断开");
        // The alert keeps the reason of the first loss; the second neither adds an alert nor
        // replaces the text.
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
