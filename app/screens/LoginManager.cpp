/*
 * Carries a sign-in through a chain of replies: the delayed login request, then the IM and
 * community sign-ins, then a list of accounts that are followed one by one. Each step starts from
 * the callback of the one before and reads the staff member from UserInfo. All requests share one
 * loginBL_, whose delegate is set again before each, and one completion slot, which holds the
 * callback of the latest login. Signing out clears the session and leaves both services.
 */
#include "app/screens/LoginManager.h"

#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "app/screens/IMDeviceForUser.h"
#include "app/screens/NavigationRegistry.h"
#include "app/services/CommunityService.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/util/BusinessUtils.h"
#include "app/ui/util/StringUtils.h"
#include "app/ui/util/TextConstants.h"
#include "clientlib/RVDevice.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

const std::shared_ptr<LoginManager>& LoginManager::sharedInstance() {
    // Created with new because the private constructor is out of reach for make_shared. It must be
    // owned by a shared_ptr, or weak_from_this would give the callbacks an empty pointer.
    static const std::shared_ptr<LoginManager> instance(new LoginManager());
    return instance;
}

LoginManager::LoginManager() : loginBL_(LoginBL::make()) {}

void LoginManager::login(const std::string& userName, const std::string& password, Completion completion) {
    std::weak_ptr<LoginManager> weakSelf = weak_from_this();
    delay(0.5, [weakSelf, userName, password, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        if (!self) return;
        // loginBL() hands the same object to other code, so the delegate is claimed again right
        // before the request; the reply would otherwise reach whoever set it last.
        self->loginBL_->setDelegate(weakSelf);
        self->loginBL_->getLoginInfo(userName, password);
        self->loginCompletion_ = completion;
    });
}

// A reply without "error" counts as code 0 and one without "success" as refused. An empty envelope
// therefore reports code 0 with false, so callers must judge by the flag and not by the code.
void LoginManager::getLoginInfoFinished(const PublicResponseParams& envelope) {
    const std::int64_t code = envelope.error.value_or(0);
    const bool success = envelope.success.value_or(false);
    // A refused login leaves the previous staff member's session in place:
    // that account is not signed in to the outside services again.
    if (success && UserInfo::sharedInstance().audited()) {
        // Both sign-ins take their account data from UserInfo, so the session must already hold
        // the new staff member at this point.
        loginIM();
        loginCommunity();
    }
    // Runs for refused logins too, and without knowing how the IM and community sign-ins end.
    if (loginCompletion_) loginCompletion_(code, success);
}

void LoginManager::loginIM() {
    auto device = imDeviceForUser();
    // The user has already seen the toast; the rest of the sign-in goes on without messaging.
    if (!device) return;
    // Installed before the login call, so that the delegate is in place for what the sign-in sets
    // off.
    device->setDelegate(NavigationRegistry::shared().imDelegate());
    RVLoginInfo info;
    info.username = UserInfo::sharedInstance().voipAccount();
    info.appToken = IM_APP_TOKEN();
    info.appKey = IM_APP_KEY();
    info.authType = 1;
    info.mode = 1;
    // The outcome is ignored here, so a failed IM sign-in does not show in the login's completion.
    device->login(info, [](const RVError&) {});
}

void LoginManager::loginCommunity() {
    const UserInfo& session = UserInfo::sharedInstance();
    const std::string userName = session.userName().value_or("");
    // For the user name "12345678901" the start is 11 - 4 = 7, which leaves "8901". The cast keeps
    // the subtraction signed: an empty name gives -4 and not a huge unsigned number.
    const std::string lastFour =
        String::substringFrom(userName, static_cast<std::int64_t>(String::byteLength(userName)) - 4);
    CommunityUserAccount account;
    account.userId = session.userId();
    // The four characters are appended to the real name, which tells apart staff members who share
    // one; a missing real name leaves just the digits.
    account.displayName = session.realName().value_or("") + lastFour;
    account.avatarURL = session.headImgUrl();
    account.customCode = BusinessUtils::communityCustom(session.branchStoreId().value_or(""));
    account.gender = 1;
    std::weak_ptr<LoginManager> weakSelf = weak_from_this();
    // The callback does not look at its argument, so the list is requested whatever the community
    // login reports.
    CommunityService::sharedInstance()->login(account, [weakSelf](const std::string&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->loginBL_->setDelegate(weakSelf);
        self->loginBL_->listBigV();
    });
}

void LoginManager::listBigVFinished(const std::vector<std::string>& bigVList) {
    // The follows are independent: none waits for another, and an empty list does nothing.
    for (const std::string& userId : bigVList) {
        CommunityService::sharedInstance()->follow(userId,
                                                   [](const std::string&) { platform::Log::info("diaojiekoiu"); });
    }
}

void LoginManager::logout() {
    // Neither sign-out below reads the session, so it can be cleared first.
    UserInfo::sharedInstance().removeAll();
    logoutIM();
    logoutCommunity();
}

void LoginManager::logoutIM() {
    // Asks for the device directly and not through imDeviceForUser, so signing out without
    // messaging shows no toast.
    if (auto device = RVDevice::sharedInstance()) device->logout([](const RVError&) {});
}

void LoginManager::logoutCommunity() { CommunityService::sharedInstance()->logout(); }

std::shared_ptr<platform::UINavigationController> LoginManager::tabNavigation(
    const std::shared_ptr<platform::UIViewController>& root) {
    auto navigation = std::make_shared<platform::UINavigationController>(root);
    navigation->navigationBar()->setBackgroundImage(platform::UIImage::imageNamed("NavBarBg"),
                                                    platform::UIBarMetrics::Default);
    return navigation;
}

void LoginManager::showMainTabBar(const std::shared_ptr<platform::UIViewController>& presenting) {
    const NavigationRegistry& screens = NavigationRegistry::shared();
    struct Tab {
        std::shared_ptr<platform::UIViewController> root;
        const char* image;
        const std::string& title;
    };
    // The order of the entries is the order of the tabs.
    const Tab tabs[] = {
        {screens.make(screenkey::kHomeTab), "TabHomePage", TextConstants::tabHome()},
        {screens.make(screenkey::kMembersTab), "TabPatient", TextConstants::tabMember()},
        {screens.make(screenkey::kKnowledgeTab), "TabKnowledge", TextConstants::tabKnowledge()},
        {CommunityService::sharedInstance()->feedViewController(), "TabCommunity", TextConstants::tabCommunity()},
        {screens.make(screenkey::kMeTab), "TabMe", TextConstants::tabMe()},
    };
    std::vector<std::shared_ptr<platform::UIViewController>> controllers;
    for (const Tab& tab : tabs) {
        // A screen that could not be made is replaced by a blank one, so the other tabs keep their
        // positions and the item always has a root to sit on.
        auto root = tab.root ? tab.root : std::make_shared<platform::UIViewController>();
        auto navigation = tabNavigation(root);
        auto item =
            std::make_shared<platform::UITabBarItem>(tab.title, platform::UIImage::imageNamed(tab.image), nullptr);
        root->setTabBarItem(item);
        navigation->setTabBarItem(item);  // the tab bar reads the item of its own child
        controllers.push_back(navigation);
    }
    auto tabBar = std::make_shared<platform::UITabBarController>();
    tabBar->setEdgesForExtendedLayout(platform::UIRectEdge::None);
    tabBar->setViewControllers(controllers);
    // The presenting screen is dereferenced and must not be null.
    presenting->presentViewController(tabBar, true);
}
