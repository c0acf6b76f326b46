#include "tests/support/app/ApplicationReset.h"

#include "app/core/DataCenter.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/ScreenFeedback.h"
#include "app/services/RecordingCommunityService.h"
#include "app/services/RecordingCustomerServiceChat.h"
#include "app/ui/LoadingView.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"

#include <memory>

namespace testsupport {

void resetApplication(Clock clock) {
    auto& http = platform::HTTPClient::shared();
    // The predicate accepts every operation, so none is spared. Cancelling comes before
    // loop.reset(), so whatever it may leave on the loop is dropped as well.
    http.cancelOperations([](const platform::HTTPOperation&) { return true; });
    http.reachability().setReachable(true);
    http.responseCache().removeAll();

    auto& loop = platform::MainLoop::shared();
    loop.setVirtualClock(clock == Clock::Virtual);
    loop.reset();

    platform::Settings::shared().reload();
    platform::NSUserDefaults::standardUserDefaults().reload();
    platform::KeychainStore::shared().reload();
    DataCenter::sharedInstance().dataDict().clear();

    platform::UIApplication::sharedApplication().reset();
    platform::UINavigationBar::resetAppearance();
    // A test that resized the screen does not pass its size on to the next.
    platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 375, 667));
    LoadingView::resetShareInstance();
    NavigationRegistry::shared().clear();
    ScreenFeedback::install();

    // New objects each time, so a test does not see calls recorded by an earlier one.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    CommunityService::setSharedInstance(std::make_shared<RecordingCommunityService>());
    CustomerServiceChat::setSharedInstance(std::make_shared<RecordingCustomerServiceChat>());
    platform::Log::setSink({});
}

}  // namespace testsupport
