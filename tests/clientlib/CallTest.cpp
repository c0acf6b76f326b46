// Calls of the facade against the sandbox's IM service, a peer of another
// account at the other end: an outgoing call's progress and its ends, an
// incoming call with its caller data and ring, the peer's refusal with the
// busy tone and the release 14 s later, the refusals made before the
// service, DTMF both ways, the media controls as the recording media layer
// sees them, a received picture's size (not reported) and the video ratio
// slot, and sign-out and teardown while a call rings or a release waits.

#include "tests/clientlib/CallFixture.h"

#include "clientlib/CallbackBridge.h"
#include "platform/audio/WavFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIView.h"

#include <algorithm>
#include <array>

namespace {

// These two device switches are expected on while an incoming call rings or a call is talking, and
// off again once it has ended or failed.
bool proximityOn() { return platform::UIDevice::currentDevice().isProximityMonitoringEnabled(); }
bool sleepPrevented() { return platform::UIApplication::sharedApplication().isIdleTimerDisabled(); }

// A missing or unreadable sound gives an empty vector, which repetitions counts as zero, so tests
// assert first that the sound is there.
std::vector<std::int16_t> bundledSound(const char* name) {
    auto path = platform::NSBundle::mainBundle().pathForResource(name, "wav");
    if (!path) return {};
    auto wav = platform::readWav(path->string());
    return wav ? wav->samples : std::vector<std::int16_t>{};
}

// How many whole times the sound repeats at the start of what was played.
std::size_t repetitions(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& sound) {
    // Without this check an empty sound would match at every position without moving forward, and
    // the loop would never end.
    if (sound.empty()) return 0;
    std::size_t count = 0;
    // The length is tested first, so the comparison never reads past the end. With 7 samples
    // played and a sound of 3, it compares at 0 and 3, then stops because a third copy needs 9,
    // giving 2 at most.
    while ((count + 1) * sound.size() <= played.size() &&
           std::equal(sound.begin(), sound.end(), played.begin() + static_cast<std::ptrdiff_t>(count * sound.size()))) {
        ++count;
    }
    return count;
}

// The first number of the first recorded call of that name ("name(n,...)").
std::optional<int> firstArgument(RecordingMediaLayer& media, const std::string& name) {
    for (const std::string& call : media.calls()) {
        // The added "(" keeps a longer name with the same beginning from matching. atoi stops at
        // the comma, so "send_dtmf(3,5)" gives 3.
        if (call.rfind(name + "(", 0) == 0) return std::atoi(call.c_str() + name.size() + 1);
    }
    return std::nullopt;
}

bool recorded(RecordingMediaLayer& media, const std::string& call) {
    // The list is kept in a local so that both iterators come from the same one.
    const auto calls = media.calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class CallTest : public CallFixture {
protected:
    void SetUp() override {
        CallFixture::SetUp();
        // The facade comes first because startFacade creates the service whose port the peer
        // connects to.
        startFacade();
        peer = signedInPeer(kPeer);
    }
    // A call from the facade to the peer, answered there.
    std::string talkingCall(std::uint32_t callType = rvcalltype::kVoice) {
        const std::string callId = calls->makeCallWithType(callType, kPeer);
        // The peer can ring and accept only a call it has heard of, so its incoming note is
        // awaited before the two actions.
        EXPECT_TRUE(waitForNote(*peer, "incoming(" + std::to_string(callType) + "," + callId + "," + kSelf + ")"));
        peer->core().callAction().alertingCall(callId);
        peer->core().callAction().acceptCall(callId);
        EXPECT_TRUE(waitUntil([&] {
            auto statuses = delegate->statusesOf(callId);
            return !statuses.empty() && statuses.back() == "4";
        }));
        // The facade's status 4 and the peer's note come separately. Waiting for both means that a
        // later hang-up from either end meets a call that is established on both sides.
        EXPECT_TRUE(waitForNote(*peer, "answered(" + callId + ")"));
        return callId;
    }
    // A call from the peer to the facade, ringing here.
    std::string ringingCall(const std::string& userData = "tel=13900000002;nickname=药师乙;") {
        const std::string callId = callFromPeer(*peer, userData);
        // Any recorded incoming call satisfies this wait, so a test that rings more than once must
        // clear delegate->incoming before calling here again.
        EXPECT_TRUE(waitUntil([&] { return !delegate->incoming.empty(); }));
        EXPECT_TRUE(waitForNote(*peer, "alerting(" + callId + ")")) << "the facade lets it ring";
        return callId;
    }
};

TEST_F(CallTest, AnOutgoingCallReportsItsProgressAndThePeersHangUpButNotOneOwn) {
    // Number and name are set before the call is made, since they travel in its user data, which
    // the peer reads back below.
    calls->setPhoneNumber("13800000001");
    calls->setUserName("店员甲");
    const std::string callId = calls->makeCallWithType(rvcalltype::kVoice, kPeer);
    ASSERT_FALSE(callId.empty());
    ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
    std::array<char, 128> userData{};
    peer->core().callAction().getUserData(2, userData.data(), static_cast<int>(userData.size()));
    EXPECT_STREQ(userData.data(), "tel=13800000001;nickname=店员甲;");

    peer->core().callAction().alertingCall(callId);
    // The statuses follow the peer's steps: 0 stands before it acts, 1 comes with its ringing, 4
    // with its acceptance and 11 with its hang-up.
    ASSERT_TRUE(waitForStatuses(callId, {"0", "1"}));
    peer->core().callAction().acceptCall(callId);
    ASSERT_TRUE(waitForStatuses(callId, {"0", "1", "4"}));
    // This reference points into the events vector and may dangle once another event is added, so
    // it is used only before the next wait.
    const VoIPCall& answered = delegate->events.back();
    EXPECT_EQ(answered.caller, kSelf);
    EXPECT_EQ(answered.callee, kPeer);
    // callDirect is 0 for a call placed here and 1 for one received, as the incoming call test
    // shows.
    EXPECT_EQ(answered.callDirect, 0u);
    EXPECT_TRUE(proximityOn());
    EXPECT_TRUE(sleepPrevented());

    ASSERT_TRUE(waitForNote(*peer, "answered(" + callId + ")")) << "the peer talks once the answer is acknowledged";
    peer->core().callAction().releaseCall(callId);
    ASSERT_TRUE(waitForStatuses(callId, {"0", "1", "4", "11"}));
    EXPECT_FALSE(proximityOn());
    EXPECT_FALSE(sleepPrevented());

    // One's own hang-up is not reported: the call is forgotten at once.
    const std::string second = talkingCall();
    const std::size_t seen = delegate->events.size();
    EXPECT_EQ(calls->releaseCall(second), 0);
    ASSERT_TRUE(waitForNote(*peer, "released(" + second + ",0)"));
    advance(1.0);
    // The condition never holds, so this merely keeps the main loop running for 0.2 real seconds.
    // With the virtual second before it, a late event has its chance to arrive and change the
    // count.
    waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate->events.size(), seen);
    EXPECT_FALSE(proximityOn());
}

TEST_F(CallTest, AnIncomingCallRingsOnTheLoudspeakerUntilItIsAccepted) {
    const std::vector<std::int16_t> ring = bundledSound("ring");
    ASSERT_FALSE(ring.empty()) << "ring.wav is made at build time";
    const std::string callId = ringingCall();
    ASSERT_EQ(delegate->incoming.size(), 1u);
    const CallDelegate::Incoming& incoming = delegate->incoming[0];
    EXPECT_EQ(incoming.callId, callId);
    EXPECT_EQ(incoming.account, kPeer);
    EXPECT_EQ(incoming.phone, "13900000002");
    EXPECT_EQ(incoming.name, "药师乙");
    EXPECT_EQ(incoming.callType, 0u);
    EXPECT_TRUE(proximityOn());
    EXPECT_TRUE(sleepPrevented());

    // Three seconds of ring a time: after seven it has repeated.
    advance(7.0);
    EXPECT_GE(repetitions(audio->playedSamples(), ring), 2u);
    EXPECT_EQ(audio->route(), platform::AudioRoute::Loudspeaker);

    EXPECT_EQ(calls->acceptCall(callId, rvcalltype::kVoice), 0);
    // No task runs between accepting and this check, so the ring must stop inside acceptCall
    // itself and not when the peer's answer comes.
    EXPECT_FALSE(audio->isRunning()) << "the ring stops";
    EXPECT_EQ(audio->route(), platform::AudioRoute::Earpiece);
    // An accepted incoming call reports just 4: the ringing went to the delegate as an incoming
    // call and not as a call event.
    ASSERT_TRUE(waitForStatuses(callId, {"4"}));
    EXPECT_EQ(delegate->events.back().callDirect, 1u);
    EXPECT_EQ(delegate->events.back().caller, kPeer);
    ASSERT_TRUE(waitForNote(*peer, "answered(" + callId + ")"));
    EXPECT_TRUE(proximityOn());
    EXPECT_TRUE(sleepPrevented());
}

TEST_F(CallTest, TheDelegatesRingChoiceIsPlayedAndCallerDataOfAnotherFormGivesNoNumberOrName) {
    const std::filesystem::path own = std::filesystem::temp_directory_path() / "own-ring.wav";
    // The constant sample value sets this ring apart from silence and from the bundled sound. The
    // file has to exist before the first call rings, because the delegate hands out its path.
    platform::WavData tone{8000, std::vector<std::int16_t>(400, 1234)};
    ASSERT_TRUE(platform::writeWav(own.string(), tone));
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::vector<std::int16_t> heard;  // what repeats; empty: no ring at all
    };
    // The delegate's answer has three meanings: a path plays that file, an empty string means no
    // ring, and no value falls back to the bundled ring.
    const Case cases[] = {
        {"a path", own.string(), tone.samples},
        {"an empty text", std::string(), {}},
        {"nothing", std::nullopt, bundledSound("ring")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->ring = c.answer;
        // Cleared so that ringingCall waits for this round's call and the count below is one.
        delegate->incoming.clear();
        // The audio device keeps the samples of earlier rounds, so this round's sound is what lies
        // beyond this offset.
        const std::size_t playedBefore = audio->playedSamples().size();
        const std::string callId = ringingCall("caller data of another kind");
        ASSERT_EQ(delegate->incoming.size(), 1u);
        EXPECT_FALSE(delegate->incoming[0].phone.has_value());
        EXPECT_FALSE(delegate->incoming[0].name.has_value());
        advance(7.0);
        const auto all = audio->playedSamples();
        const std::vector<std::int16_t> played(all.begin() + static_cast<std::ptrdiff_t>(playedBefore), all.end());
        if (c.heard.empty()) {
            EXPECT_TRUE(played.empty());
            EXPECT_FALSE(audio->isRunning());
        } else {
            EXPECT_GE(repetitions(played, c.heard), 2u);
        }
        // Refused by the delegate: the ring stops at once.
        EXPECT_EQ(calls->rejectCall(callId, 175603), 0);
        EXPECT_FALSE(audio->isRunning());
        EXPECT_EQ(audio->route(), platform::AudioRoute::Earpiece);
        // The reason given to rejectCall reaches the peer unchanged. Here the facade's own side is
        // told of the end with 11, unlike after releaseCall on a talking call, which reports
        // nothing.
        ASSERT_TRUE(waitForNote(*peer, "released(" + callId + ",175603)"));
        ASSERT_TRUE(waitForStatuses(callId, {"11"}));
    }
}

TEST_F(CallTest, ThePeersRefusalPlaysTheBusyToneOnceAndReleasesTheCall14SecondsLater) {
    const std::vector<std::int16_t> busy = bundledSound("busy");
    ASSERT_FALSE(busy.empty()) << "busy.wav is made at build time";
    for (bool hangUpMeanwhile : {false, true}) {
        SCOPED_TRACE(hangUpMeanwhile ? "hung up within the 14 s" : "left alone");
        const std::size_t playedBefore = audio->playedSamples().size();
        const std::string callId = calls->makeCallWithType(rvcalltype::kVoice, kPeer);
        ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
        // The peer releases without having accepted, so the facade sees a failure with a reason,
        // "2:175603", instead of the 11 that ends a talking call.
        peer->core().callAction().releaseCall(callId);  // refused while it rings
        ASSERT_TRUE(waitForStatuses(callId, {"2:175603"}));
        EXPECT_FALSE(proximityOn());

        // Stops just short of the 14 s, so the tone has had time to repeat if it were going to,
        // while the release is still to come.
        advance(13.9);
        const auto all = audio->playedSamples();
        const std::vector<std::int16_t> played(all.begin() + static_cast<std::ptrdiff_t>(playedBefore), all.end());
        EXPECT_EQ(repetitions(played, busy), 1u);
        // A count of one would also hold if a second tone had been cut short, so what follows the
        // first must be silence. The min keeps the start within range when less than one whole
        // tone was played.
        EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(std::min(busy.size(), played.size())),
                                played.end(), [](std::int16_t sample) { return sample == 0; }))
            << "played once";
        EXPECT_EQ(delegate->statusesOf(callId), std::vector<std::string>{"2:175603"});
        if (hangUpMeanwhile) {
            // The failed call is still held during the 14 s, so hanging up succeeds, and it calls
            // off the 11 that would have followed.
            EXPECT_EQ(calls->releaseCall(callId), 0);
        }
        // This brings the time since the failure to 14.1 s, just past the release.
        advance(0.2);
        const std::vector<std::string> expected =
            hangUpMeanwhile ? std::vector<std::string>{"2:175603"} : std::vector<std::string>{"2:175603", "11"};
        EXPECT_EQ(delegate->statusesOf(callId), expected);
        EXPECT_FALSE(audio->isRunning());
        // Another 20 s would bring out a second release if the timer had stayed armed. The limit
        // of two covers both rounds: failure alone, or failure and 11.
        advance(20.0);
        EXPECT_LE(delegate->statusesOf(callId).size(), 2u) << "one end per call";
    }
}

TEST_F(CallTest, DTMFGoesOutThroughTheMediaAndComesInToTheDelegate) {
    const std::string callId = talkingCall();
    EXPECT_EQ(calls->sendDTMF(callId, ""), -1);
    EXPECT_EQ(calls->sendDTMF("RV-unknown", "5"), -1);
    // Dropping what the call's setup recorded leaves the recording to the DTMF that follows.
    media->clearCalls();
    EXPECT_EQ(calls->sendDTMF(callId, "5#"), 0);
    // The channel number is chosen by the call layer, so the test reads it back from the recording
    // and then uses it to send a digit in.
    std::optional<int> channel = firstArgument(*media, "send_dtmf");
    ASSERT_TRUE(channel.has_value());
    EXPECT_TRUE(recorded(*media, "send_dtmf(" + std::to_string(*channel) + ",5)")) << "its first character";

    ASSERT_TRUE(media->fireDtmf(*channel, '7'));
    // The digit reaches the delegate through the main loop, hence the wait; it is recorded as the
    // call's id, a colon and the digit.
    ASSERT_TRUE(waitUntil([&] { return !delegate->digits.empty(); }));
    EXPECT_EQ(delegate->digits, std::vector<std::string>{callId + ":7"});
}

TEST_F(CallTest, MediaControlsReachTheMediaLayerAndItsFiguresTheModels) {
    media->clearCalls();
    // Loudspeaker, mute and the list of cameras are used here before any call exists.
    EXPECT_EQ(calls->enableLoudsSpeaker(true), 0);
    EXPECT_TRUE(recorded(*media, "set_loudspeaker_status(true)"));
    EXPECT_EQ(calls->setMute(true), 0);
    EXPECT_TRUE(calls->getMuteStatus());
    EXPECT_EQ(calls->setMute(false), 0);
    EXPECT_FALSE(calls->getMuteStatus());

    std::optional<std::vector<CameraDeviceInfo>> cameras = calls->getCameraInfo();
    ASSERT_TRUE(cameras.has_value());
    ASSERT_EQ(cameras->size(), 1u);
    EXPECT_EQ((*cameras)[0].index, 0);
    ASSERT_TRUE((*cameras)[0].capabilityArray.has_value());
    ASSERT_EQ((*cameras)[0].capabilityArray->size(), 2u);
    // The entry at index 1 is the 352x288 format that selectCamera picks further down.
    EXPECT_EQ((*cameras)[0].capabilityArray->at(1).width, 352);
    EXPECT_EQ((*cameras)[0].capabilityArray->at(1).height, 288);

    auto remote = std::make_shared<platform::UIView>();
    auto local = std::make_shared<platform::UIView>();
    // The views are handed over before the call is made, so that they are known when its video
    // starts.
    EXPECT_EQ(calls->setVideoView(remote, local), 0);
    const std::string callId = talkingCall(rvcalltype::kVideo);
    // The answer does not prove that the video is set up yet, so the first render is awaited
    // before the recording is copied.
    ASSERT_TRUE(waitUntil([&] { return firstArgument(*media, "add_render").has_value(); }));
    const auto renders = media->calls();
    EXPECT_TRUE(std::any_of(renders.begin(), renders.end(), [](const std::string& call) {
        return call.starts_with("add_render(") && call.ends_with(",true)");
    })) << "the remote view";
    EXPECT_TRUE(std::any_of(renders.begin(), renders.end(), [](const std::string& call) {
        return call.starts_with("set_local_video_window(") && call.ends_with(",true)");
    })) << "the local view";

    media->clearCalls();
    // Camera 0 with capability 1 must start a capture at 352x288, matching the list read above.
    EXPECT_EQ(calls->selectCamera(0, 1, 15, false), 0);
    const auto selected = media->calls();
    EXPECT_TRUE(std::any_of(selected.begin(), selected.end(), [](const std::string& call) {
        return call.starts_with("start_capture(") && call.find(",352,288,") != std::string::npos;
    })) << "the second format of the camera";

    MediaStatisticsInfo figures;
    // The five values all differ, so a figure copied into the wrong field of the statistic would
    // show.
    TrafficStatistics traffic{42, 1, 2, 3000, 4000};
    media->setStatistics(figures, traffic);
    std::optional<NetworkStatistic> statistic = calls->getNetworkStatisticWithCallId(callId);
    ASSERT_TRUE(statistic.has_value());
    EXPECT_EQ(statistic->duration, 42);
    EXPECT_EQ(statistic->txBytes_sim, 1);
    EXPECT_EQ(statistic->rxBytes_sim, 2);
    EXPECT_EQ(statistic->txBytes_wifi, 3000);
    EXPECT_EQ(statistic->rxBytes_wifi, 4000);
    EXPECT_FALSE(calls->getNetworkStatisticWithCallId("").has_value());
    EXPECT_FALSE(calls->getNetworkStatisticWithCallId("RV-unknown").has_value());
}

// The picture a video call receives changes its size: the call's receive
// codec takes each size, and the application is not told of it. The
// peer's hang-up, reported after the sizes on the same queue, shows that
// nothing came before it.
TEST_F(CallTest, TheReceivedPictureSizeOfAVideoCallSetsItsReceiveCodecAndIsNotReported) {
    auto remote = std::make_shared<platform::UIView>();
    auto local = std::make_shared<platform::UIView>();
    EXPECT_EQ(calls->setVideoView(remote, local), 0);
    const std::string callId = talkingCall(rvcalltype::kVideo);
    ASSERT_TRUE(waitUntil([&] { return firstArgument(*media, "add_render").has_value(); }));
    const int channel = *firstArgument(*media, "add_render");

    // The setup of the call may have set a receive codec already; clearing leaves those that the
    // two new sizes cause.
    media->clearCalls();
    ASSERT_TRUE(media->fireFrameSize(channel, 352, 288));
    ASSERT_TRUE(media->fireFrameSize(channel, 480, 640));
    std::vector<std::string> receiveCodecs;
    for (const std::string& call : media->calls()) {
        if (call.starts_with("set_receive_codec_video(")) receiveCodecs.push_back(call);
    }
    ASSERT_EQ(receiveCodecs.size(), 2u);
    // The comparison covers the channel, the 96 and the size, in the order the sizes were fired;
    // whatever follows the size is left open.
    const std::string head = "set_receive_codec_video(" + std::to_string(channel) + ",96,";
    EXPECT_TRUE(receiveCodecs[0].starts_with(head + "352,288,")) << receiveCodecs[0];
    EXPECT_TRUE(receiveCodecs[1].starts_with(head + "480,640,")) << receiveCodecs[1];

    peer->core().callAction().releaseCall(callId);
    ASSERT_TRUE(waitForStatuses(callId, {"0", "1", "4", "11"}));
    EXPECT_TRUE(delegate->ratios.empty());
}

// A size given to the application's onRemoteVideoRatioChanged slot reaches
// the delegate on the main loop, with the call, the other party's account
// and the conference flag; a size for a call the facade does not hold is
// dropped.
TEST_F(CallTest, TheVideoRatioSlotReachesTheDelegateWithTheOtherParty) {
    const std::string callId = talkingCall(rvcalltype::kVideo);
    const KWBCallbackInterface& slots = CallbackBridge::table();
    // The unknown call goes first: were its size not dropped, its entry would stand ahead of the
    // other two and the comparison below would fail.
    slots.onRemoteVideoRatioChanged("RV-unknown", 640, 480, 0);
    slots.onRemoteVideoRatioChanged(callId.c_str(), 352, 288, 0);
    // The last argument is the conference flag, so this size is recorded as "conference" and the
    // one before, with 0, as "call".
    slots.onRemoteVideoRatioChanged(callId.c_str(), 480, 640, 1);
    ASSERT_TRUE(waitUntil([&] { return delegate->ratios.size() == 2; }));
    EXPECT_EQ(delegate->ratios, (std::vector<std::string>{callId + ":" + kPeer + ":call:352x288",
                                                          callId + ":" + kPeer + ":conference:480x640"}));

    EXPECT_EQ(calls->releaseCall(callId), 0);
    ASSERT_TRUE(waitForNote(*peer, "released(" + callId + ",0)"));
}

TEST_F(CallTest, AcceptingRefusingAndReleasingCallsTheManagerDoesNotHoldAreRefused) {
    EXPECT_EQ(calls->acceptCall("RV-unknown", 0), -1);
    EXPECT_EQ(calls->rejectCall("RV-unknown", 175486), -1);
    std::optional<RVError> callback;
    std::optional<RVCallBackEntity> handedBack;
    calls->makeCallback({"", "13900000002", std::nullopt, std::nullopt},
                        [&](const RVError& error, const RVCallBackEntity& entity) {
                            callback = error;
                            handedBack = entity;
                        });
    // The refusal for the empty number is made without the service and comes on a timer, so moving
    // the virtual clock is enough.
    advance(0.5);
    ASSERT_TRUE(callback.has_value());
    EXPECT_EQ(callback->errorCode, 170002);
    EXPECT_EQ(callback->errorDescription, "主叫或被叫为空");
    EXPECT_EQ(handedBack->dest, "") << "a refusal hands back nothing but the error";
    callback.reset();
    calls->makeCallback({"13800000001", "13900000002", std::nullopt, std::string("4008000000")},
                        [&callback](const RVError& error, const RVCallBackEntity&) { callback = error; });
    // This request does go to the service, whose answer takes real time, so it is awaited and not
    // reached by moving the clock.
    ASSERT_TRUE(waitUntil([&] { return callback.has_value(); }));
    EXPECT_EQ(callback->errorCode, 200) << "the service accepts the call-back";
}

// Calls refused before they reach the service still get an id and fail half
// a second later.
class CallRefusalTest : public CallFixture {};

TEST_F(CallRefusalTest, ACallTheLibraryIsNotSetUpForFailsHalfASecondLater) {
    struct Case {
        const char* name;
        bool voice, video;
        std::uint32_t callType;
        std::int64_t reason;  // 0: placed
    };
    // The last case shows that the two settings are separate: without video calls a voice call is
    // still placed.
    const Case cases[] = {
        {"no voice calls", false, true, rvcalltype::kVoice, 170013},
        {"no video calls, a video call", true, false, rvcalltype::kVideo, 170013},
        {"no video calls, a voice call", true, false, rvcalltype::kVoice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        voiceCalls = c.voice;
        videoCalls = c.video;
        // The settings are read when the facade is made, so each case sets them first and starts
        // its own. That is why this fixture, unlike CallTest, starts nothing in SetUp.
        startFacade();
        const std::string callId = calls->makeCallWithType(c.callType, kPeer);
        ASSERT_FALSE(callId.empty());
        if (c.reason != 0) {
            EXPECT_TRUE(std::all_of(callId.begin(), callId.end(), ::isdigit)) << "the time in milliseconds";
            // The two steps bracket the half second: nothing at 0.45 s, the failure by 0.55 s.
            advance(0.45);
            EXPECT_TRUE(delegate->statusesOf(callId).empty());
            advance(0.1);
            EXPECT_EQ(delegate->statusesOf(callId), std::vector<std::string>{"2:" + std::to_string(c.reason)});
        } else {
            // The form of the id tells the two paths apart: a refused call gets digits only, a
            // placed one an id that begins with "RV".
            EXPECT_EQ(callId.rfind("RV", 0), 0u) << "the call layer's id";
            EXPECT_EQ(calls->releaseCall(callId), 0);
        }
        stopFacade();
    }
}

// Sign-out and teardown while a call rings, and while a release waits for
// its 14 s: nothing reaches the delegate afterwards and no timer is left.
TEST_F(CallTest, NothingFollowsASignOutOrTeardownWhileACallRingsOrItsReleaseWaits) {
    for (bool teardown : {false, true}) {
        for (bool ringing : {true, false}) {
            SCOPED_TRACE(std::string(teardown ? "teardown" : "sign-out") + (ringing ? ", ringing" : ", within 14 s"));
            // The first round uses the facade from SetUp. Each round ends with the facade stopped,
            // so the later three make a new one, and the old peer is dropped before the same
            // account signs in again.
            if (!device) {
                peer.reset();
                startFacade();
                peer = signedInPeer(kPeer);
            }
            std::string callId;
            if (ringing) {
                delegate->incoming.clear();
                callId = ringingCall();
                advance(1.0);
                EXPECT_TRUE(audio->isRunning());
            } else {
                callId = calls->makeCallWithType(rvcalltype::kVoice, kPeer);
                ASSERT_TRUE(waitForNote(*peer, "incoming(0," + callId + "," + kSelf + ")"));
                peer->core().callAction().releaseCall(callId);
                ASSERT_TRUE(waitForStatuses(callId, {"2:175603"}));
            }
            // Counted just before the end, after the failure of the waiting call, so that any
            // event from here on shows as a difference.
            const std::size_t seen = delegate->events.size();
            if (teardown) {
                stopFacade();
            } else {
                signOut();
            }
            EXPECT_FALSE(audio->isRunning());
            // Lets tasks already queued run before the switches are read; the virtual clock does
            // not move.
            platform::MainLoop::shared().runUntilIdle();
            EXPECT_FALSE(proximityOn());
            // The ringing call is still open at the peer, so its cancellation now reaches out to a
            // facade that has signed out or gone. In the other rounds the peer has already
            // released the call.
            if (ringing) peer->core().callAction().cancelCall(callId);
            // Real time comes first, for anything the peer's cancellation sends, and then 20
            // virtual seconds, which are past the 14 s release.
            waitUntil([] { return false; }, 0.3);
            advance(20.0);
            EXPECT_EQ(platform::MainLoop::shared().pendingCount(), 0u) << "no timer is left";
            EXPECT_EQ(delegate->events.size(), seen);
            // After a sign-out the device still exists, so it is taken down here to give the next
            // round a new start; a teardown round has done this already.
            if (!teardown) {
                peer.reset();
                stopFacade();
            }
        }
    }
}

}  // namespace
