/*
 * Puts the process-wide singletons of the messaging code into a known state for each test. Both
 * fixtures go through freshMessagingState() and then open the store of kAccount; MessagingTest
 * also connects the base fixture's device, the delegate, the sound output and a key window, and
 * releases the shared device and sounds before the base teardown. NotificationLog observes the
 * notification centre from its construction to its destruction, and NextStart reopens an account's
 * store on a copy of the data directory.
 */
#include "tests/messaging/MessagingFixture.h"

#include "app/core/UserInfo.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "tests/support/app/RecordingRVDevice.h"

// The observers capture this, so the log has to stay at its address until the destructor removes
// them.
NotificationLog::NotificationLog(std::vector<std::string> names) {
    for (const auto& name : names)
        tokens_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
            name, [this](const platform::NSNotification& notification) { all.push_back(notification); }));
}

NotificationLog::~NotificationLog() {
    for (auto token : tokens_) platform::NSNotificationCenter::defaultCenter().removeObserver(token);
}

std::vector<platform::NSNotification> NotificationLog::named(const std::string& name) const {
    std::vector<platform::NSNotification> found;
    for (const auto& notification : all)
        if (notification.name == name) found.push_back(notification);
    return found;
}

void NextStart::openStoreOf(const std::string& account) {
    // Closed first, so the helper is not writing to the files being copied. One NextStart serves
    // one call: a second would copy the directory onto itself, which std::filesystem::copy reports
    // by throwing.
    DeviceDBHelper::sharedInstance().close();
    std::filesystem::copy(platform::Paths::dataDirectory(), directory_.path(),
                          std::filesystem::copy_options::recursive);
    platform::Paths::setDataDirectory(directory_.path());
    DeviceDBHelper::sharedInstance().openDataBasePath(account);
}

namespace {

// Has to run before the account's store is opened, since it closes whatever store is open.
void freshMessagingState() {
    platform::NSUserDefaults::standardUserDefaults().reload();
    DeviceDBHelper::sharedInstance().close();
    DemoGlobalClass::sharedInstance().reset();
    DeviceDelegateHelper::sharedInstance()->setSessionId(std::nullopt);
}

}  // namespace

void LocalStoreTest::SetUp() {
    platform::MainLoop::shared().reset();
    freshMessagingState();
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
}

void LocalStoreTest::TearDown() { DeviceDBHelper::sharedInstance().close(); }

void MessagingTest::SetUp() {
    FacadeTest::SetUp();
    freshMessagingState();
    UserInfo::sharedInstance().setVoipAccount(std::string(kAccount));
    RVDevice::setSharedInstance(device);
    device->setDelegate(DeviceDelegateHelper::sharedInstance());
    // As the conversation list does when it loads.
    DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
    speaker = std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::MainLoop);
    MessageSounds::shared().setDevice(speaker);
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
}

void MessagingTest::TearDown() {
    speaker->stop();
    MessageSounds::shared().setDevice(nullptr);
    // The shared instance lets go of the base fixture's device before FacadeTest::TearDown() runs.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    DeviceDBHelper::sharedInstance().close();
    window.reset();
    FacadeTest::TearDown();
}

std::vector<std::string> MessagingTest::alertTexts() const {
    std::vector<std::string> texts;
    // Direct subviews only; two alerts give four strings, each title before its message.
    for (const auto& view : window->subviews())
        if (auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(view)) {
            texts.push_back(alert->title());
            texts.push_back(alert->message());
        }
    return texts;
}
