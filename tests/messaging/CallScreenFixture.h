#pragma once
// The call screens over the sandbox's IM service in the test process: the
// facade signed in as staff member 810001 is the shared device, the
// messaging delegate receives its events, a window shows the screens, and
// a peer of another staff account (a second core in the process) calls and
// is called. The calls run on a recording media layer; the main loop's
// clock is virtual.

#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIWindow.h"
#include "tests/clientlib/CallFixture.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <memory>
#include <string>
#include <vector>

class CallScreenTest : public CallFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Presents the screen over the window's root, as the chat does.
    void present(const std::shared_ptr<platform::UIViewController>& screen);
    // The screen presented over the root now, if it is one of that type.
    template <typename Screen>
    std::shared_ptr<Screen> presented() const {
        return std::dynamic_pointer_cast<Screen>(root->presentedViewController());
    }
    // Waits (real time, the virtual clock standing) until the text shows.
    bool waitForText(const std::string& text);
    // The call events posted so far for the call, as statuses.
    std::vector<std::uint32_t> postedStatuses(const std::string& callId) const;
    // The recorded media calls whose text begins so.
    std::vector<std::string> mediaCalls(const std::string& prefix) const;
    // Posts a call event as the delegate does.
    void post(const std::string& callId, std::uint32_t status, std::int64_t reason = 0);
    // The peer answers the facade's call once it has rung there.
    void answerAtPeer(const std::string& callId);

    foundation_test::DataDirectory dataDirectory;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> root;
    platform::ScreenDriver driver;
    std::vector<VoIPCall> posted;

private:
    platform::NotificationObserverToken token_;
};
