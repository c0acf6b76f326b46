// The call part of the messaging delegate: what happens to an incoming call
// and how call events reach the call screens.

#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/calls/CallSupport.h"
#include "messaging/calls/VideoViewController.h"
#include "messaging/calls/VoipIncomingViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {

// Over the topmost screen of the key window, so that an alert underneath
// stays where it is when the call's screen goes.
void presentOverTop(const std::shared_ptr<platform::UIViewController>& screen) {
    // A missing window and a window without a top screen are treated alike: the call is logged and
    // its screen is not shown.
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    auto top = window ? window->topViewController() : nullptr;
    if (!top) {
        platform::Log::warning("an incoming call has no screen to be shown over");
        return;
    }
    // Has to precede the presentation, which reads the style when it starts.
    screen->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
    top->presentViewController(screen, true);
}

}  // namespace

// Chooses between refusing the call and showing a screen for it. An empty string is returned for a
// refused call, nullopt once a screen has been prepared; both count as different answers, so keep
// them apart. Runs on the main thread because it creates and presents views.
std::optional<std::string> DeviceDelegateHelper::onIncomingCallReceived(const std::string& callId,
                                                                        const std::string& callerAccount,
                                                                        const std::optional<std::string>& callerPhone,
                                                                        const std::optional<std::string>& callerName,
                                                                        std::uint32_t callType) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (DemoGlobalClass::sharedInstance().isCallBusy()) {
        // isBusyFailure() includes this reason, so failureText() turns it into the busy line.
        if (auto manager = calls::voipManager()) manager->rejectCall(callId, 175486);
        return std::string();
    }
    // Only the video type gets the video screen; every other value falls through to the voice
    // screen.
    if (callType == rvcalltype::kVideo) {
        auto screen = VideoViewController::initWithCallerName(callerName.value_or(""), callerAccount,
                                                              VideoViewController::kIncoming);
        // The video screen's factory takes no call ID, so it is set here before presentation.
        // answer() accepts the call by this ID, and the screen ignores events whose ID differs.
        screen->setCallID(callId);
        presentOverTop(screen);
    } else {
        auto screen = VoipIncomingViewController::initWithName(callerName, callerPhone, callId);
        screen->setContactVoip(callerAccount);
        screen->setStatus(VoipIncomingViewController::kRinging);
        presentOverTop(screen);
    }
    return std::nullopt;
}

void DeviceDelegateHelper::onCallEvents(const VoIPCall& call) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The flag is raised before the event is posted, so observers already see the line as busy. It
    // is not lowered here; the video screen does that when its call fails or ends.
    if (call.callStatus == rvcallstatus::kAnswered) DemoGlobalClass::sharedInstance().setIsCallBusy(true);
    // The event travels as a VoIPCall inside the notification. callEventOf() asks for exactly this
    // type, and with another one the call screens would get null and ignore the event.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onCallEvent, call);
}

void DeviceDelegateHelper::onReceiveFrom(const std::string&, const std::string&) {}

void DeviceDelegateHelper::onCallVideoRatioChanged(const std::string&, const std::string&, bool, std::int64_t,
                                                   std::int64_t) {}
