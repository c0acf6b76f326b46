// Two clients calling each other through their IM services: the paths of a
// call from both ends (answered and hung up from either side, video,
// refusal, timers, cancel, a signed-out or unknown callee, a dropped
// connection, DTMF, packet time-out) and spoiled frames pushed into a call.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "tests/servicecore/CallTestKit.h"
#include "tests/support/callpair/CallPair.h"

namespace {

using Strings = std::vector<std::string>;
using Events = std::vector<std::uint32_t>;

constexpr std::uint32_t kCallFrame = 127;
constexpr std::uint32_t kInvite = 1, kRing = 2, kOk = 4, kAck = 6, kBye = 7, kCancel = 8, kRefuse = 10, kTrying = 13;

// True when the calls hold the wanted operations in this order (each
// wanted text is the start of a call).
bool inOrder(const Strings& calls, const Strings& wanted) {
    std::size_t next = 0;
    for (const std::string& call : calls) {
        if (next < wanted.size() && call.rfind(wanted[next], 0) == 0) ++next;
    }
    return next == wanted.size();
}

// Polls the condition for up to five seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A party's call thread arms a call's timer only after it has sent the
// call's frame and made its note, so the test cannot tell when the timer is
// set: it moves the party's clock by the timer's length until the note shows.
bool aTimerEnds(CallParty& party, std::int64_t timerMs, const std::string& note) {
    for (int round = 0; round < 25; ++round) {
        party.clock->advance(timerMs);
        if (party.waitForNote(note, 200)) return true;
    }
    return false;
}

class CallPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(alice.signIn());
        ASSERT_TRUE(bob.signIn());
    }
    void TearDown() override {
        alice.stop();
        bob.stop();
    }

    // Alice calls Bob; Bob's phone rings.
    std::string ring(int callType = kCallTypeVoice) {
        const std::string id = alice.placeCall(callType, "bob");
        EXPECT_TRUE(bob.waitForNote("incoming(" + std::to_string(callType) + "," + id + ",alice)"));
        bob.calls().alertingCall(id);
        EXPECT_TRUE(alice.waitForNote("alerting(" + id + ")"));
        return id;
    }

    // Alice calls Bob and Bob answers.
    std::string talk(int callType = kCallTypeVoice) {
        const std::string id = ring(callType);
        bob.calls().acceptCall(id);
        EXPECT_TRUE(alice.waitForNote("answered(" + id + ")"));
        EXPECT_TRUE(bob.waitForNote("answered(" + id + ")"));
        return id;
    }

    RVCallStateMachine& machineOf(CallParty& party) { return dynamic_cast<RVCallStateMachine&>(party.calls()); }

    CallParty alice{"alice"};
    CallParty bob{"bob"};
    CallRouter router{{&alice, &bob}};
};

TEST_F(CallPairTest, AVoiceCallIsHungUpFromEitherSide) {
    for (bool callerHangsUp : {true, false}) {
        const std::string id = talk();
        CallParty& leaving = callerHangsUp ? alice : bob;
        CallParty& staying = callerHangsUp ? bob : alice;
        leaving.calls().releaseCall(id);
        EXPECT_TRUE(leaving.waitForNote("released(" + id + ",0)"));
        EXPECT_TRUE(staying.waitForNote("released(" + id + ",0)"));
        // The BYE is confirmed, and then both sessions are gone.
        EXPECT_TRUE(eventually([&] { return machineOf(leaving).sessionCount() == 0; }));
        EXPECT_TRUE(eventually([&] { return machineOf(staying).sessionCount() == 0; }));
        ASSERT_TRUE(router.settle());
        EXPECT_EQ(router.deliveredTo(bob, id),
                  callerHangsUp ? (Events{kInvite, kAck, kBye}) : (Events{kInvite, kAck, kOk}));
        EXPECT_EQ(router.deliveredTo(alice, id),
                  callerHangsUp ? (Events{kTrying, kRing, kOk, kOk}) : (Events{kTrying, kRing, kOk, kBye}));
        EXPECT_EQ(alice.countOf("released(" + id + ",0)"), 1u);
        EXPECT_EQ(bob.countOf("released(" + id + ",0)"), 1u);
    }
    // Each end opened a channel, talked and closed it, once per call.
    for (CallParty* party : {&alice, &bob}) {
        const Strings calls = party->media->calls();
        EXPECT_TRUE(inOrder(calls, {"audio_create_channel(false)", "set_local_receiver(0,", "set_send_codec_audio(0,",
                                    "audio_set_send_destination(0,", "audio_start_playout(0)", "audio_stop_playout(0)",
                                    "delete_channel(0,false)", "audio_create_channel(false)", "audio_start_playout(1)",
                                    "delete_channel(1,false)"}))
            << party->account;
    }
}

TEST_F(CallPairTest, AVideoCallRunsCameraAndVideoAtBothEnds) {
    const std::string id = talk(kCallTypeVideo);
    for (CallParty* party : {&alice, &bob}) {
        EXPECT_TRUE(inOrder(party->media->calls(), {"audio_create_channel(false)", "audio_create_channel(true)",
                                                    "video_set_send_destination(", "video_start_send("}))
            << party->account;
    }
    bob.calls().releaseCall(id);
    EXPECT_TRUE(alice.waitForNote("released(" + id + ",0)"));
    EXPECT_TRUE(bob.waitForNote("released(" + id + ",0)"));
    for (CallParty* party : {&alice, &bob}) {
        EXPECT_TRUE(inOrder(party->media->calls(), {"video_start_send(", "video_stop_send(", "delete_channel("}))
            << party->account;
    }
}

TEST_F(CallPairTest, RefusalsAndCancelsEndBothEnds) {
    const std::string refused = ring();
    bob.calls().refuseCall(refused);
    EXPECT_TRUE(alice.waitForNote("released(" + refused + ",175603)"));
    EXPECT_TRUE(bob.waitForNote("released(" + refused + ",0)"));

    const std::string cancelled = ring();
    alice.calls().releaseCall(cancelled);
    EXPECT_TRUE(alice.waitForNote("released(" + cancelled + ",0)"));
    EXPECT_TRUE(bob.waitForNote("released(" + cancelled + ",0)"));
    ASSERT_TRUE(router.settle());
    EXPECT_EQ(router.deliveredTo(bob, cancelled), (Events{kInvite, kCancel}));
    EXPECT_EQ(alice.countOf("released(" + cancelled + ",0)"), 1u) << "one release for the caller";
    // The callee is told at the cancel and again at its refusal.
    EXPECT_TRUE(bob.waitForNote("released(" + cancelled + ",0)"));
    EXPECT_TRUE(eventually([&] { return bob.countOf("released(" + cancelled + ",0)") == 2u; }));
}

TEST_F(CallPairTest, CallsNobodyAnswersEndOnTheirTimers) {
    // The callee's phone never rings: the caller gives up after 35 s.
    const std::string silent = alice.placeCall(kCallTypeVoice, "bob");
    ASSERT_TRUE(bob.waitForNote("incoming(0," + silent + ",alice)"));
    EXPECT_TRUE(aTimerEnds(alice, 35000, "released(" + silent + ",171504)"));
    EXPECT_TRUE(bob.waitForNote("released(" + silent + ",0)"));

    // Ringing, the callee gives up after 60 s...
    const std::string unanswered = ring();
    EXPECT_TRUE(aTimerEnds(bob, 60000, "released(" + unanswered + ",0)"));
    EXPECT_TRUE(alice.waitForNote("released(" + unanswered + ",175603)"));

    // ...and the caller after 70 s.
    const std::string ringing = ring();
    EXPECT_TRUE(aTimerEnds(alice, 70000, "released(" + ringing + ",171504)"));
    EXPECT_TRUE(bob.waitForNote("released(" + ringing + ",0)"));
    // The call thread deletes a session after the actions that make its
    // notes: a quick test thread can read the count in between.
    EXPECT_TRUE(eventually([&] { return machineOf(alice).sessionCount() == 0; }));
}

TEST_F(CallPairTest, ASignedOutOrUnknownCalleeIsRefusedAtOnce) {
    router.setSignedIn(bob, false);
    const std::string offline = alice.placeCall(kCallTypeVoice, "bob");
    EXPECT_TRUE(alice.waitForNote("released(" + offline + ",175480)"));
    const std::string unknown = alice.placeCall(kCallTypeVoice, "nobody");
    EXPECT_TRUE(alice.waitForNote("released(" + unknown + ",175404)"));
    ASSERT_TRUE(router.settle());
    EXPECT_TRUE(router.deliveredTo(bob, offline).empty());
    EXPECT_EQ(bob.countOf("connect(200)"), 1u);
    EXPECT_TRUE(eventually([&] { return machineOf(alice).sessionCount() == 0; }));
}

TEST_F(CallPairTest, ADroppedConnectionEndsTheCallAtBothEnds) {
    const std::string id = talk();
    router.dropConnection(alice);
    EXPECT_TRUE(bob.waitForNote("released(" + id + ",0)")) << "the peer is told BYE";
    // The dropped end hears nothing more and ends on the packet time-out.
    EXPECT_TRUE(alice.media->firePacketTimeout(0));
    EXPECT_TRUE(alice.waitForNote("released(" + id + ",0)"));
    EXPECT_EQ(alice.countOf("released(" + id + ",0)"), 1u);
    // Its BYE goes unanswered; the session ends when the wait runs out.
    EXPECT_EQ(machineOf(alice).sessionCount(), 1u);
    // (The wait starts on the call thread after the note: move the clock
    // until it has run out.)
    EXPECT_TRUE(eventually([&] {
        alice.clock->advance(35000);
        return machineOf(alice).sessionCount() == 0;
    }));
    EXPECT_TRUE(eventually([&] { return machineOf(bob).sessionCount() == 0; }));
    EXPECT_EQ(alice.countOf("released(" + id + ",0)"), 1u) << "one release per call";
}

TEST_F(CallPairTest, DtmfGoesBothWaysAndAPacketTimeOutSaysBye) {
    const std::string id = talk();
    // The recording media layers stand for the path between the engines:
    // what one end sends, the other end's engine raises.
    EXPECT_EQ(alice.calls().sendDTMF(id, '5'), 0);
    EXPECT_EQ(alice.media->calls().back(), "send_dtmf(0,5)");
    EXPECT_TRUE(bob.media->fireDtmf(0, '5'));
    EXPECT_TRUE(bob.waitForNote("dtmf(" + id + ",5)"));
    EXPECT_EQ(bob.calls().sendDTMF(id, '#'), 0);
    EXPECT_EQ(bob.media->calls().back(), "send_dtmf(0,#)");
    EXPECT_TRUE(alice.media->fireDtmf(0, '#'));
    EXPECT_TRUE(alice.waitForNote("dtmf(" + id + ",#)"));

    EXPECT_TRUE(bob.media->firePacketTimeout(0));
    EXPECT_TRUE(bob.waitForNote("released(" + id + ",0)"));
    EXPECT_TRUE(alice.waitForNote("released(" + id + ",0)"));
    ASSERT_TRUE(router.settle());
    EXPECT_EQ(router.deliveredTo(alice, id), (Events{kTrying, kRing, kOk, kBye}));
}

TEST_F(CallPairTest, SpoiledFramesPushedIntoACallChangeNothing) {
    const std::string id = talk();
    CallEventDataInner unknownEvent = calltest::event(99, id);
    CallEventDataInner longId = calltest::event(kBye, std::string(65, 'x'));
    CallEventDataInner emptyId = calltest::event(kBye, "");
    calltest::PeerMedia huge;
    huge.audioAttributes = {"fmtp:" + std::string(10240, 'x'), "x:rtpmap:", "rtpmap"};
    CallEventDataInner badDescription = calltest::event(kOk, id);
    *badDescription.mutable_sdp() = calltest::peerDescription(huge);
    CallEventDataInner duplicate = calltest::event(kInvite, id);
    duplicate.set_caller("alice");
    duplicate.set_called("bob");
    *duplicate.mutable_sdp() = calltest::peerDescription();
    const std::string spoiled[] = {
        "\x05garbage",
        calltest::payloadOf(unknownEvent),
        calltest::payloadOf(longId),
        calltest::payloadOf(emptyId),
        calltest::payloadOf(badDescription),
        calltest::payloadOf(duplicate),
    };
    for (const std::string& payload : spoiled) bob.fake.push(kCallFrame, payload);
    // A frame the machine answers shows when the spoiled ones are through.
    bob.fake.push(kCallFrame, calltest::payloadOf(calltest::event(15, "barrier")));
    ASSERT_TRUE(router.waitForFrame(bob, "barrier"));
    EXPECT_EQ(machineOf(bob).sessionCount(), 1u) << "no second session";
    EXPECT_EQ(bob.countOf("incoming(0," + id + ",alice)"), 1u);
    ASSERT_TRUE(router.settle());
    EXPECT_EQ(router.deliveredTo(alice, id), (Events{kTrying, kRing, kOk})) << "nothing said about the call";

    alice.calls().releaseCall(id);
    EXPECT_TRUE(bob.waitForNote("released(" + id + ",0)")) << "the call goes on as before";
    EXPECT_TRUE(alice.waitForNote("released(" + id + ",0)"));
}

}  // namespace
