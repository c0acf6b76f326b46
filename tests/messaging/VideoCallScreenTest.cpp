// The video call screen over the sandbox's IM service with a peer of another
// staff account, on the recording media layer (one camera): an incoming
// video call presented by the messaging delegate, answered and released; an
// outgoing one through its statuses and a busy failure; the talking hint;
// a camera list that is empty.

#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/calls/VideoViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "tests/messaging/CallScreenFixture.h"

namespace {

bool busy() { return DemoGlobalClass::sharedInstance().isCallBusy(); }

class VideoCallScreenTest : public CallScreenTest {
protected:
    // The peer's video call to the facade; the screen the delegate presented.
    std::shared_ptr<VideoViewController> videoFromPeer(std::string& callId) {
        peer->core().callAction().setUserData(2, "tel=13900000002;nickname=药师乙;");
        callId = peer->core().callAction().NewCallId();
        peer->core().callAction().makeCall(callId, 1, kSelf);
        EXPECT_TRUE(waitUntil([&] { return presented<VideoViewController>() != nullptr; }));
        driver.settle();
        return presented<VideoViewController>();
    }
};

}  // namespace

TEST_F(VideoCallScreenTest, AnIncomingVideoCallIsAnsweredTalksWithItsClockAndClosesASecondAfterTheRelease) {
    std::string callId;
    auto screen = videoFromPeer(callId);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->callID(), callId);
    EXPECT_TRUE(driver.isShowing("810002邀请您进行视频通话"));
    EXPECT_TRUE(driver.isShowing("开始视频通话"));
    EXPECT_TRUE(driver.isShowing("结束"));
    EXPECT_EQ(screen->localVideoView()->frame().origin.y, 330) << "a screen taller than 480 points";

    media->clearCalls();
    driver.tap("开始视频通话");
    ASSERT_TRUE(waitForNote(*peer, "answered(" + callId + ")"));
    ASSERT_TRUE(waitForText("00:01"));
    EXPECT_TRUE(busy());
    EXPECT_TRUE(driver.isShowing("与002视频通话中"));
    EXPECT_FALSE(driver.isShowing("810002邀请您进行视频通话")) << "the status strip is hidden";
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(true)").empty());
    EXPECT_FALSE(mediaCalls("add_render(").empty()) << "the remote view got the picture";
    EXPECT_FALSE(mediaCalls("set_local_video_window(").empty()) << "the local view got the preview";
    EXPECT_EQ(screen->cameraSwitchButton(), nullptr) << "one camera, no switch";
    advance(1.0);
    EXPECT_EQ(screen->timeLabel()->text(), "00:02");

    peer->core().callAction().releaseCall(callId);
    ASSERT_TRUE(waitUntil([&] { return !postedStatuses(callId).empty() && postedStatuses(callId).back() == 11; }));
    EXPECT_FALSE(busy());
    EXPECT_FALSE(screen->isClosed());
    advance(1.0);
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(VideoCallScreenTest, AnOutgoingVideoCallShowsItsProgressAndABusyFailureEndsItAboutFourSecondsLater) {
    auto screen = VideoViewController::initWithCallerName("药师乙", kPeer, VideoViewController::kOutgoing);
    present(screen);
    const std::string callId = screen->callID();
    ASSERT_FALSE(callId.empty());
    EXPECT_TRUE(driver.isShowing("正在等待对方接受邀请......"));
    EXPECT_TRUE(driver.isShowing("结束视频通话"));
    ASSERT_TRUE(waitForNote(*peer, "incoming(1," + callId + "," + kSelf + ")"));
    peer->core().callAction().alertingCall(callId);
    ASSERT_TRUE(waitForText("等待对方接听"));

    peer->core().callAction().releaseCall(callId);  // refused while it rings
    ASSERT_TRUE(waitForText("您拨叫的用户正忙，请稍后再拨"));
    advance(3.0);
    EXPECT_TRUE(driver.isShowing("正在挂机...")) << "ended after 3 seconds";
    EXPECT_FALSE(screen->isClosed());
    advance(1.0);
    EXPECT_TRUE(screen->isClosed()) << "closed a second later";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(VideoCallScreenTest, TheTalkingHintTakesTheLastThreeCharactersOfALongerAccountOnly) {
    const std::pair<const char*, const char*> rows[] = {{"81000288", "与288视频通话中"}, {"810", "与视频通话中"}};
    for (const auto& [account, hint] : rows) {
        auto screen = VideoViewController::initWithCallerName("", account, VideoViewController::kIncoming);
        screen->setCallID("RV-hint");
        present(screen);
        post("RV-hint", 4);
        EXPECT_EQ(screen->tipsLabel()->text(), hint);
        screen->backFront();
        advance(0.0);
    }
}

TEST_F(VideoCallScreenTest, WithoutAnyCameraTheScreenSelectsCameraZeroAndTalksWithoutASwitch) {
    media->setResult("num_of_capture_devices", -1);
    auto screen = VideoViewController::initWithCallerName("", kPeer, VideoViewController::kIncoming);
    EXPECT_TRUE(!screen->cameraInfoArr() || screen->cameraInfoArr()->empty());
    screen->setCallID("RV-none");
    present(screen);
    post("RV-none", 4);
    EXPECT_EQ(screen->cameraSwitchButton(), nullptr);
    screen->switchCamera();
    EXPECT_EQ(screen->curCameraIndex(), 0);
    screen->backFront();
    screen->backFront();  // twice is harmless
    advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(VideoCallScreenTest, ADemonstrationMembersVideoCallOpensTheVideoScreenAndTalks) {
    const sandbox::im::AdminAnswer placed = service->admin({"call", "920001", kSelf, "video"});
    ASSERT_TRUE(placed.ok) << placed.text;
    ASSERT_TRUE(waitUntil([&] { return presented<VideoViewController>() != nullptr; }));
    driver.settle();
    EXPECT_TRUE(driver.isShowing("920001邀请您进行视频通话"));
    driver.tap("开始视频通话");
    ASSERT_TRUE(waitForText("00:01"));
    EXPECT_TRUE(driver.isShowing("与001视频通话中"));
    driver.tap("结束");
    advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}
