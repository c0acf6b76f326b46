// The demo messaging home: its three tabs, the "+" menu over the window, the
// title while offline messages are fetched, a conversation switching it to
// its first tab, and the forced profile entry.

#include "app/screens/NavigationRegistry.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/MessagingScreens.h"
#include "messaging/console/PersonInfoViewController.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/groups/CreateGroupViewController.h"
#include "platform/ui/UITableView.h"
#include "tests/messaging/TabTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <gmock/gmock.h>

namespace {

using namespace platform;

class DemoHomeTest : public MessagingTabTest {
protected:
    void SetUp() override {
        MessagingTabTest::SetUp();
        registerMessagingScreens(NavigationRegistry::shared());
        home = std::dynamic_pointer_cast<MainViewController>(NavigationRegistry::shared().make("MainViewController"));
        ASSERT_TRUE(home);
    }
    std::size_t menusOnWindow() const {
        std::size_t count = 0;
        for (const auto& view : window->subviews()) count += view == home->menuView() ? 1 : 0;
        return count;
    }

    std::shared_ptr<MainViewController> home;
};

TEST_F(DemoHomeTest, TabsSwitchAndAConversationBringsBackTheFirst) {
    show(home);
    for (const char* title : {"沟通", "联系人", "群组"}) EXPECT_TRUE(driver.isShowing(title)) << title;
    EXPECT_EQ(home->navigationItem().title, "TessalineIM");
    driver.tap("群组");
    EXPECT_EQ(home->slideSwitchView()->selectedTab(), 2);
    NSNotificationCenter::defaultCenter().postNotificationName("Notification_ChangeMainDisplay", 0);
    EXPECT_EQ(home->slideSwitchView()->selectedTab(), 0);
}

// The home starts below its see-through bar: the tab titles lie under the
// bar and take a finger, also over the contact list, whose table begins
// above its page; the contact list's first row starts at the page's top,
// below the one-point header of the account row's section.
TEST_F(DemoHomeTest, TheTabTitlesLieBelowTheBarAndTakeTheFinger) {
    show(home);
    const char* titles[] = {"沟通", "联系人", "群组"};
    for (int shown = 0; shown < 3; ++shown) {
        driver.tap(titles[shown]);
        for (int tab = 0; tab < 3; ++tab) {
            auto title = driver.findTappable(titles[tab]);
            ASSERT_TRUE(title) << titles[tab];
            const CGRect frame = title->frameInWindow();
            EXPECT_EQ(frame, CGRectMake(125.0 * tab, 64, 125, 40)) << titles[tab] << " over tab " << shown;
            EXPECT_TRUE(uitest::reachesCentre(driver, title)) << titles[tab] << " over tab " << shown;
        }
    }
    driver.tap("联系人");
    auto contacts = home->slideSwitchViewViewOfTab(*home->slideSwitchView(), 1);
    auto table = std::dynamic_pointer_cast<UITableView>(contacts->view()->subviews().front());
    ASSERT_TRUE(table);
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frameInWindow().minY(), 64 + SlideSwitchView::kStripHeight + 1);
}

// The home makes its bar red as it loads, and only then: back at the home
// from a screen that made the bar black, the bar stays as that screen left it.
TEST_F(DemoHomeTest, TheHomeMakesItsBarRedAsItLoads) {
    show(home);
    auto bar = navigation->navigationBar();
    ASSERT_TRUE(bar->barTintColor);
    EXPECT_TRUE(*bar->barTintColor == *UIColor::redColor());
    ASSERT_TRUE(bar->tintColor);
    EXPECT_TRUE(*bar->tintColor == *UIColor::redColor());
    EXPECT_EQ(home->view()->frameInWindow().minY(), 64);
    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    bar->barTintColor = UIColor::blackColor();
    navigation->popViewControllerAnimated(false);
    driver.settle();
    ASSERT_TRUE(bar->barTintColor);
    EXPECT_TRUE(*bar->barTintColor == *UIColor::blackColor());
}

// Only the chosen tab's list goes to its top on a tap on the status bar.
TEST_F(DemoHomeTest, TheStatusBarScrollsOnlyTheChosenTabsList) {
    show(home);
    const char* titles[] = {"沟通", "联系人", "群组"};
    for (const char* title : titles) driver.tap(title);  // every tab's list made
    for (int chosen : {1, 2, 0}) {
        driver.tap(titles[chosen]);
        for (int tab = 0; tab < 3; ++tab) {
            auto list = std::dynamic_pointer_cast<SlideSwitchSubview>(
                home->slideSwitchViewViewOfTab(*home->slideSwitchView(), tab));
            ASSERT_TRUE(list && list->tableView()) << titles[tab];
            EXPECT_EQ(list->tableView()->scrollsToTop(), tab == chosen) << titles[tab] << " with " << titles[chosen];
        }
    }
}

TEST_F(DemoHomeTest, TheMenuShowsOnceAndItsEntriesOpenTheirScreens) {
    show(home);
    home->rightBtnClicked();
    home->rightBtnClicked();
    driver.settle();
    EXPECT_EQ(menusOnWindow(), 1u);
    driver.tap("创建群组");
    driver.settle();
    EXPECT_EQ(menusOnWindow(), 0u);
    EXPECT_TRUE(top<CreateGroupViewController>());
    EXPECT_TRUE(driver.isShowing("建立新群组"));
    navigation->popViewControllerAnimated(false);
    home->rightBtnClicked();
    driver.settle();
    home->ClearView();
    EXPECT_EQ(menusOnWindow(), 0u);
    EXPECT_EQ(top<MainViewController>(), home);
}

TEST_F(DemoHomeTest, TheTitleFollowsTheOfflineFetch) {
    show(home);
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_haveHistoryMessage);
    driver.settle();
    EXPECT_TRUE(driver.isShowing("收取中..."));
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_HistoryMessageCompletion);
    driver.settle();
    EXPECT_FALSE(driver.isShowing("收取中..."));
    EXPECT_EQ(home->navigationItem().title, "TessalineIM");
}

TEST_F(DemoHomeTest, ARequiredProfileIsAskedForOnceWhileItsScreenIsOnTop) {
    DemoGlobalClass::sharedInstance().setIsNeedSetData(true);
    show(home);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    ASSERT_TRUE(top<PersonInfoViewController>());
    EXPECT_TRUE(top<PersonInfoViewController>()->navigationItem().hidesBackButton);
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_needInputName);
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    DemoGlobalClass::sharedInstance().setIsNeedSetData(false);
}

// A profile screen on top, also one the settings opened, is not asked for again.
TEST_F(DemoHomeTest, AProfileScreenOnTopIsNotAskedForAgain) {
    show(home);
    navigation->pushViewController(std::make_shared<PersonInfoViewController>(true), false);
    driver.settle();
    DemoGlobalClass::sharedInstance().setIsNeedSetData(true);
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_needInputName);
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    DemoGlobalClass::sharedInstance().setIsNeedSetData(false);
}

}  // namespace
