// The voice call screens over the sandbox's IM service with a peer of
// another staff account: an outgoing call through each status with DTMF,
// mute, hands-free and hang-up; the failure texts and when each closes;
// the call-back; an incoming call answered, held and released, or rejected;
// a second call refused while one talks; the clock's edges on the virtual
// clock; and screens that close twice or whose timers fire late.

#include "clientlib/RVVoIPManager.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/calls/VideoViewController.h"
#include "messaging/calls/VoipCallController.h"
#include "messaging/calls/VoipIncomingViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/CallScreenFixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace {

// The flag lives in a shared instance, so it outlasts any one screen. The tests read it after each
// event, and a few raise it by hand first to see who lowers it.
bool busy() { return DemoGlobalClass::sharedInstance().isCallBusy(); }

// Hidden or disabled both count as not usable. Where the difference matters, as for the mute
// button before the answer, the test asks about each one separately.
bool usable(const std::shared_ptr<platform::UIButton>& button) { return !button->isHidden() && button->isEnabled(); }

// The keypad's buttons are found by tag, the first tag plus the key's value: 0 is "0", 10 is "*"
// and 11 is "#". The result is null when no view has that tag or the view is no button.
std::shared_ptr<platform::UIButton> key(VoiceCallScreen& screen, int value) {
    return std::dynamic_pointer_cast<platform::UIButton>(
        screen.keyboardView()->viewWithTag(VoiceCallScreen::kFirstKeyTag + value));
}

// Keeps the IM service's thread busy while it lives, so that a request
// waits for its reply and what a screen shows meanwhile can be read however
// slowly the test runs.
class ServiceHold {
public:
    // Returns once the job is running on the service, so a request made afterwards has to queue
    // behind it. The job blocks until the destructor, which is why run is called from a thread of
    // its own. The future is taken before that thread starts.
    explicit ServiceHold(sandbox::im::ImService& service) {
        auto holding = holding_.get_future();
        thread_ = std::thread([this, &service] {
            service.run([this](sandbox::im::Hub&) {
                holding_.set_value();
                released_.get_future().wait();
            });
        });
        holding.wait();
    }
    // The job is let go before the join, as the thread may be inside run until the job ends. The
    // join can't be left out either: destroying a std::thread that is still joinable ends the
    // program.
    ~ServiceHold() {
        released_.set_value();
        thread_.join();
    }
    // The running job uses this object's promises through its address, so the object has to stay
    // where it was built. Deleting the copies also keeps the compiler from making moves.
    ServiceHold(const ServiceHold&) = delete;
    ServiceHold& operator=(const ServiceHold&) = delete;

private:
    // Set by the job once it runs on the service; the constructor waits for it.
    std::promise<void> holding_;
    // Set by the destructor; the job waits for it.
    std::promise<void> released_;
    std::thread thread_;
};

class VoiceCallScreenTest : public CallScreenTest {
protected:
    // A voice call to the peer, placed by the screen, presented.
    std::shared_ptr<VoipCallController> callPeer() {
        // The last argument picks the kind of call: 1 places a voice call, 2 asks for a call-back,
        // and 7, used further down, is unknown and places nothing.
        auto screen = VoipCallController::initWithCallerName("药师乙", kPeer, kPeer, 1);
        present(screen);
        return screen;
    }
    // Whether the caller's call was released (by a hang-up or a refusal).
    bool waitForRelease(imtest::CoreClient& caller, const std::string& callId) {
        return waitUntil([&] {
            const auto notes = caller.callNotes();
            // Only the front of the note is compared, so any reason after the comma passes. The
            // comma is part of the match to keep an id from matching a longer one that begins with
            // it.
            return std::any_of(notes.begin(), notes.end(),
                               [&](const std::string& note) { return note.rfind("released(" + callId + ",", 0) == 0; });
        });
    }
    // The peer calls; the incoming screen the delegate presented.
    std::shared_ptr<VoipIncomingViewController> ringFromPeer(std::string& callId) {
        // The data string gives the name and the number that the incoming screen shows.
        callId = callFromPeer(*peer, "tel=13900000002;nickname=药师乙;");
        // An ASSERT can't be used in a function that returns a value, so a timeout is recorded and
        // null returned. The tests that go on to use the screen check it first.
        EXPECT_TRUE(waitUntil([&] { return presented<VoipIncomingViewController>() != nullptr; }));
        driver.settle();
        return presented<VoipIncomingViewController>();
    }
};

}  // namespace

TEST_F(VoiceCallScreenTest, AnOutgoingCallGoesThroughEachStatusSendsDigitsMutesSwitchesAndHangsUp) {
    // Cleared before the screen exists, so the earpiece call found below was made while this call
    // was placed.
    media->clearCalls();
    auto screen = callPeer();
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(false)").empty()) << "the earpiece from the start";
    ASSERT_TRUE(screen->callid().has_value());
    const std::string callId = *screen->callid();
    EXPECT_TRUE(driver.isShowing("药师乙"));
    // The screen lies in the application frame: its status line below the
    // status bar, its hang-up button 13 points above the screen's bottom edge.
    const auto& window = *screen->view()->window();
    // Bounds are in a view's own coordinates. Converted to the window's they include the status
    // bar's offset, which the two positions below are about.
    const auto inWindow = [&](const platform::UIView& view) { return view.convertRectToView(view.bounds(), window); };
    EXPECT_EQ(inWindow(*screen->realTimeStatusLabel()).minY(), platform::UINavigationBar::statusBarHeight + 80);
    EXPECT_EQ(inWindow(*screen->hangUpButton()).maxY(), platform::UIScreen::mainScreen().bounds().height() - 13);
    ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
    EXPECT_TRUE(driver.isShowing("网络正在连接请稍后..."));
    post(callId, 0);  // the library reports it with the ringing
    EXPECT_TRUE(driver.isShowing("呼叫中..."));
    EXPECT_FALSE(screen->muteButton()->isHidden());
    EXPECT_FALSE(screen->muteButton()->isEnabled());
    EXPECT_TRUE(usable(screen->hangUpButton()));

    // Forgets the switch to the earpiece made at the start, so the one expected below has to come
    // with the ringing.
    media->clearCalls();
    peer->core().callAction().alertingCall(callId);
    ASSERT_TRUE(waitForText("等待对方接听"));
    // The first 0 is the one posted by hand above; the second 0 and the 1 come from the library
    // when the peer rings.
    EXPECT_EQ(postedStatuses(callId), (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(false)").empty());
    // An outgoing call that only rings leaves the line free; the flag goes up with the answer, as
    // checked next.
    EXPECT_FALSE(busy());

    peer->core().callAction().acceptCall(callId);
    ASSERT_TRUE(waitForText("00:01")) << "the clock reads a second at once";
    EXPECT_TRUE(busy());
    EXPECT_TRUE(usable(screen->muteButton()));
    EXPECT_TRUE(usable(screen->handfreeButton()));
    advance(1.0);
    driver.settle();
    EXPECT_TRUE(driver.isShowing("00:02"));

    // The keypad's last row: "*", "0" and "#".
    driver.tap(screen->keyboardButton());
    ASSERT_TRUE(screen->isShowKeyboard());
    EXPECT_EQ(screen->keyboardButton()->currentImage()->name(), "dial_icon_on");
    media->clearCalls();
    for (int value : {10, 0, 11}) driver.tap(key(*screen, value));
    std::vector<std::string> digits;
    // A recorded call ends with the digit and a closing bracket, so the digit is the last
    // character but one: of "...*)" the "*" is taken.
    for (const std::string& sent : mediaCalls("send_dtmf(")) digits.push_back(sent.substr(sent.size() - 2, 1));
    EXPECT_EQ(digits, (std::vector<std::string>{"*", "0", "#"}));
    driver.tap(screen->keyboardButton());
    EXPECT_FALSE(screen->isShowKeyboard());
    // The front of the subviews is drawn first and so lies lowest. The hidden keypad stays in the
    // view tree, under the picture, instead of being removed.
    EXPECT_EQ(screen->bgView()->subviews().front(), screen->keyboardView()) << "behind the background picture";

    driver.tap(screen->muteButton());
    // The library's own state is asked as well as the button's picture, so the two can't drift
    // apart unnoticed.
    EXPECT_TRUE(calls->getMuteStatus());
    EXPECT_EQ(screen->muteButton()->currentImage()->name(), "mute_icon_on");
    driver.tap(screen->muteButton());
    EXPECT_FALSE(calls->getMuteStatus());
    EXPECT_EQ(screen->muteButton()->currentImage()->name(), "mute_icon");

    // Makes the switch fail, to show that the screen takes over the new state and picture after a
    // good result and not at the tap.
    media->setResult("set_loudspeaker_status", -1);
    driver.tap(screen->handfreeButton());
    EXPECT_FALSE(screen->isLouder()) << "a refused switch changes nothing";
    EXPECT_EQ(screen->handfreeButton()->currentImage()->name(), "handsfree_icon");
    media->setResult("set_loudspeaker_status", 0);
    driver.tap(screen->handfreeButton());
    EXPECT_TRUE(screen->isLouder());
    EXPECT_EQ(screen->handfreeButton()->currentImage()->name(), "handsfree_icon_on");

    driver.tap(screen->hangUpButton());
    EXPECT_TRUE(driver.isShowing("正在挂机..."));
    ASSERT_TRUE(waitForNote(*peer, "released(" + callId + ",0)"));
    // The line is free as soon as the call is hung up, while the screen still stays for its last
    // second.
    EXPECT_FALSE(busy());
    EXPECT_EQ(presented<VoipCallController>(), screen) << "closes a second after the hang-up";
    advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->isClockRunning());
}

TEST_F(VoiceCallScreenTest, EachFailureShowsItsTextAndAllButABusyLineCloseThreeSecondsLater) {
    struct Row {
        // Posted with status 2, the failure event, as the cause of the failure.
        std::int64_t reason;
        const char* text;
        // True where the three seconds pass without a close and the screen stays until status 11,
        // the release, arrives.
        bool waitsForRelease;
    };
    // The two busy reasons share a text and are the ones that wait for the release. The last row's
    // reason has no text of its own and gets the general one.
    const Row rows[] = {{175001, "网络不给力", false},
                        {175486, "您拨叫的用户正忙，请稍后再拨", true},
                        {175603, "您拨叫的用户正忙，请稍后再拨", true},
                        {175404, "对方不在线", false},
                        {175409, "呼叫超时", false},
                        {170013, "该版本不支持此功能", false},
                        {170014, "对方版本不支持音频", false},
                        {480, "呼叫失败", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        auto screen = callPeer();
        const std::string callId = screen->callid().value_or("");
        // The call has to have reached the peer before a failure is posted by hand, so that its
        // placing is over by then.
        ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
        // Nobody answered this call, so the flag is raised by hand. Otherwise the check that the
        // failure lowers it would pass with nothing done.
        DemoGlobalClass::sharedInstance().setIsCallBusy(true);
        post(callId, 2, row.reason);
        EXPECT_TRUE(driver.isShowing(row.text));
        EXPECT_FALSE(busy());
        EXPECT_TRUE(screen->functionAreaView()->isHidden());
        EXPECT_FALSE(usable(screen->muteButton()));
        EXPECT_TRUE(usable(screen->hangUpButton()));
        advance(3.0);
        EXPECT_EQ(screen->isClosed(), !row.waitsForRelease);
        if (row.waitsForRelease) {
            post(callId, 11);
            // Moves the clock by nothing and lets what is already due run, which shows that this
            // close needs no further delay.
            advance(0.0);
            EXPECT_TRUE(screen->isClosed()) << "the release closes it";
        }
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // The failure was only posted, so the real call is still open at the peer. It is released
        // here before the next row places another.
        calls->releaseCall(callId);
    }
}

TEST_F(VoiceCallScreenTest, RealFailuresAnOfflineCalleeAndABusyLineKeptOpenUntilTheRelease) {
    auto offline = VoipCallController::initWithCallerName("药师丙", kThird, kThird, 1);
    present(offline);
    // No status is posted here by hand; the wait is for the library's own report on this call's
    // id.
    ASSERT_TRUE(waitUntil([&] { return !postedStatuses(offline->callid().value_or("")).empty(); }));
    driver.settle();
    // Either text will do, as the test is about a real failure being shown and the screen closing
    // after it, not about which reason the library gives.
    EXPECT_TRUE(driver.isShowing("对方不在线") || driver.isShowing("呼叫失败")) << driver.screenText();
    advance(3.0);
    EXPECT_TRUE(offline->isClosed());

    auto refused = callPeer();
    const std::string callId = refused->callid().value_or("");
    ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
    peer->core().callAction().releaseCall(callId);
    ASSERT_TRUE(waitForText("您拨叫的用户正忙，请稍后再拨"));
    // Well past the three seconds after which other failures close, and one short of the release
    // at 14. The 1.5 seconds below bring the total to 14.5, just beyond it.
    advance(13.0);
    EXPECT_FALSE(refused->isClosed()) << "open while the busy tone plays";
    advance(1.5);
    driver.settle();
    EXPECT_TRUE(refused->isClosed()) << "closed by the release 14 s later";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

namespace {

class NoVoiceCallScreenTest : public VoiceCallScreenTest {
protected:
    // Set in the constructor because the test framework runs SetUp after it, so the choice is
    // already made when the fixture is set up.
    NoVoiceCallScreenTest() { voiceCalls = false; }
};

}  // namespace

TEST_F(NoVoiceCallScreenTest, ACallTheLibraryIsNotSetUpForFailsAsUnsupported) {
    auto screen = callPeer();
    // The call gets an id even though it can't succeed, unlike a call of unknown type, whose
    // screen has none.
    ASSERT_TRUE(screen->callid().has_value());
    advance(0.5);
    driver.settle();
    EXPECT_TRUE(driver.isShowing("该版本不支持此功能")) << driver.screenText();
    advance(3.0);
    EXPECT_TRUE(screen->isClosed());
}

TEST_F(VoiceCallScreenTest, ACallBackAsksTheServiceAndClosesTwoSecondsAfterItsAnswer) {
    auto screen = VoipCallController::initWithCallerName("会员甲", "13900000002", "13900000002", 2);
    {
        // With the service held, its answer can't replace the text for the request under way
        // before that text is read. The block has to end before the wait below, or no answer would
        // come.
        ServiceHold whileTheServiceIsBusy(*service);
        present(screen);
        EXPECT_TRUE(driver.isShowing("正在回拨..."));
        EXPECT_TRUE(screen->functionAreaView()->isHidden());
        // A call-back is a request to the service and not a call of the library's, so the screen
        // has no call id to follow.
        EXPECT_FALSE(screen->callid().has_value());
    }
    ASSERT_TRUE(waitForText("回拨呼叫成功,请注意接听系统来电"));
    advance(2.0);
    EXPECT_TRUE(screen->isClosed());

    // Without a signed-in account the library refuses the request itself.
    DemoGlobalClass::sharedInstance().setUserName(std::nullopt);
    auto refused = VoipCallController::initWithCallerName("会员甲", "13900000002", "13900000002", 2);
    present(refused);
    advance(0.5);
    driver.settle();
    // The library's error code and description stand in one label, parted by a carriage return, so
    // the label's text is compared whole.
    EXPECT_EQ(refused->realTimeStatusLabel()->text(), "errorCode:170002\rerrorDescription:主叫或被叫为空");
    advance(2.0);
    EXPECT_TRUE(refused->isClosed());
}

TEST_F(VoiceCallScreenTest, EventsOfAnotherCallAndACallNeverPlacedChangeNothing) {
    auto screen = callPeer();
    const std::string callId = screen->callid().value_or("");
    post(callId, 0);
    // On the screen's own call 4 would start the clock and 11 would close the screen. Both have to
    // be dropped because the id differs.
    post("RV-another", 4);
    post("RV-another", 11);
    EXPECT_TRUE(driver.isShowing("呼叫中..."));
    EXPECT_FALSE(screen->isClockRunning());
    calls->releaseCall(callId);
    // Takes the first screen away at once, so that the next one is presented on the root.
    screen->backFronts();

    // An unknown call type places nothing; its screen waits for the hang-up.
    auto unplaced = VoipCallController::initWithCallerName("药师乙", kPeer, kPeer, 7);
    present(unplaced);
    EXPECT_TRUE(driver.isShowing("对方不在线或网络不给力"));
    EXPECT_FALSE(unplaced->callid().has_value());
    // The screen has no id at all, which must not be taken for an empty one. A call whose id
    // really is empty does follow such events, as a later test shows.
    post("", 4);
    EXPECT_FALSE(unplaced->isClockRunning()) << "no call id matches no event";
    // Longer than the three seconds after which a failed call closes, so a close timer started by
    // mistake would show.
    advance(5.0);
    EXPECT_FALSE(unplaced->isClosed());
    driver.tap(unplaced->hangUpButton());
    advance(1.0);
    EXPECT_TRUE(unplaced->isClosed());
}

TEST_F(VoiceCallScreenTest, TheClockCarriesMinutesAndHoursAndWrapsAfterHour23) {
    auto screen = callPeer();
    const std::string callId = screen->callid().value_or("");
    // The answer is posted by hand, as the clock needs only the event and no talking peer.
    post(callId, 4);
    post(callId, 4);  // a second answer starts no second timer
    struct Step {
        double seconds;
        const char* shown;
    };
    // The clock starts at 00:01, so 58 seconds give 00:59. From 01:00, which is 60 seconds, 3539
    // more make 3599 or 59:59. From one hour, 22 hours and 3599 seconds more make 86399 or
    // 23:59:59. The next second wraps to zero, and the hour part goes away again.
    const Step steps[] = {{58, "00:59"}, {1, "01:00"}, {3539, "59:59"}, {1, "01:00:00"}, {22 * 3600 + 3599, "23:59:59"},
                          {1, "00:00"}};
    for (const Step& step : steps) {
        advance(step.seconds);
        EXPECT_EQ(screen->realTimeStatusLabel()->text(), step.shown);
    }
    calls->releaseCall(callId);
}

TEST_F(VoiceCallScreenTest, AReleaseBetweenTheHangUpAndItsTimerClosesOnceAndLateTimersDoNothing) {
    auto screen = callPeer();
    const std::string callId = screen->callid().value_or("");
    answerAtPeer(callId);
    ASSERT_TRUE(waitForText("00:01"));
    driver.tap(screen->hangUpButton());
    // The hang-up has a close due in a second. The release arrives first and closes the screen
    // without that wait, so the timer later finds it closed.
    post(callId, 11);
    advance(0.0);
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    screen->backFronts();  // closing again is harmless

    // A screen gone before its timers: they find nothing to change.
    std::weak_ptr<VoipCallController> gone = screen;
    auto second = callPeer();
    const std::string secondId = second->callid().value_or("");
    // Drops the test's own reference while the hang-up's timer is still to come. The screen being
    // gone right after shows that neither the timer nor its place among the observers keeps it
    // alive.
    screen.reset();
    EXPECT_TRUE(gone.expired());
    driver.tap(second->hangUpButton());
    // Closes by hand directly after the hang-up, so that what the hang-up left for later outlives
    // the screen.
    second->backFronts();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    std::weak_ptr<VoipCallController> secondGone = second;
    second.reset();
    // Stands for another call that began meanwhile. The timers of the closed screen fire in the
    // two seconds below and must not lower it.
    DemoGlobalClass::sharedInstance().setIsCallBusy(true);
    advance(2.0);
    EXPECT_TRUE(secondGone.expired());
    EXPECT_TRUE(busy()) << "the late release left the flag of another call alone";
    calls->releaseCall(secondId);
}

TEST_F(VoiceCallScreenTest, AnIncomingCallIsAnsweredWithTypeOneButStaysVoiceAndShowsHoldTexts) {
    media->clearCalls();
    std::string callId;
    auto screen = ringFromPeer(callId);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->status(), VoipIncomingViewController::kRinging);
    const auto& window = *screen->view()->window();
    EXPECT_EQ(screen->lblIncoming()->convertRectToView(screen->lblIncoming()->bounds(), window).minY(),
              platform::UINavigationBar::statusBarHeight + 80)
        << "below the status bar";
    EXPECT_TRUE(driver.isShowing("药师乙"));
    EXPECT_TRUE(driver.isShowing("13900000002"));
    EXPECT_FALSE(busy()) << "ringing is not busy";

    driver.tap(screen->answerButton());
    EXPECT_TRUE(driver.isShowing("正在接听..."));
    EXPECT_TRUE(screen->answerButton()->isHidden());
    EXPECT_FALSE(screen->functionAreaView()->isHidden());
    // The tap changes the screen at once, but the answer itself goes out a moment later, so the
    // peer has heard nothing yet.
    EXPECT_FALSE(hasNote(*peer, "answered(" + callId + ")"));
    // Cleared between the tap and the delayed answer, so the loudspeaker calls found below belong
    // to the answering.
    media->clearCalls();
    advance(0.1);
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(true)").empty()) << "on just before the answer";
    ASSERT_TRUE(waitForNote(*peer, "answered(" + callId + ")"));
    ASSERT_TRUE(waitForText("00:01"));
    EXPECT_TRUE(busy());
    EXPECT_FALSE(mediaCalls("set_loudspeaker_status(false)").empty()) << "off at the answered event";
    EXPECT_TRUE(mediaCalls("video_").empty()) << "the call stays voice: no video channel";
    for (const std::string& channel : mediaCalls("audio_create_channel("))
        EXPECT_EQ(channel.find("true"), std::string::npos) << channel;

    // These statuses lend the status line a text until the clock writes there again. After 6, for
    // example, the hold text stands for one second and then the time is back.
    const std::pair<std::uint32_t, const char*> texts[] = {{6, "呼叫保持..."},
                                                           {7, "呼叫被对方保持..."},
                                                           {8, "呼叫恢复..."},
                                                           {9, "呼叫被对方恢复..."},
                                                           {10, "呼叫被转移..."}};
    for (const auto& [status, text] : texts) {
        post(callId, status);
        EXPECT_TRUE(driver.isShowing(text)) << status;
        advance(1.0);
        EXPECT_FALSE(driver.isShowing(text)) << "the clock's next tick replaces it";
    }

    peer->core().callAction().releaseCall(callId);
    // The emptiness is tested first because back() on an empty vector is undefined. Waiting for
    // the posted 11 makes sure the flag is read after the release has been told.
    ASSERT_TRUE(waitUntil([&] { return !postedStatuses(callId).empty() && postedStatuses(callId).back() == 11; }));
    EXPECT_FALSE(busy());
    advance(1.0);
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A caller that gives up while the call rings is told as released at its
// cancel and again at the refusal that follows: each incoming screen closes
// once whether one or both releases reach it, the line is free, and the next
// call rings on a screen of its own.
TEST_F(VoiceCallScreenTest, ACallCancelledWhileItRingsClosesItsScreenOnceAndTheNextCallRings) {
    // Each call type is run through in turn, and the first screen is taken as a plain view
    // controller so the steps suit whichever screen the type brings.
    for (const std::uint32_t callType : {0u, 1u}) {
        SCOPED_TRACE(callType);
        // Both fields are there but empty, so the screen falls back to the caller's account.
        peer->core().callAction().setUserData(2, "tel=;nickname=;");
        const std::string callId = peer->core().callAction().NewCallId();
        peer->core().callAction().makeCall(callId, static_cast<int>(callType), kSelf);
        ASSERT_TRUE(waitUntil([&] { return root->presentedViewController() != nullptr; }));
        driver.settle();
        auto screen = root->presentedViewController();
        EXPECT_TRUE(driver.isShowing(kPeer)) << "the caller's account under an empty name";
        peer->core().callAction().cancelCall(callId);
        ASSERT_TRUE(waitUntil([&] { return !postedStatuses(callId).empty() && postedStatuses(callId).back() == 11; }));
        post(callId, 11);  // the second release, should it come through
        EXPECT_FALSE(busy());
        advance(1.0);
        driver.settle();
        EXPECT_EQ(root->presentedViewController(), nullptr);

        std::string next;
        auto ringing = ringFromPeer(next);
        ASSERT_TRUE(ringing);
        // The first screen is still held by the test, so the new one can't have been given its
        // address and the comparison of pointers is sound.
        EXPECT_NE(std::static_pointer_cast<platform::UIViewController>(ringing), screen);
        // Longer than the one second a released screen takes to close, so a leftover timer of the
        // first screen would have fired by now.
        advance(2.0);
        EXPECT_EQ(presented<VoipIncomingViewController>(), ringing) << "no late close of the first screen takes it";
        driver.tap(ringing->rejectButton());
        ASSERT_TRUE(waitForRelease(*peer, next));
    }
}

// A call's id is whatever text its invitation named, the empty one too: the
// incoming voice and video screens follow the events of such a call like any
// other's.
TEST_F(VoiceCallScreenTest, IncomingScreensOfACallWithAnEmptyCallIdFollowItsEvents) {
    struct Screen {
        std::shared_ptr<platform::UIViewController> screen;
        // The loop knows a screen only as a UIViewController, so each class's own clock and close
        // checks are wrapped in functions. Those hold the screen as well, which keeps it alive
        // after it closes.
        std::function<bool()> clockRuns;
        std::function<bool()> closed;
    };
    auto voice = VoipIncomingViewController::initWithName(std::string("药师乙"), std::string("13900000002"), "");
    auto video = VideoViewController::initWithCallerName("", kPeer, VideoViewController::kIncoming);
    // An id that is set and empty, which is not the same as no id: events posted with an empty id
    // belong to this call.
    video->setCallID("");
    const Screen screens[] = {
        {voice, [voice] { return voice->isClockRunning(); }, [voice] { return voice->isClosed(); }},
        {video, [video] { return video->isClockRunning(); }, [video] { return video->isClosed(); }},
    };
    for (const Screen& shown : screens) {
        present(shown.screen);
        post("", 4);
        EXPECT_TRUE(shown.clockRuns());
        EXPECT_TRUE(driver.isShowing("00:01"));
        post("RV-another", 11);
        // The second in which the screen's own release would close it, as the last step of the
        // loop shows.
        advance(1.0);
        EXPECT_FALSE(shown.closed()) << "another call's release";
        post("", 11);
        advance(1.0);
        EXPECT_TRUE(shown.closed());
    }
}

TEST_F(VoiceCallScreenTest, ARejectedCallClosesAtOnceAndASecondCallWhileTalkingIsRefusedAsBusy) {
    std::string callId;
    auto screen = ringFromPeer(callId);
    ASSERT_TRUE(screen);
    // A rejection closes the screen without the second's wait that follows a hang-up or the other
    // side's release.
    driver.tap(screen->rejectButton());
    EXPECT_TRUE(screen->isClosed());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The refusal goes out as declined (603), which the caller's call layer
    // reports as 175603.
    ASSERT_TRUE(waitForNote(*peer, "released(" + callId + ",175603)"));

    // Talking with the peer; a third account calls meanwhile.
    std::string talking;
    auto answered = ringFromPeer(talking);
    ASSERT_TRUE(answered);
    driver.tap(answered->answerButton());
    // Lets the delayed answer go out; the tap alone doesn't send it.
    advance(0.1);
    ASSERT_TRUE(waitForText("00:01"));
    auto third = signedInPeer(kThird);
    // Counted before the third account calls, so any ring for that call would raise the number.
    const std::size_t played = audio->playedSamples().size();
    const std::string refused = callFromPeer(*third, "tel=13900000003;nickname=药师丙;");
    // The call layer reports a refusal to the caller, whatever the reason given.
    ASSERT_TRUE(waitForRelease(*third, refused));
    EXPECT_EQ(presented<VoipIncomingViewController>(), answered) << "no second screen";
    EXPECT_EQ(answered->presentedViewController(), nullptr);
    EXPECT_EQ(audio->playedSamples().size(), played) << "no ring";
    // Asks the delegate directly. The answer has to be a string that is present and empty, not a
    // missing one.
    EXPECT_EQ(
        DeviceDelegateHelper::sharedInstance()->onIncomingCallReceived("RV-x", kThird, std::nullopt, std::nullopt, 0),
        std::optional<std::string>(""))
        << "an empty ring path while busy";
    driver.tap(answered->hangUpButton());
    EXPECT_FALSE(busy());
}

TEST_F(VoiceCallScreenTest, ReceivedDigitsAndPictureSizesChangeNothing) {
    auto screen = callPeer();
    const std::string callId = screen->callid().value_or("");
    post(callId, 0);
    // Counts the posted events, so a notification made from either of the two calls below would
    // show even if the screen ignored it.
    const std::size_t before = posted.size();
    DeviceDelegateHelper::sharedInstance()->onReceiveFrom(callId, "5");
    DeviceDelegateHelper::sharedInstance()->onCallVideoRatioChanged(callId, kPeer, false, 640, 480);
    driver.settle();
    EXPECT_EQ(posted.size(), before);
    EXPECT_TRUE(driver.isShowing("呼叫中..."));
    EXPECT_FALSE(busy());
    calls->releaseCall(callId);
}

// The incoming call shows the name its data carries and nothing else: a
// caller that sends none has no name above its number, even when the
// address book knows its account.
TEST_F(VoiceCallScreenTest, AnIncomingCallWithoutANameShowsOnlyTheNumber) {
    // The unnamed stream closes at the end of the statement, so the whole card is on disk before
    // the address book is asked for anything.
    std::ofstream(platform::Paths::dataDirectory() / "contacts.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵药师\r\nTEL:" << kPeer << "\r\nEND:VCARD\r\n";
    AddressBookManager::sharedInstance().clearAllData();
    // The name field is left out altogether here, where the cancelled call above sent it empty.
    const std::string callId = callFromPeer(*peer, "tel=13900000002;");
    ASSERT_TRUE(waitUntil([&] { return presented<VoipIncomingViewController>() != nullptr; }));
    driver.settle();
    EXPECT_FALSE(driver.isShowing("赵药师"));
    EXPECT_TRUE(driver.isShowing("13900000002"));
    driver.tap(presented<VoipIncomingViewController>()->rejectButton());
    ASSERT_TRUE(waitForRelease(*peer, callId));
    // The address book is a shared instance, so the contact is dropped again and can't reach a
    // later test.
    AddressBookManager::sharedInstance().clearAllData();
}
