// Launches: the guide on the first one, the start screen afterwards with its
// automatic sign-in, the try-it sign-in, push registration, the outside
// services, and signing out from the main screen.

#include "launch/ApplicationScreens.h"
#include "app/account/GuideVC.h"
#include "app/account/RootVC.h"
#include "app/core/BuildSettings.h"
#include "app/core/DataCenter.h"
#include "app/core/UserInfo.h"
#include "app/members/EnterMemberVC.h"
#include "app/members/HomePageMainVC.h"
#include "app/screens/IMDeviceForUser.h"
#include "app/screens/LoginManager.h"
#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDeviceImplement.h"
#include "messaging/DeviceDelegateHelper.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/IQKeyboardManager.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "tests/app/AppTestSupport.h"

#include <gmock/gmock.h>

using namespace apptest;
using testing::ElementsAre;

namespace {

// Launches the application on prepared defaults, session and server routes, then checks which
// screen is the root, which requests leave and what the recorded services were told. The
// first-launch flag decides between the guide and the start screen, and the stored session decides
// whether the start screen signs in by itself. Both are read during the launch, so a test sets
// them, and its routes, before calling launchAgain(). Replies arrive in letRequestsFinish(), which
// therefore comes before any check of tabs or recorded sign-ins.
class StartUpTest : public AppTest {
protected:
    // A later launch: the flag of the first one is set.
    void launchAgain() {
        // The flag has to be stored before launch(); without it the guide becomes the root and
        // startScreen() returns null.
        platform::NSUserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
        launch();
    }
    // A session as a successful login of the staff member left it.
    void storeSession(const std::string& userName, std::optional<bool> isQuickLogin,
                      std::optional<std::string> password) {
        UserInfo& session = UserInfo::sharedInstance();
        session.setUserId("10005");
        session.setUserName(userName);
        session.setBranchStoreId("1001");
        // Status 3 is the approved state, with which a successful sign-in goes on to the IM
        // service and the community.
        session.setAuditStatus(3);
        // Both optionals are handed on as they are, so a test can store "no value" as distinct
        // from false or an empty text.
        session.setIsQuickLogin(isQuickLogin);
        session.setPassword(password);
    }
    std::shared_ptr<RootVC> startScreen() {
        // Looks at the bottom of the root navigation stack, not at the visible screen. The result
        // is null when the root is no navigation controller, as with the guide, or when its first
        // screen is of another type.
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(window->rootViewController());
        return navigation ? std::dynamic_pointer_cast<RootVC>(navigation->viewControllers().front()) : nullptr;
    }
};

TEST_F(StartUpTest, FirstLaunchShowsTheGuideWhoseLastPageLeadsToTheStartScreen) {
    launch();
    auto guide = std::dynamic_pointer_cast<GuideVC>(window->rootViewController());
    ASSERT_TRUE(guide);  // directly the root, no navigation controller
    // The first launch sets the flag itself, so the guide is not shown again on the next one.
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults().boolForKey(AppDelegate::kFirstLaunchKey));
    EXPECT_TRUE(driver.isShowing("更完善的会员慢病服务"));
    EXPECT_FALSE(driver.isShowing("立即体验"));

    // A page is 375 points wide. The offset 375 * 2 + 100 = 850 lies about 2.27 pages in, so the
    // dot for page 2, counted from 0, is current.
    driver.scroll(guide->scrollView(), 375 * 2 + 100, 0);
    EXPECT_EQ(guide->pageControl()->currentPage, 2);
    driver.scroll(guide->scrollView(), 5000, 0);  // stops at the last page
    // Five pages have their last offset at 375 * 4 = 1500; the scroll to 5000 is held there.
    EXPECT_EQ(guide->scrollView()->contentOffset().x, 375 * 4);
    EXPECT_EQ(guide->pageControl()->currentPage, 4);
    // The dots are the guide's pictures, 4 points apart.
    auto dots = guide->pageControl();
    ASSERT_TRUE(dots->dotImage && dots->currentDotImage);
    EXPECT_EQ(dots->dotImage->name(), "GuideDotOff");
    EXPECT_EQ(dots->currentDotImage->name(), "GuideDotOn");
    // Five dots of 7 points and the four gaps between them: 35 + 16 = 51 points wide, 7 high.
    // There is no gap after the last dot.
    EXPECT_EQ(dots->sizeForNumberOfPages(5), (platform::CGSize{5 * 7 + 4 * 4, 7}));
    // Held down, the start button turns half-transparent grey.
    driver.press(guide->buttonStart());
    // The image is looked up for the state the button has right now, so this must run while the
    // button is still held; after release() the state would be another.
    auto pressed = guide->buttonStart()->backgroundImageForState(guide->buttonStart()->state());
    ASSERT_TRUE(pressed && pressed->bitmap());
    // The bitmap is a single RGBA pixel. Its alpha of 128 out of 255 is about one half.
    EXPECT_EQ(pressed->bitmap()->rgba, (std::vector<std::uint8_t>{0x9b, 0x9b, 0x9b, 128}));
    driver.release();  // the tap on "立即体验"
    driver.wait(1);
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(topScreen());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<RootVC>(navigation->topViewController()));
    EXPECT_THAT(driver.visibleTexts(),
                ElementsAre("BG", "Logo", "RootVeltrona", "RootVersion", "登录/注册", "快速使用", "体验一下"));
    // Without a stored session neither the guide nor the start screen sends a request.
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(StartUpTest, LaterLaunchesStartWithTheStartScreenAndStartTheServicesAndPushRegistration) {
    launchAgain();
    ASSERT_TRUE(startScreen());
    EXPECT_EQ(platform::UIApplication::sharedApplication().statusBarStyle(), platform::UIStatusBarStyle::LightContent);
    // ElementsAre with one key also proves that the customer service was started exactly once.
    EXPECT_THAT(customerService->appKeys(), ElementsAre(CUSTOMER_SERVICE_APP_KEY()));
    EXPECT_EQ(community->appKey(), COMMUNITY_APP_KEY());
    EXPECT_EQ(community->messageManagerAppKey(), COMMUNITY_APP_KEY());
    ASSERT_EQ(community->messageManagerStarts().size(), 1u);
    EXPECT_FALSE(community->messageManagerStarts()[0]);  // launched without options
    // Every navigation bar made after the launch: the clear background "None", no line under it.
    auto bar = std::make_shared<platform::UINavigationBar>();
    // The test gives this bar no images of its own, so whatever it has comes from the defaults set
    // for all bars during the launch.
    ASSERT_TRUE(bar->backgroundImageForBarMetrics(platform::UIBarMetrics::Default));
    EXPECT_EQ(bar->backgroundImageForBarMetrics(platform::UIBarMetrics::Default)->name(), "None");
    // In UIKit a null shadow image means the standard line, so hiding the line takes an empty
    // image, and that works only together with a custom background image.
    ASSERT_TRUE(bar->shadowImage);
    EXPECT_EQ(bar->shadowImage->size(), (platform::CGSize{0, 0}));
    // The keyboard manager: enabled, a touch outside the field ends its editing, no toolbar tint
    // from the field, no automatic toolbar.
    const auto& keyboard = platform::IQKeyboardManager::sharedManager();
    EXPECT_TRUE(keyboard.enable);
    EXPECT_TRUE(keyboard.shouldResignOnTouchOutside);
    EXPECT_FALSE(keyboard.shouldToolbarUsesTextFieldTintColor);
    EXPECT_FALSE(keyboard.enableAutoToolbar);
    // Badge, sound and alert.
    EXPECT_EQ(platform::UIApplication::sharedApplication().currentUserNotificationTypes(), 7u);

    // The device token reaches the IM facade, which keeps its hex text, before the console line.
    const auto token = platform::NSUserDefaults::standardUserDefaults().stringForKey(RVDevice::kDeviceTokenKey);
    ASSERT_TRUE(token);
    // The 32 token bytes are stored as 64 hex digits without separators. The console line below
    // shows the same bytes in brackets, in groups of four.
    EXPECT_EQ(*token, "a5a2abb0b9868f949d9ae3e8f1fec7ccd5d2db2029363f040d0a1318616e777c");
    EXPECT_THAT(
        logLines,
        testing::Contains("DEVICE TOKEN = <a5a2abb0 b9868f94 9d9ae3e8 f1fec7cc d5d2db20 29363f04 0d0a1318 616e777c>"));
}

TEST_F(StartUpTest, EveryScreenTheShellOpensIsRegisteredOnceByItsFeature) {
    // Nothing is launched in this test, so the screens are already registered before its body
    // runs.
    const NavigationRegistry& registry = NavigationRegistry::shared();
    for (std::string_view key :
         {screenkey::kStart, screenkey::kGuide, screenkey::kHomeTab, screenkey::kMembersTab, screenkey::kKnowledgeTab,
          screenkey::kMeTab, screenkey::kAuditInfo, screenkey::kMemberEntry}) {
        EXPECT_TRUE(registry.contains(key)) << key;
        // Being registered is not enough: each screen must also be buildable from its key without
        // parameters.
        EXPECT_TRUE(registry.make(key)) << key;
    }
    // The registry holds the delegate weakly and does not keep it alive; lock() has to yield the
    // shared helper.
    EXPECT_EQ(registry.imDelegate().lock(), DeviceDelegateHelper::sharedInstance());
    // A second registration of the same screens is a mistake of the start-up.
    EXPECT_THROW(registerApplicationScreens(), std::logic_error);

    // Parameters given to makeAs() reach the new screen. Left out, as two checks below,
    // isQuickLogin is false.
    auto quickUse = registry.makeAs<EnterMemberVC>(screenkey::kMemberEntry, {{"isQuickLogin", true}});
    ASSERT_TRUE(quickUse);
    EXPECT_TRUE(quickUse->isQuickLogin());
    EXPECT_FALSE(registry.makeAs<EnterMemberVC>(screenkey::kMemberEntry)->isQuickLogin());
    // An unknown key makes nothing and says so.
    EXPECT_FALSE(registry.make("NoSuchVC"));
    EXPECT_THAT(logLines, testing::Contains("no screen is registered under NoSuchVC"));
}

TEST_F(StartUpTest, AFailedRegistrationIsOnlyLogged) {
    launchAgain();
    // ElementsAre compares the whole log, so the lines written by the launch have to go first.
    logLines.clear();
    // Each failure logs two lines, its code and then a text. Code 3010 gets the fixed simulator
    // sentence and drops the description it was given; the other code, 3000, gets the general line
    // ending in its description and a space.
    delegate->didFailToRegisterForRemoteNotificationsWithError(platform::UIApplication::sharedApplication(),
                                                               {3010, "simulator"});
    delegate->didFailToRegisterForRemoteNotificationsWithError(platform::UIApplication::sharedApplication(),
                                                               {3000, "no entitlement"});
    EXPECT_THAT(logLines, ElementsAre("3010", "Push notifications are not supported in the iOS Simulator.", "3000",
                                      "application:didFailToRegisterForRemoteNotificationsWithError: no entitlement "));
}

TEST_F(StartUpTest, AStoredSessionSignsInAgainWithTheStoredPasswordUnchanged) {
    // An unset quick-login flag counts as an ordinary login, so this session is resumed. The
    // password is already a digest; hashing it again would send a value the server does not know.
    storeSession("13800000003", std::nullopt, "STOREDDIGEST");
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(3, "STOREDDIGEST")));
    // The same id is listed twice on purpose: the follows checked at the end keep both entries, in
    // order and without removing the duplicate.
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":["10006","10006"]})"));
    launchAgain();
    EXPECT_TRUE(driver.isShowing("登录中"));
    letRequestsFinish(2);

    auto logins = server().requestsTo(apiPath("/users/loginInfo"));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].formValue("userName"), "13800000003");
    EXPECT_EQ(logins[0].formValue("password"), "STOREDDIGEST");
    EXPECT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    EXPECT_FALSE(driver.isShowing("登录中"));

    // The approved staff member is signed in to the IM service and the community.
    ASSERT_EQ(device->logins().size(), 1u);
    // The two services know the user under different names: the IM service gets 810005, the
    // community the plain user id 10005.
    EXPECT_EQ(device->logins()[0].username, "810005");
    EXPECT_EQ(device->logins()[0].appKey, IM_APP_KEY());
    EXPECT_EQ(device->logins()[0].appToken, IM_APP_TOKEN());
    EXPECT_EQ(device->logins()[0].authType, 1u);
    EXPECT_EQ(device->logins()[0].mode, 1u);
    // Records the delegate as it was when login() was called, so setting it afterwards would fail
    // here.
    EXPECT_EQ(device->delegatesAtLogin()[0].lock(), DeviceDelegateHelper::sharedInstance());
    ASSERT_EQ(community->logins().size(), 1u);
    EXPECT_EQ(community->logins()[0].userId, "10005");
    EXPECT_EQ(community->logins()[0].displayName, "李已审核0003");
    // The custom code begins with the branch store id, 1001 here, followed by three zeros.
    EXPECT_EQ(community->logins()[0].customCode, "1001000");
    EXPECT_EQ(community->logins()[0].gender, 1);
    EXPECT_THAT(community->follows(), ElementsAre("10006", "10006"));
}

TEST_F(StartUpTest, SessionsThatAreNeverResumedLeaveTheStartScreenIdle) {
    struct Case {
        const char* name;
        std::string userName;
        std::optional<bool> isQuickLogin;
        std::optional<std::string> password;
    };
    // Every case departs from a resumable session in one point: the account, the quick-login flag
    // or the missing password. One of them is enough to stop the automatic sign-in.
    const Case cases[] = {
        // "体验一下" and "登录/注册" with its number and password store the same.
        {"demonstration account", DEMO_ACCOUNT(), std::nullopt, "DIGEST"},
        {"quick use", "13800000003", true, "DIGEST"},
        {"no password", "13800000003", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round overwrites the session of the round before, password included, so the cases
        // do not influence one another.
        storeSession(c.userName, c.isQuickLogin, c.password);
        launchAgain();
        // Gives an automatic sign-in time to begin; without the wait its absence would prove
        // little.
        driver.wait(1);
        EXPECT_FALSE(driver.isShowing("登录中"));
        EXPECT_THAT(driver.visibleTexts(),
                    ElementsAre("BG", "Logo", "RootVeltrona", "RootVersion", "登录/注册", "快速使用", "体验一下"));
    }
    // Checked after the loop, so it covers the launches of all three cases.
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(StartUpTest, AFailedAutomaticSignInKeepsTheStartScreenAndStartsNoOutsideSignIn) {
    // The flag is false here and unset in the test of the successful sign-in; both lead to an
    // attempt.
    storeSession("13800000003", false, "OLDDIGEST");
    server().route("POST", apiPath("/users/loginInfo"), json(failureReply(4120)));
    launchAgain();
    letRequestsFinish(1);
    EXPECT_FALSE(driver.isShowing("登录中"));
    // A successful sign-in would have put the tab bar controller on top; the navigation controller
    // shows that the start screen stayed.
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UINavigationController>(topScreen()));
    // A refused sign-in does not clear the session. Password and status stay as stored, so the
    // session still meets the conditions for another attempt at the next launch.
    EXPECT_EQ(UserInfo::sharedInstance().password(), "OLDDIGEST");
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 3);
    // The session still holds an approved staff member, but nobody signed in now.
    EXPECT_TRUE(device->logins().empty());
    EXPECT_TRUE(community->logins().empty());
}

TEST_F(StartUpTest, TryItSignsInWithTheDemonstrationAccount) {
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(3)));
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":[]})"));
    launchAgain();
    driver.tap("体验一下");
    // This sign-in shows its own progress text, not the "登录中" of the automatic one.
    EXPECT_TRUE(driver.isShowing("加载中"));
    letRequestsFinish(2);
    auto logins = server().requestsTo(apiPath("/users/loginInfo"));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].formValue("userName"), DEMO_ACCOUNT());
    // A password that does not come from the session is hashed before sending, as upper-case MD5
    // hex. The stored digest of the automatic sign-in goes out unchanged instead.
    EXPECT_EQ(logins[0].formValue("password"), platform::md5HexUppercase(DEMO_PASSWORD()));
    EXPECT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    // An empty list is a valid reply: the sign-in completes and nobody is followed.
    EXPECT_TRUE(community->follows().empty());
}

// The IM library cannot start (its one core is taken by another facade):
// the application starts, signs in again (saying that messaging is
// unavailable), opens the members tab and signs out all the same.
TEST_F(StartUpTest, WithoutTheIMLibraryTheApplicationRunsAndSaysMessagingIsUnavailable) {
    // The local variable keeps the other facade, and with it the core, occupied until the test
    // ends.
    auto taken = RVDeviceImplement::make({});
    ASSERT_TRUE(taken);
    RVDevice::setSharedInstance(nullptr);
    // The rest of the test depends on this null. With the recording device still in place the
    // sign-in would reach it and no message about messaging would appear.
    ASSERT_FALSE(RVDevice::sharedInstance());
    storeSession("13800000003", std::nullopt, "STOREDDIGEST");
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(3, "STOREDDIGEST")));
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":[]})"));
    server().route("GET", apiPath("/articles/system"),
                   json(R"({"success":true,"pushMessageList":[],"page":{"currentPage":1}})"));
    launchAgain();
    letRequestsFinish(2);
    ASSERT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    EXPECT_TRUE(toastShown(messagingUnavailableText()));
    EXPECT_EQ(community->logins().size(), 1u) << "the other sign-ins go on";
    driver.tap("会员");
    EXPECT_TRUE(driver.isShowing("药师管理组"));
    // Signing out has no device to tell here, yet it must go on to clear the session.
    LoginManager::sharedInstance()->logout();
    EXPECT_FALSE(UserInfo::sharedInstance().userId()) << "signed out without the IM library";
}

TEST_F(StartUpTest, TheMainScreensTabsAndSignOut) {
    // Status 4 opens the same five tabs as status 3 does in the tests above.
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(4)));
    // The home tab asks for its notices.
    server().route("GET", apiPath("/articles/system"),
                   json(R"({"success":true,"pushMessageList":[],"page":{"currentPage":1}})"));
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":[]})"));
    // The knowledge tab asks for its classes (none here).
    server().route("GET", apiPath("/articles/knowledge/firstClass"), json(R"({"success":true,"firstClassList":[]})"));
    launchAgain();
    driver.tap("体验一下");
    letRequestsFinish(2);
    ASSERT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    // Pairs each tab with a text that proves its screen is shown. The home tab is selected at the
    // start, so it comes last: its tap is then a real change of tab, and the loop ends where the
    // sign-out below is tapped.
    const std::vector<std::pair<std::string, std::string>> tabs = {{"会员", "会员"},
                                                                   {"知识", "知识"},
                                                                   {"社区", RecordingCommunityService::kUnavailable},
                                                                   {"我", "我"},
                                                                   {"首页", "Veltrona"}};
    for (const auto& [tab, shown] : tabs) {
        driver.tap(tab);
        EXPECT_TRUE(driver.isShowing(shown)) << tab;
        // A title on the tab's dark bar is light.
        auto tabBar = std::dynamic_pointer_cast<platform::UITabBarController>(topScreen());
        ASSERT_TRUE(tabBar);
        // In UIKit this keeps a screen's content from reaching under the bars.
        EXPECT_EQ(tabBar->edgesForExtendedLayout(), platform::UIRectEdge::None);
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(tabBar->selectedViewController());
        ASSERT_TRUE(navigation) << tab;
        // A screen may have no title label, or one that is not in the view tree; its colour is
        // then not checked.
        if (auto title = navigation->navigationBar()->titleLabel(); title && title->superview()) {
            const auto& colour = *title->textColor();
            // The weights add up to 1, so white gives 1 and black 0. A middle grey gives 0.5 and
            // fails the limit of 0.8.
            EXPECT_GT(0.3 * colour.red() + 0.59 * colour.green() + 0.11 * colour.blue(), 0.8) << tab;
        }
    }

    // Puts a value into the shared store so that the check after the sign-out can tell cleared
    // from never set.
    DataCenter::sharedInstance().setData("memberBaseInfoList", std::string("members"));
    driver.tap("注销");
    driver.wait(1);
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(topScreen());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<RootVC>(navigation->topViewController()));
    // User id and password must both be gone; a session without a password is not resumed at the
    // next launch.
    EXPECT_FALSE(UserInfo::sharedInstance().userId());
    EXPECT_FALSE(UserInfo::sharedInstance().password());
    EXPECT_FALSE(DataCenter::sharedInstance().getData("memberBaseInfoList"));
    EXPECT_EQ(device->logoutCount(), 1);
    EXPECT_EQ(community->logoutCount(), 1);
    // The start screen shows exactly the texts of a fresh launch, so no progress text or message
    // is left over from the sign-out.
    EXPECT_THAT(driver.visibleTexts(),
                ElementsAre("BG", "Logo", "RootVeltrona", "RootVersion", "登录/注册", "快速使用", "体验一下"));
}

}  // namespace
