#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBarController.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// A screen that writes its lifecycle calls to a shared log.
class Screen : public UIViewController {
public:
    Screen(std::string name, uitest::CallLog& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { log_.add(name_ + " didLoad"); }
    void viewWillAppear(bool) override { log_.add(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.add(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.add(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.add(name_ + " didDisappear"); }

private:
    std::string name_;
    uitest::CallLog& log_;
};

class ControllerLifecycleTest : public uitest::UiTest {
protected:
    std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, log); }
    uitest::CallLog log;
};

TEST_F(ControllerLifecycleTest, PushAndPopCallTheLeavingThenTheComingScreen) {
    auto a = screen("A");
    auto nav = std::make_shared<UINavigationController>(a);
    show(nav);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"A didLoad", "A willAppear", "A didAppear"}));
    EXPECT_EQ(a->navigationController(), nav);

    auto b = screen("B");
    nav->pushViewController(b, true);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear",
                                                    "B didAppear"}));
    EXPECT_EQ(b->view()->superview(), nav->view());
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_NE(nav->navigationBar()->backButton(), nullptr);

    auto c = screen("C");
    nav->pushViewController(c, false);
    log.take();
    EXPECT_EQ(nav->popToRootViewControllerAnimated(true), (std::vector<std::shared_ptr<UIViewController>>{b, c}));
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{a}));
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
    EXPECT_EQ(c->navigationController(), nullptr);
}

TEST_F(ControllerLifecycleTest, ModalPresentationCoversAndUncoversThePresenter) {
    auto a = screen("A");
    show(a);
    log.take();
    auto m = screen("M");
    bool presented = false;
    a->presentViewController(m, true, [&] { presented = true; });
    EXPECT_EQ(log.take(), (std::vector<std::string>{"M didLoad", "A willDisappear", "M willAppear", "A didDisappear",
                                                    "M didAppear"}));
    EXPECT_FALSE(presented);
    driver.settle();
    EXPECT_TRUE(presented);
    EXPECT_EQ(window->topViewController(), m);
    EXPECT_EQ(m->presentingViewController(), a);
    EXPECT_EQ(a->view()->window(), nullptr);

    m->dismissViewControllerAnimated(true);
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"M willDisappear", "A willAppear", "M didDisappear", "A didAppear"}));
    EXPECT_EQ(a->view()->window(), window);
    EXPECT_EQ(a->presentedViewController(), nullptr);

    // A screen that is not shown cannot present; nothing changes.
    auto offscreen = screen("X");
    offscreen->presentViewController(screen("Y"), false);
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), a);
}

TEST_F(ControllerLifecycleTest, TabSwitchesAndPushesInsideTabsForwardAppearance) {
    auto a = screen("A");
    auto b = screen("B");
    auto navA = std::make_shared<UINavigationController>(a);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({navA, b});
    show(tabs);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"A didLoad", "A willAppear", "A didAppear"}));

    tabs->setSelectedIndex(1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear",
                                                    "B didAppear"}));
    tabs->setSelectedIndex(0);
    log.take();

    auto detail = screen("D");
    detail->setHidesBottomBarWhenPushed(true);
    navA->pushViewController(detail, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(detail->tabBarController(), tabs);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"D didLoad", "A willDisappear", "D willAppear", "A didDisappear",
                                                    "D didAppear"}));
    // A presentation over the tab bar controller makes the shown screen disappear.
    auto m = screen("M");
    detail->presentViewController(m, false);
    EXPECT_EQ(m->presentingViewController(), tabs);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"M didLoad", "D willDisappear", "M willAppear", "D didDisappear",
                                                    "M didAppear"}));
    m->dismissViewControllerAnimated(false);
    log.take();
    navA->popViewControllerAnimated(true);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ControllerLifecycleTest, APagingContainerCarriesItsChildrenThroughAppearance) {
    auto container = screen("P");
    auto first = screen("P1");
    auto second = screen("P2");
    for (auto& page : {first, second}) {
        container->addChildViewController(page);
        container->view()->addSubview(page->view());
        page->didMoveToParentViewController(container);
    }
    EXPECT_EQ(second->parentViewController(), container);
    log.take();
    auto nav = std::make_shared<UINavigationController>(screen("A"));
    show(nav);
    log.take();
    nav->pushViewController(container, false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"A willDisappear", "P willAppear", "P1 willAppear", "P2 willAppear",
                                                    "A didDisappear", "P didAppear", "P1 didAppear", "P2 didAppear"}));
    second->removeFromParentViewController();
    EXPECT_EQ(container->childViewControllers(), (std::vector<std::shared_ptr<UIViewController>>{first}));
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"P willDisappear", "P1 willDisappear", "A willAppear",
                                                    "P didDisappear", "P1 didDisappear", "A didAppear"}));
}

class Vetoing : public UITabBarControllerDelegate {
public:
    bool shouldSelectViewController(UITabBarController& tabs, UIViewController& controller) override {
        asked.push_back(controller.title());
        return &controller != tabs.viewControllers()[2].get();
    }
    void didSelectViewController(UITabBarController&, UIViewController& controller) override {
        selected.push_back(controller.title());
    }
    std::vector<std::string> asked, selected;
};

TEST_F(ControllerLifecycleTest, TabTapsAskTheDelegate) {
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({screen("首页"), screen("会员"), screen("我的")});
    auto delegate = std::make_shared<Vetoing>();
    tabs->setDelegate(delegate);
    show(tabs);
    driver.tap("会员");
    driver.tap("我的");
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"会员", "我的"}));
    EXPECT_EQ(delegate->selected, (std::vector<std::string>{"会员"}));
    tabs->selectedViewController()->setHidesTabBar(true);  // a tab's own screen hides the tab bar
    EXPECT_FALSE(driver.isShowing("首页"));
    tabs->selectedViewController()->setHidesTabBar(false);
    EXPECT_TRUE(driver.isShowing("首页"));
}

// A screen that hides the tab bar itself as its view loads.
class HidingTheTabBar : public UIViewController {
public:
    void viewDidLoad() override { setHidesTabBar(true); }
};

// The tab bar follows the screens on the selected tab's stack: a screen
// pushed hiding the bottom bar (its flag cleared right after the push, as
// the messaging tab does) or one that hides the tab bar itself keeps it
// hidden while it is on the stack, also under the screens pushed over it;
// popped back to screens that hide nothing, the bar shows without any of
// them asking for it, and a tab whose stack hides nothing shows it.
TEST_F(ControllerLifecycleTest, TheTabBarShowsWhileNoScreenOnTheSelectedStackHidesIt) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIViewController>(UINavigationController&)> push;  // the screen pushed first
        bool hides;
    };
    auto pushedHidingBottomBar = [this](UINavigationController& nav) {
        auto detail = screen("pushed");
        detail->setHidesBottomBarWhenPushed(true);
        nav.pushViewController(detail, true);
        detail->setHidesBottomBarWhenPushed(false);
        return detail;
    };
    auto hidingItself = [](UINavigationController& nav) {
        auto detail = std::make_shared<HidingTheTabBar>();
        nav.pushViewController(detail, true);
        return detail;
    };
    auto plain = [this](UINavigationController& nav) {
        auto detail = screen("plain");
        nav.pushViewController(detail, true);
        return detail;
    };
    const Case cases[] = {
        {"pushed hiding the bottom bar", pushedHidingBottomBar, true},
        {"hiding the tab bar itself", hidingItself, true},
        {"hiding nothing", plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = screen("首页");
        auto nav = std::make_shared<UINavigationController>(root);
        auto other = std::make_shared<UINavigationController>(screen("会员"));
        other->setTitle("会员");
        auto tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({nav, other});
        show(tabs);
        c.push(*nav);
        driver.settle();
        EXPECT_EQ(tabs->tabBar()->isHidden(), c.hides);
        // A screen over it keeps the bar as it was.
        nav->pushViewController(screen("over"), true);
        EXPECT_EQ(tabs->tabBar()->isHidden(), c.hides);
        // The other tab's stack hides nothing; back on this tab its stack decides again.
        tabs->setSelectedIndex(1);
        EXPECT_FALSE(tabs->tabBar()->isHidden());
        tabs->setSelectedIndex(0);
        EXPECT_EQ(tabs->tabBar()->isHidden(), c.hides);
        nav->popViewControllerAnimated(true);
        EXPECT_EQ(tabs->tabBar()->isHidden(), c.hides);
        nav->popViewControllerAnimated(true);
        driver.settle();
        EXPECT_FALSE(tabs->tabBar()->isHidden());
        EXPECT_EQ(nav->view()->frame().height(), UIScreen::mainScreen().bounds().height() - UITabBar::height);
        driver.tap("会员");
        EXPECT_EQ(tabs->selectedIndex(), 1u);
    }
}

// A tab's first screen, as the application's tab roots are: a back item
// when its view loads, taken away again each time it is about to appear.
class RemovingItsBackItem : public UIViewController {
public:
    void viewDidLoad() override {
        navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("后退", UIBarButtonItemStyle::Plain, [] {}));
    }
    void viewWillAppear(bool) override { navigationItem().setLeftBarButtonItem(nullptr); }
};

// The bar shows the item as the screen's will-appear left it, also the first
// time a tab shows its navigation controller, whose view (and bar) loaded
// before the screen was about to appear.
TEST_F(ControllerLifecycleTest, TheBarShowsTheItemAsTheScreenLeftItOnAppearing) {
    auto first = std::make_shared<UINavigationController>(std::make_shared<RemovingItsBackItem>());
    auto second = std::make_shared<UINavigationController>(std::make_shared<RemovingItsBackItem>());
    first->setTitle("首页");
    second->setTitle("知识");
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({first, second});
    show(tabs);
    EXPECT_FALSE(driver.isShowing("后退"));
    driver.tap("知识");
    EXPECT_FALSE(driver.isShowing("后退"));
    driver.tap("首页");
    EXPECT_FALSE(driver.isShowing("后退"));
}

TEST_F(ControllerLifecycleTest, ANewTitleShowsInTheNavigationAndTabBars) {
    auto home = screen("首页");
    auto nav = std::make_shared<UINavigationController>(home);
    nav->setTitle("首页");
    auto mine = screen("我的");
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, mine});
    show(tabs);
    home->setTitle("门店首页");  // the top screen of the stack: its bar shows the new title
    nav->setTitle("门店");       // the tab's own controller: its tab shows the new title
    mine->setTitle("我的账户");
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"门店首页", "门店", "我的账户"}));
    EXPECT_EQ(mine->tabBarItem()->title, "我的账户");

    auto detail = screen("详情");
    nav->pushViewController(detail, false);
    home->setTitle("首页");  // below the top: the bar keeps the shown screen's title
    EXPECT_TRUE(driver.isShowing("详情"));
    EXPECT_FALSE(driver.isShowing("首页"));
}

}  // namespace

TEST_F(ControllerLifecycleTest, AScreenStartsBelowAnOpaqueBarOrWhenItReachesUnderNoBar) {
    struct Case {
        const char* name;
        std::shared_ptr<UIImage> picture;
        UIRectEdge edges;
        bool under;
    };
    const auto seeThrough = UIImage::imageWithColor(*UIColor::clearColor(), {1, 1});
    const auto opaque = UIImage::imageWithColor(*UIColor::blackColor(), {1, 1});
    const Case cases[] = {
        {"no picture: the bar is see-through", nullptr, UIRectEdge::All, false},
        {"a see-through picture", seeThrough, UIRectEdge::All, false},
        {"an opaque picture", opaque, UIRectEdge::All, true},
        {"no picture, a screen that reaches under no bar", nullptr, UIRectEdge::None, true},
        {"an opaque picture, a screen that reaches under no bar", opaque, UIRectEdge::None, true},
    };
    for (const auto& c : cases) {
        auto a = screen("A");
        a->setEdgesForExtendedLayout(c.edges);
        auto nav = std::make_shared<UINavigationController>(a);
        nav->navigationBar()->setBackgroundImage(c.picture, UIBarMetrics::Default);
        show(nav);
        const double barBottom = nav->navigationBar()->frame().maxY();
        EXPECT_EQ(a->view()->frame().minY(), c.under ? barBottom : 0) << c.name;
        EXPECT_EQ(a->view()->frame().maxY(), nav->view()->frame().height()) << c.name;
        // A screen pushed later starts at the same place.
        auto b = screen("B");
        b->setEdgesForExtendedLayout(c.edges);
        nav->pushViewController(b, false);
        driver.settle();
        EXPECT_EQ(b->view()->frame().minY(), c.under ? barBottom : 0) << c.name;
    }
}

// A screen pushed with the bottom bar hidden is laid out without the tab
// bar before it appears, so what it places from its view's height in
// viewDidAppear lands at the screen's bottom edge.
TEST_F(ControllerLifecycleTest, AScreenPushedOverTheTabBarHasItsFullHeightWhenItAppears) {
    class Measuring : public UIViewController {
    public:
        void viewDidAppear(bool) override { heightOnAppearing = view()->frame().height(); }
        double heightOnAppearing = 0;
    };
    auto nav = std::make_shared<UINavigationController>(screen("A"));
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({nav, screen("B")});
    show(tabs);
    auto detail = std::make_shared<Measuring>();
    detail->setEdgesForExtendedLayout(UIRectEdge::None);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, false);
    const double barBottom = nav->navigationBar()->frame().maxY();
    EXPECT_EQ(detail->heightOnAppearing, UIScreen::mainScreen().bounds().height() - barBottom);
    driver.settle();
    EXPECT_EQ(detail->view()->frame().height(), detail->heightOnAppearing);
}

// A bar item's tint colours its title.
TEST_F(ControllerLifecycleTest, ABarItemsTitleTakesTheItemsTint) {
    auto a = screen("A");
    auto exit = UIBarButtonItem::withTitle("退出", UIBarButtonItemStyle::Done, [] {});
    exit->tintColor = UIColor::whiteColor();
    a->navigationItem().setRightBarButtonItem(exit);
    a->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("返回", UIBarButtonItemStyle::Plain, [] {}));
    show(std::make_shared<UINavigationController>(a));
    auto tinted = std::dynamic_pointer_cast<UIButton>(driver.find("退出"));
    auto plain = std::dynamic_pointer_cast<UIButton>(driver.find("返回"));
    ASSERT_TRUE(tinted && plain);
    EXPECT_TRUE(*tinted->currentTitleColor() == *UIColor::whiteColor());
    EXPECT_FALSE(*plain->currentTitleColor() == *UIColor::whiteColor()) << "without a tint: the system's colour";
}
