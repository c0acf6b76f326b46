// Where the conversation's input toolbar, emoji keyboard and more panel lie
// on the screen: the toolbar row at the screen's bottom edge and the emoji
// keyboard below it at rest, whether the conversation was pushed over the
// tab bar under an opaque bar or opened under the IM console's see-through
// bar; and the more panel, which lies behind the system keyboard, hidden
// while the keyboard is up (the platform draws no keyboard).

#include "messaging/chat/ChatToolbar.h"
#include "messaging/chat/CustomEmojiView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITabBarController.h"
#include "tests/messaging/ChatFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace chattest {
namespace {

using namespace platform;

std::shared_ptr<ChatViewController> memberChat() {
    return ChatViewController::initWithData(
        {{"patientName", "张三"}, {"voipAccount", "member01"}, {"userName", "13800000000"}, {"userId", "u1"}});
}

class ChatPlacementTest : public ChatScreenTest {
protected:
    bool reachable(const std::shared_ptr<UIView>& view) const { return uitest::reachesCentre(driver, view); }
    std::shared_ptr<UIButton> toolbarButton(const std::string& label) const {
        for (const auto& view : chat->toolbar()->containerView()->subviews()) {
            auto button = std::dynamic_pointer_cast<UIButton>(view);
            if (button && button->accessibilityLabel() == label) return button;
        }
        return nullptr;
    }
};

TEST_F(ChatPlacementTest, TheToolbarRowLiesAtTheBottomEdgeWithTheEmojiKeyboardBelowIt) {
    struct Case {
        const char* name;
        bool overTheTabBar;  // else under the console's see-through bar
    };
    const Case cases[] = {
        {"pushed over the tab bar, under an opaque bar", true},
        {"under a see-through bar", false},
    };
    const CGRect screen = UIScreen::mainScreen().bounds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        if (c.overTheTabBar) {
            navigation->navigationBar()->setBackgroundImage(UIImage::imageWithColor(*UIColor::blackColor()),
                                                            UIBarMetrics::Default);
            auto tabs = std::make_shared<UITabBarController>();
            tabs->setViewControllers({navigation, std::make_shared<UIViewController>()});
            window->setRootViewController(tabs);
        } else {
            window->setRootViewController(navigation);
        }
        driver.settle();
        chat = memberChat();
        // As the messaging home pushes: the flag is set for the push only.
        chat->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(chat, false);
        chat->setHidesBottomBarWhenPushed(false);
        driver.settle();

        EXPECT_EQ(chat->view()->frameInWindow(), CGRectMake(0, 64, screen.width(), screen.height() - 64));
        const std::pair<const char*, CGRect> buttons[] = {
            {"语音", CGRectMake(5, 629, 31, 31)},
            {"表情", CGRectMake(screen.width() - 72, 629, 31, 31)},
            {"更多", CGRectMake(screen.width() - 36, 629, 31, 31)},
        };
        for (const auto& [label, frame] : buttons) {
            auto button = toolbarButton(label);
            ASSERT_TRUE(button) << label;
            EXPECT_EQ(button->frameInWindow(), frame) << label;
            EXPECT_TRUE(reachable(button)) << label << " is covered";
        }
        EXPECT_EQ(chat->inputTextView()->frameInWindow(), CGRectMake(41, 631, screen.width() - 118, 25));
        EXPECT_TRUE(reachable(chat->inputTextView())) << "the text input is covered";
        EXPECT_EQ(CustomEmojiView::shardInstance()->frameInWindow().minY(), screen.height())
            << "the emoji keyboard rests below the bottom edge";

        driver.tap("表情");
        EXPECT_EQ(CustomEmojiView::shardInstance()->frameInWindow().maxY(), screen.height())
            << "the emoji keyboard comes up to the bottom edge";
        EXPECT_TRUE(reachable(CustomEmojiView::shardInstance()->pageScroll()));
    }
}

TEST_F(ChatPlacementTest, TheMorePanelHidesBehindTheKeyboardAndShowsWhenAskedFor) {
    open(memberChat());
    driver.typeText(chat->inputTextView(), "饭后血压多少合适？");
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_FALSE(driver.isShowing("图片")) << "typing";
    driver.pressReturn();
    ASSERT_EQ(chat->messageArray().size(), 1u);
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_FALSE(driver.isShowing("图片")) << "sent with the return key";

    driver.tap("更多");
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(chat->toolbar()->toolbarDisplay(), 2);
    ASSERT_TRUE(driver.isShowing("图片")) << "asked for";
    EXPECT_TRUE(reachable(driver.findTappable("图片")));
}

}  // namespace
}  // namespace chattest
