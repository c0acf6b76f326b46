// The video call screen over the sandbox's IM service with a peer of another
// staff account, on the recording media layer (one camera): an incoming
// video call presented by the messaging delegate, answered and released; an
// outgoing one through its statuses and a busy failure; the talking hint;
// a camera list that is empty; and over the engines, the peer's camera
// picture drawn in the remote view, the preview and the camera switch.

#include "clientlib/RVVoIPManager.h"
#include "media/MediaEngines.h"
#include "media/capture/IOSCaptureKWB.h"
#include "media/render/IOSDisplay.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/calls/VideoViewController.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "servicecore/source/servicecore.h"
#include "tests/messaging/CallScreenFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The flag belongs to the application and not to a screen, so it can be checked separately from
// whether the screen is still open.
bool busy() { return DemoGlobalClass::sharedInstance().isCallBusy(); }

class VideoCallScreenTest : public CallScreenTest {
protected:
    // The peer's video call to the facade; the screen the delegate presented.
    std::shared_ptr<VideoViewController> videoFromPeer(std::string& callId) {
        // The caller's details are set and the id is drawn before the call is made, so the test
        // knows the id to compare with the screen's. The wait uses EXPECT because gtest's ASSERT
        // can't be used in a function that returns a value; callers must check the result for
        // null.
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
    // The screen lies in the application frame: its status line below the
    // status bar, its bottom bar on the screen's bottom edge.
    const auto& window = *screen->view()->window();
    // A frame is relative to its parent view, so the views are converted to window coordinates
    // before they are compared with the status bar and the screen's edge.
    const auto inWindow = [&](const platform::UIView& view) { return view.convertRectToView(view.bounds(), window); };
    EXPECT_GE(inWindow(*screen->statusLabel()).minY(), platform::UINavigationBar::statusBarHeight);
    EXPECT_EQ(inWindow(*screen->remoteVideoView()).maxY(), platform::UIScreen::mainScreen().bounds().height() - 54);

    // Forgets the media calls made so far, so that those found below come from answering and not
    // from presenting the screen.
    media->clearCalls();
    driver.tap("开始视频通话");
    ASSERT_TRUE(waitForNote(*peer, "answered(" + callId + ")"));
    // The media checks wait for the talking clock, because the peer's note alone does not show
    // that this side has handled the answer.
    ASSERT_TRUE(waitForText("00:01"));
    EXPECT_TRUE(busy());
    EXPECT_TRUE(driver.isShowing("与002视频通话中"));
    EXPECT_FALSE(driver.isShowing("810002邀请您进行视频通话")) << "the status strip is hidden";
    EXPECT_FALSE(driver.isShowing("开始视频通话")) << "the incoming bar went with the answer";
    EXPECT_EQ(driver.findAllByText("结束").size(), 1u) << "the talking bar's end button alone";
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(true)").empty());
    EXPECT_FALSE(mediaCalls("add_render(").empty()) << "the remote view got the picture";
    EXPECT_FALSE(mediaCalls("set_local_video_window(").empty()) << "the local view got the preview";
    EXPECT_EQ(screen->cameraSwitchButton(), nullptr) << "one camera, no switch";
    advance(1.0);
    EXPECT_EQ(screen->timeLabel()->text(), "00:02");

    peer->core().callAction().releaseCall(callId);
    // The list is tested for being empty first, since back() on an empty vector is undefined.
    ASSERT_TRUE(waitUntil([&] { return !postedStatuses(callId).empty() && postedStatuses(callId).back() == 11; }));
    // Busy ends with the release, while the screen stays for another second; the two are checked
    // apart because they change at different times.
    EXPECT_FALSE(busy());
    EXPECT_FALSE(screen->isClosed());
    advance(1.0);
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Follows an outgoing call from waiting, through ringing, to a refusal. The closing takes two
// steps, three seconds with the busy text and one more with the hanging-up text, and the clock is
// advanced in the same two steps so that a change of either delay shows.
TEST_F(VideoCallScreenTest, AnOutgoingVideoCallShowsItsProgressAndABusyFailureEndsItAboutFourSecondsLater) {
    auto screen = VideoViewController::initWithCallerName("药师乙", kPeer, VideoViewController::kOutgoing);
    present(screen);
    const std::string callId = screen->callID();
    // The notes awaited below are built from this id, so an empty one has to stop the test here.
    ASSERT_FALSE(callId.empty());
    EXPECT_TRUE(driver.isShowing("正在等待对方接受邀请......"));
    EXPECT_TRUE(driver.isShowing("结束视频通话"));
    // The peer can only ring for a call that has reached it, so its note is awaited before
    // alertingCall.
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

// The calling side, once the peer answers: its talking bar alone, with the
// hint of the party it called.
TEST_F(VideoCallScreenTest, AnAnsweredOutgoingVideoCallShowsTheTalkingBarAloneWithTheCalleesHint) {
    auto screen = VideoViewController::initWithCallerName("药师乙", kPeer, VideoViewController::kOutgoing);
    present(screen);
    const std::string callId = screen->callID();
    // Ringing and answering act on the peer's side of the call, which exists there once this note
    // has come.
    ASSERT_TRUE(waitForNote(*peer, "incoming(1," + callId + "," + kSelf + ")"));
    peer->core().callAction().alertingCall(callId);
    peer->core().callAction().acceptCall(callId);
    ASSERT_TRUE(waitForText("00:01"));
    EXPECT_TRUE(driver.isShowing("与002视频通话中"));
    EXPECT_FALSE(driver.isShowing("结束视频通话")) << "the outgoing bar went with the answer";
    EXPECT_EQ(driver.findAllByText("结束").size(), 1u);
    driver.tap("结束");
    // Ending the call on this side has to reach the peer too, and its note shows that the release
    // was sent and not just the screen closed.
    ASSERT_TRUE(waitForNote(*peer, "released(" + callId + ",0)"));
    advance(1.0);
    EXPECT_TRUE(screen->isClosed());
}

// The accounts lie on both sides of the limit: 81000288 has more than three characters and gives
// 288, while 810 has exactly three and leaves the hint without a number. No call is placed; the
// status is posted directly with the id that was set on the screen.
TEST_F(VideoCallScreenTest, TheTalkingHintTakesTheLastThreeCharactersOfALongerAccountOnly) {
    const std::pair<const char*, const char*> rows[] = {{"81000288", "与288视频通话中"}, {"810", "与视频通话中"}};
    for (const auto& [account, hint] : rows) {
        auto screen = VideoViewController::initWithCallerName("", account, VideoViewController::kIncoming);
        screen->setCallID("RV-hint");
        present(screen);
        post("RV-hint", 4);
        EXPECT_EQ(screen->tipsLabel()->text(), hint);
        // The screen is closed before the next row presents its own, and the advance by zero gives
        // the main loop a turn.
        screen->backFront();
        advance(0.0);
    }
}

TEST_F(VideoCallScreenTest, WithoutAnyCameraTheScreenSelectsCameraZeroAndTalksWithoutASwitch) {
    // The result is set before the screen is made because the camera list is checked right after
    // its creation. The count is -1 and not 0, so a negative answer must also end as no cameras;
    // the check below accepts a missing list as well as an empty one.
    media->setResult("num_of_capture_devices", -1);
    auto screen = VideoViewController::initWithCallerName("", kPeer, VideoViewController::kIncoming);
    EXPECT_TRUE(!screen->cameraInfoArr() || screen->cameraInfoArr()->empty());
    screen->setCallID("RV-none");
    present(screen);
    post("RV-none", 4);
    EXPECT_EQ(screen->cameraSwitchButton(), nullptr);
    // Called directly, as there is no button to tap. With no camera to step to, the index has to
    // stay at 0.
    screen->switchCamera();
    EXPECT_EQ(screen->curCameraIndex(), 0);
    screen->backFront();
    screen->backFront();  // twice is harmless
    advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Here the sandbox itself places the call for one of its members, so the fixture's peer takes no
// part. The screen must treat it like a call from another terminal: the hint takes 001 from
// 920001, and ending it closes the screen after a second.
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

namespace {

// The same with the engines: the facade's calls and a peer's on media
// layers of their own over this build's voice and video engines, the two
// stand-in cameras (back and front) playing their pattern of bars.
class EngineVideoCallScreenTest : public VideoCallScreenTest {
protected:
    // The cameras are reset before the base fixture starts, so the test finds the two it counts
    // on. The second client comes after the base SetUp because it needs the running service's port
    // and the options' credentials. It signs in with a third account, apart from the base
    // fixture's peer, and has its own audio device, so the two ends of a call do not share one.
    void SetUp() override {
        platform::AVCaptureDevice::resetDevices();
        VideoCallScreenTest::SetUp();
        imtest::CoreClient::Credentials credentials;
        credentials.account = kThird;
        credentials.appKey = options.appKey;
        credentials.secret = options.appToken;
        auto peerAudio = std::make_shared<platform::StandInAudioDevice>();
        videoPeer = std::make_unique<imtest::CoreClient>(service->port(), credentials, makeMediaLayer(peerAudio));
        ASSERT_TRUE(videoPeer->login());
        videoPeer->core().callAction().Run();
    }
    void TearDown() override {
        // The client goes before the base fixture takes down the service it is connected to.
        videoPeer.reset();
        VideoCallScreenTest::TearDown();
    }
    void configure(RVDeviceImplement::Configuration& configuration) override {
        // Replaces the recording media layer with one over the engines. The audio device is copied
        // into the function, which may be called after the configuration reference is gone.
        configuration.callEnvironment = [audio = configuration.audioDevice] {
            return CallEnvironment{makeMediaLayer(audio)};
        };
    }
    // Lets the display link and the engines run until the condition holds
    // (real time: a busy machine may take many seconds to code the first
    // pictures under the sanitizers).
    bool drawUntil(const std::function<bool()>& condition) {
        // A round moves the main loop by 0.07 seconds and then waits 0.02 in real time; the wait's
        // condition is never true, so it runs its full length and gives the engines time to work.
        // The condition is tested after a round, so at least one has run, and the limit is counted
        // on the real clock, not the application's.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            advance(0.07);
            waitUntil([] { return false; }, 0.02);
            driver.settle();
            if (condition()) return true;
        }
        return false;
    }
    // Looks at the direct subviews only and returns the first of the type asked for, or null; a
    // view nested deeper is not found.
    template <typename View>
    static std::shared_ptr<View> firstOf(const std::shared_ptr<platform::UIView>& view) {
        for (const auto& subview : view->subviews())
            if (auto found = std::dynamic_pointer_cast<View>(subview)) return found;
        return nullptr;
    }

    std::unique_ptr<imtest::CoreClient> videoPeer;
};

// How far the picture's luma strays from its mean: the camera's bars show, a black picture does not.
double lumaSpread(const std::vector<std::uint8_t>& rgba) {
    // Computes the standard deviation of the brightness as the root of the mean square less the
    // squared mean. A picture of one colour gives 0, and one that is half black and half white
    // gives 127.5. Data shorter than one pixel returns 0 before the division by the pixel count.
    if (rgba.size() < 4) return 0;
    double sum = 0;
    double squares = 0;
    const std::size_t pixels = rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        // The three weights add up to 1, so the luma stays between 0 and 255; the fourth byte,
        // alpha, is left out.
        const double luma = 0.299 * rgba[4 * i] + 0.587 * rgba[4 * i + 1] + 0.114 * rgba[4 * i + 2];
        sum += luma;
        squares += luma * luma;
    }
    const double mean = sum / static_cast<double>(pixels);
    // Rounding can bring the difference slightly below zero for an even picture, and the root of
    // that would be NaN, hence the lower bound.
    return std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - mean * mean));
}

}  // namespace

TEST_F(EngineVideoCallScreenTest, ThePeersCameraPictureIsDrawnInTheRemoteViewThePreviewShowsAndTheCameraSwitches) {
    videoPeer->core().callAction().setUserData(2, "tel=13900000003;nickname=药师丙;");
    const std::string callId = videoPeer->core().callAction().NewCallId();
    videoPeer->core().callAction().makeCall(callId, 1, kSelf);
    ASSERT_TRUE(waitUntil([&] { return presented<VideoViewController>() != nullptr; }));
    auto screen = presented<VideoViewController>();
    // The list is optional, so its presence is asserted before its size is read through the arrow.
    ASSERT_TRUE(screen->cameraInfoArr().has_value());
    ASSERT_EQ(screen->cameraInfoArr()->size(), 2u) << "the back and the front camera";
    driver.settle();
    driver.tap("开始视频通话");
    ASSERT_TRUE(waitForText("00:01"));

    // Declared outside the condition so that the display found there can be used again after the
    // camera switches. The search is repeated each round, as the view may be added only once
    // pictures arrive.
    std::shared_ptr<media::IOSDisplay> display;
    ASSERT_TRUE(drawUntil([&] {
        display = firstOf<media::IOSDisplay>(screen->remoteVideoView());
        // The null test comes first. More than three pictures and a spread above 20 are both
        // needed: a count alone would also pass with black pictures.
        return display && display->presentCount() > 3 && lumaSpread(display->readPixels()) > 20;
    })) << "the peer's bars are drawn in the remote view\n"
        << driver.screenText();
    EXPECT_NE(driver.screenText().find("frames drawn"), std::string::npos) << driver.screenText();
    // Either sign of the preview is enough: a capture view directly inside the local view, or its
    // caption on the screen.
    EXPECT_TRUE(firstOf<media::IOSCaptureKWB>(screen->localVideoView()) != nullptr ||
                driver.isShowing("Camera preview"))
        << "the local preview";

    ASSERT_TRUE(screen->cameraSwitchButton());
    std::vector<std::int64_t> cameras;
    for (int tap = 0; tap < 2; ++tap) {
        // The index moves on by one and wraps at the end of the list: with two cameras it goes
        // from 0 to 1 and back to 0.
        driver.tap(screen->cameraSwitchButton());
        cameras.push_back(screen->curCameraIndex());
    }
    EXPECT_EQ(cameras, (std::vector<std::int64_t>{1, 0}));
    // Counted after the switches, so earlier pictures can't satisfy the check: more than three new
    // ones must be drawn, which shows that changing the local camera did not stop the remote
    // picture.
    const int drawn = display->presentCount();
    EXPECT_TRUE(drawUntil([&] { return display->presentCount() > drawn + 3; })) << "the picture goes on";

    driver.tap("结束");
    advance(1.0);
    EXPECT_TRUE(screen->isClosed());
}
