// The call-back screen's request to the IM service (the fake, over TCP):
// taken (200) it says the call is coming; refused for an empty number
// (170002) it shows nothing more; a screen gone before the answer is left
// alone.

#include "CallBackAction.pb.h"
#include "app/core/UserInfo.h"
#include "messaging/calls/ConversationVC.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/messaging/MessagingFixture.h"

namespace {

using namespace platform;

// The request type by which requestsOf picks the call-backs out of everything the service
// received.
constexpr std::uint32_t kCallBackRequest = 56;

// Signs in and puts a plain root under the call-back screen, so that a test can pop the screen
// again. The user name set here is what the request carries as the caller.
class CallBackIMTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        signIn();
        UserInfo::sharedInstance().setUserName(std::string("13800138000"));
        navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
    }
    // Opening the screen is enough to ask for the call; no test here taps a button.
    std::shared_ptr<ConversationVC> open(const std::string& telephone) {
        auto screen = ConversationVC::initWithData({{"patientName", "陈一"}, {"telephone", telephone}});
        navigation->pushViewController(screen, false);
        driver.settle();
        return screen;
    }
    // The label exists from the start and joins the view only once the service has taken the call,
    // so having a superview is the sign to look for.
    bool showsStatus(const ConversationVC& screen) const { return screen.labelText2()->superview() != nullptr; }

    ScreenDriver driver;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(CallBackIMTest, ATakenCallBackSaysTheCallIsComing) {
    auto screen = open("13900000001");
    EXPECT_TRUE(driver.isShowing("400-601-8118"));
    // The answer comes over TCP in real time, so it has to be waited for; settling the screen
    // alone would not bring it.
    ASSERT_TRUE(waitUntil([&] { return showsStatus(*screen); }));
    EXPECT_EQ(screen->labelText2()->text(), "即将来电,请注意接听");
    EXPECT_TRUE(driver.isShowing("即将来电,请注意接听"));
    const auto asked = requestsOf(kCallBackRequest);
    ASSERT_EQ(asked.size(), 1u);
    CallBackActionInner request;
    // Parse returns 0 on success. The staff member's user name must arrive as caller and the
    // member's telephone as called, not the other way round.
    ASSERT_EQ(MsgLiteBuffer::Parse(&request, asked[0].plainData), 0);
    EXPECT_EQ(request.caller(), "13800138000");
    EXPECT_EQ(request.called(), "13900000001");
}

TEST_F(CallBackIMTest, ARefusedCallBackShowsNothingBelowTheNumber) {
    struct Case {
        std::string staff;
        std::string member;
    };
    // One number is left empty at a time: first the called one, then the caller's.
    for (const Case& c : {Case{"13800138000", ""}, Case{"", "13900000001"}}) {
        UserInfo::sharedInstance().setUserName(c.staff);
        auto screen = open(c.member);
        settleBriefly();
        settleBriefly();
        EXPECT_FALSE(showsStatus(*screen));
        EXPECT_TRUE(driver.isShowing("400-601-8118"));
        navigation->popViewControllerAnimated(false);
    }
    // Neither case gets as far as the service: no call-back request is recorded for them.
    EXPECT_TRUE(requestsOf(kCallBackRequest).empty());
}

TEST_F(CallBackIMTest, AScreenGoneBeforeTheAnswerIsLeftAlone) {
    // The returned pointer is dropped, so once the screen is popped the test itself holds nothing
    // that would keep it alive.
    open("13900000001");
    navigation->popViewControllerAnimated(false);
    driver.settle();
    // Waiting for the request to reach the service makes sure that an answer is really due after
    // the screen has gone.
    ASSERT_TRUE(waitUntil([&] { return !requestsOf(kCallBackRequest).empty(); }));
    settleBriefly();
    EXPECT_FALSE(driver.isShowing("即将来电,请注意接听"));
}

}  // namespace
