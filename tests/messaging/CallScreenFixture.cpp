/*
 * Puts the signed-in facade in place as the app's shared device and watches what the call screens
 * make of its events. An event goes from the device to the messaging delegate, which posts a
 * notification; the observer set up here copies each call into posted, and the helpers read from
 * there. The shared objects outlive a test, so SetUp clears them before signing in and TearDown
 * puts a recording device back before the base fixture ends.
 */
#include "tests/messaging/CallScreenFixture.h"

#include "app/core/UserInfo.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/app/RecordingRVDevice.h"

void CallScreenTest::SetUp() {
    CallFixture::SetUp();
    platform::NSUserDefaults::standardUserDefaults().reload();
    DeviceDBHelper::sharedInstance().close();
    DemoGlobalClass::sharedInstance().reset();
    UserInfo::sharedInstance().setVoipAccount(std::string(kSelf));
    startFacade();
    RVDevice::setSharedInstance(device);
    device->setDelegate(DeviceDelegateHelper::sharedInstance());
    // Has to come after the reset above, which would otherwise take the name away again.
    DemoGlobalClass::sharedInstance().setUserName(std::string(kSelf));
    token_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        KNOTIFICATION_onCallEvent, [this](const platform::NSNotification& notification) {
            // The pointer form of any_cast gives null for another type, so a notification without
            // a call is skipped and nothing is thrown.
            if (auto call = std::any_cast<VoIPCall>(&notification.object)) posted.push_back(*call);
        });
    window = std::make_shared<platform::UIWindow>();
    root = std::make_shared<platform::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = platform::ScreenDriver(window);
    peer = signedInPeer(kPeer);
}

void CallScreenTest::TearDown() {
    // The observer captures this fixture, so it is removed before anything it uses is torn down.
    platform::NSNotificationCenter::defaultCenter().removeObserver(token_);
    if (root) root->dismissAllPresented();
    window.reset();
    root.reset();
    // Replaces the facade as shared device while the base's objects still exist, so later code
    // does not reach a device whose fixture has ended.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    DeviceDBHelper::sharedInstance().close();
    CallFixture::TearDown();
    DemoGlobalClass::sharedInstance().reset();
}

void CallScreenTest::present(const std::shared_ptr<platform::UIViewController>& screen) {
    root->presentViewController(screen, true);
    driver.settle();
}

bool CallScreenTest::waitForText(const std::string& text) {
    // Settles the screen on every try, since an event that has arrived shows only after the main
    // loop has handled it.
    if (waitUntil([&] {
            driver.settle();
            return driver.isShowing(text);
        }))
        return true;
    // Reports the failure with the screen's whole text and returns false, so the caller decides
    // whether to go on.
    ADD_FAILURE() << "\"" << text << "\" is not shown on\n" << driver.screenText();
    return false;
}

// Keeps the order of posting and any repeats, so a test can check the exact course of one call
// among several.
std::vector<std::uint32_t> CallScreenTest::postedStatuses(const std::string& callId) const {
    std::vector<std::uint32_t> statuses;
    for (const VoIPCall& call : posted)
        if (call.callID == callId) statuses.push_back(call.callStatus);
    return statuses;
}

std::vector<std::string> CallScreenTest::mediaCalls(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    for (const std::string& call : media->calls())
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

void CallScreenTest::post(const std::string& callId, std::uint32_t status, std::int64_t reason) {
    VoIPCall call;
    call.callID = callId;
    call.callStatus = status;
    call.reason = reason;
    // Enters at the delegate, so the event takes the same way to the screens, and into posted, as
    // one from the device.
    DeviceDelegateHelper::sharedInstance()->onCallEvents(call);
    driver.settle();
}

void CallScreenTest::answerAtPeer(const std::string& callId) {
    // Each step waits for the one before: the call must have reached the peer before it can ring
    // there, and two statuses must be posted on the calling side before the peer accepts.
    ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
    peer->core().callAction().alertingCall(callId);
    ASSERT_TRUE(waitUntil([&] { return postedStatuses(callId).size() >= 2; }));
    peer->core().callAction().acceptCall(callId);
}
