// Call frames through the sandbox's IM service between bare clients: each
// frame acknowledged with its request number, an invite delivered to the
// called account naming the caller from the login in its caller and called
// fields, later frames to the other
// party only, refusals for unknown and signed-out accounts, the limit on
// calls, and the peers told when a party drops; descriptions pointed at the
// media relay, demonstration members answering with a tone, the admin call;
// the calls of voice meeting rooms: refusals (707 no such room, 708 a wrong
// password), an auto-close room dissolved as its creator leaves, a removed
// member's call ended, an invited account rung from the room.

#include <gtest/gtest.h>

#include "CallEventData.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "SipMessageCmdData.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/ImServiceFixture.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/Hub.h"

namespace imtest {
namespace {

// The type number under which call frames are both sent and pushed back, so sendFrame and
// pushes(kCallFrame, n) share it.
constexpr std::uint32_t kCallFrame = 127;
// Values of callevent. kOk has two uses in these tests: it answers an invite, and it confirms a
// BYE, so what a 4 means depends on the state of the call.
constexpr std::uint32_t kInvite = 1, kRing = 2, kOk = 4, kAck = 6, kBye = 7, kCancel = 8, kRefuse = 10;

// A frame as a client sends it. The caller is deliberately false: a test that then reads the real
// account in a pushed invite shows that the service took it from the login.
CallEventDataInner frame(std::uint32_t callevent, const std::string& callId, const std::string& called = "") {
    CallEventDataInner event;
    event.set_callevent(callevent);
    event.set_callid(callId);
    // Left unset for frames after the invite, which the service matches to their call by the call
    // id.
    if (!called.empty()) event.set_called(called);
    event.set_caller("forged");
    return event;
}

// A description of audio (PCMU, or G729 alone) at 127.0.0.1 and the port.
SessionDesProtocolInner described(int port, bool pcmu = true) {
    SessionDesProtocolInner description;
    description.mutable_ownercre()->set_sessionid(7);
    description.mutable_ownercre()->set_sessionver(0);
    description.mutable_ownercre()->set_connaddr("127.0.0.1");
    ConnInfoInner* connection = description.mutable_conninfo();
    connection->set_connnettype("IN");
    connection->set_connaddrtype("IP4");
    connection->set_connaddr("127.0.0.1");
    MediaDesNameAddrInner* audio = description.mutable_audiomediadesnameaddr();
    audio->set_mediatype("audio");
    audio->set_mediaport(std::to_string(port));
    audio->set_mediaprotocol("audio");
    // Static RTP payload types: 0 is PCMU, 18 is G729.
    audio->add_mediaformat()->set_formatcontent(pcmu ? "0" : "18");
    return description;
}

// The audio port is text in the description; std::stoi throws when it is empty or not a number, so
// the event must carry an audio description.
int describedPort(const CallEventDataInner& event) {
    return std::stoi(event.sdp().audiomediadesnameaddr().mediaport());
}

// Reads a pushed call frame straight from the envelope's data, with no key, unlike the room
// notices. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
// value; after a failed parse the test goes on with what was read.
CallEventDataInner decoded(const MsgLiteInner& envelope) {
    CallEventDataInner event;
    EXPECT_EQ(MsgLiteBuffer::Parse(&event, envelope.protodata()), 0);
    // A push answers no request, so it must not carry a client request number.
    EXPECT_FALSE(envelope.has_protoclientno());
    return event;
}

class ImCallRoutingTest : public ImServiceFixture {
protected:
    // Sends the frame and checks its acknowledgement.
    static void sendFrame(WireClient& from, const CallEventDataInner& event) {
        // The 200 says that the frame was taken, not that it had an effect: a stranger's BYE and
        // an invite that is refused get it too. A failed ASSERT leaves this helper only, and the
        // calling test continues.
        auto reply = from.call(kCallFrame, event);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->protoerrorcode(), 200u);
    }
    // Counts inside service->run, where the hub is reachable. The result is written through a
    // reference and read straight afterwards, so this relies on run returning after the function
    // has finished.
    std::size_t relayPorts() {
        std::size_t count = 0;
        service->run([&](sandbox::im::Hub& hub) { count = hub.relay.portsInUse(); });
        return count;
    }
    std::size_t liveCalls() {
        std::size_t count = 0;
        service->run([&](sandbox::im::Hub& hub) { count = hub.calls.liveCalls(); });
        return count;
    }
};

// Follows one call from invite to confirmed BYE, with a duplicate invite and a third client's BYE
// mixed in. The counts passed to pushes are running totals since the client was created, so each
// later check asks for a higher number and looks at the newest entries.
TEST_F(ImCallRoutingTest, CarriesACallBetweenItsPartiesOnly) {
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    auto c = signedIn(kStaffC);
    sendFrame(*a, frame(kInvite, "RV1@a", kStaffB));
    auto invites = b->pushes(kCallFrame, 1);
    ASSERT_EQ(invites.size(), 1u);
    const CallEventDataInner invite = decoded(invites[0]);
    EXPECT_EQ(invite.callevent(), kInvite);
    EXPECT_EQ(invite.caller(), kStaffA);  // from the login, not the frame
    EXPECT_EQ(invite.called(), kStaffA) << "the called side reads its caller here";
    // A duplicate invite and a stranger's frame go nowhere.
    sendFrame(*a, frame(kInvite, "RV1@a", kStaffB));
    // Acknowledged but without effect: had it ended the call, the ring and answer that follow
    // would not reach A.
    sendFrame(*c, frame(kBye, "RV1@a"));
    sendFrame(*b, frame(kRing, "RV1@a"));
    sendFrame(*b, frame(kOk, "RV1@a"));
    auto atCaller = a->pushes(kCallFrame, 2);
    ASSERT_EQ(atCaller.size(), 2u);
    EXPECT_EQ(decoded(atCaller[0]).callevent(), kRing);
    EXPECT_EQ(decoded(atCaller[1]).callevent(), kOk);
    sendFrame(*a, frame(kBye, "RV1@a"));
    // Two frames in all: the invite and the BYE. Had the duplicate invite been delivered, it would
    // stand at index 1 in place of the BYE.
    auto atCallee = b->pushes(kCallFrame, 2);
    ASSERT_EQ(atCallee.size(), 2u);
    EXPECT_EQ(decoded(atCallee[1]).callevent(), kBye);
    // The call stays until the BYE is confirmed.
    EXPECT_EQ(liveCalls(), 1u);
    sendFrame(*b, frame(kOk, "RV1@a"));
    // The third frame at the caller, after the ring and the answer, is B's confirmation, which
    // also removes the call.
    EXPECT_EQ(decoded(a->pushes(kCallFrame, 3).back()).callevent(), kOk);
    EXPECT_EQ(liveCalls(), 0u);
    EXPECT_TRUE(c->pushes(kCallFrame, 0, 50).empty());
}

TEST_F(ImCallRoutingTest, RefusesCallsThatCannotRing) {
    options.limits.maxCalls = 1;
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    // The order of the rows matters: RV-first takes the one call allowed, so the next invite to
    // the same signed-in account gets 503. The two rows before it are refused for their called
    // account and use up no place.
    const struct {
        const char* callId;
        std::string called;
        const char* cause;
    } cases[] = {
        {"RV-unknown@a", "899999", "404"},
        {"RV-offline@a", kStaffC, "480"},
        {"RV-first@a", kStaffB, nullptr},
        {"RV-over-limit@a", kStaffB, "503"},
    };
    // Refusals expected at A so far, equal to its pushes in total: 1 after the 404, 2 after the
    // 480, 3 after the 503.
    std::size_t refusals = 0;
    for (const auto& row : cases) {
        sendFrame(*a, frame(kInvite, row.callId, row.called));
        // The accepted invite brings A nothing, since B sends no ring here, so the running count
        // stays as it is.
        if (!row.cause) continue;
        auto pushes = a->pushes(kCallFrame, ++refusals);
        ASSERT_EQ(pushes.size(), refusals) << row.callId;
        const CallEventDataInner refusal = decoded(pushes.back());
        EXPECT_EQ(refusal.callevent(), kRefuse) << row.callId;
        EXPECT_EQ(refusal.callid(), row.callId);
        EXPECT_EQ(refusal.cause(), row.cause) << row.callId;
    }
    EXPECT_EQ(liveCalls(), 1u);
}

// Puts A in three calls in different states, then drops it: an answered call with B, a ringing one
// that A placed to C, and a ringing one that C placed to A. Each state gives its peer a different
// ending.
TEST_F(ImCallRoutingTest, TellsThePeersOfAPartyThatDrops) {
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    auto c = signedIn(kStaffC);
    sendFrame(*a, frame(kInvite, "RV-talking@a", kStaffB));
    ASSERT_EQ(b->pushes(kCallFrame, 1).size(), 1u);
    // The answer makes this an established call, which is why B later gets a BYE and not a cancel.
    sendFrame(*b, frame(kOk, "RV-talking@a"));
    sendFrame(*a, frame(kInvite, "RV-ringing@a", kStaffC));
    sendFrame(*c, frame(kInvite, "RV-ringing@c", kStaffA));
    ASSERT_EQ(c->pushes(kCallFrame, 1).size(), 1u);
    // Destroying the client ends its connection without any BYE, so the frames below come from the
    // service itself.
    a.reset();
    auto atB = b->pushes(kCallFrame, 2);
    ASSERT_EQ(atB.size(), 2u);
    EXPECT_EQ(decoded(atB[1]).callevent(), kBye);
    // C's total is three: A's invite, then one ending for each of its two calls.
    auto atC = c->pushes(kCallFrame, 3);
    ASSERT_EQ(atC.size(), 3u);
    // The endings are looked up by call id so that the test does not depend on their order. The
    // loop starts at 1 to skip the invite.
    std::map<std::string, CallEventDataInner> byCall;
    for (std::size_t i = 1; i < atC.size(); ++i) {
        CallEventDataInner event = decoded(atC[i]);
        byCall[event.callid()] = event;
    }
    EXPECT_EQ(byCall["RV-ringing@a"].callevent(), kCancel);
    EXPECT_EQ(byCall["RV-ringing@c"].callevent(), kRefuse);
    // C, as the caller, gets the same cause as for an account that is not signed in.
    EXPECT_EQ(byCall["RV-ringing@c"].cause(), "480");
    // No peer confirms here, yet no call remains: unlike a BYE sent by a client, a drop does not
    // leave the call waiting for a kOk.
    EXPECT_EQ(liveCalls(), 0u);
}

TEST_F(ImCallRoutingTest, DescriptionsNameTheRelayWhoseLinkCarriesTheMedia) {
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    Endpoint atA = endpoint();
    Endpoint atB = endpoint();
    CallEventDataInner invite = frame(kInvite, "RV-relay@a", kStaffB);
    *invite.mutable_sdp() = described(atA.rtp->port());
    sendFrame(*a, invite);
    auto invites = b->pushes(kCallFrame, 1);
    ASSERT_EQ(invites.size(), 1u);
    const CallEventDataInner offered = decoded(invites[0]);
    EXPECT_EQ(offered.sdp().conninfo().connaddr(), "127.0.0.1");
    const int bSendsTo = describedPort(offered);
    EXPECT_NE(bSendsTo, atA.rtp->port());
    CallEventDataInner answer = frame(kOk, "RV-relay@a");
    *answer.mutable_sdp() = described(atB.rtp->port());
    sendFrame(*b, answer);
    auto atCaller = a->pushes(kCallFrame, 1);
    ASSERT_EQ(atCaller.size(), 1u);
    const int aSendsTo = describedPort(decoded(atCaller[0]));
    // Two ports for each side, one for RTP and the next for RTCP: 2 x 2 = 4.
    EXPECT_EQ(relayPorts(), 4u);

    atA.rtp->sendTo(aSendsTo, "from a");
    auto heard = atB.rtp->receive();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->first, "from a");
    // B hears A from the very port B was told to send to, so each side sees one remote address for
    // both directions.
    EXPECT_EQ(heard->second, bSendsTo);
    // RTCP uses the port after the RTP port, on the relay as on the endpoints.
    atB.rtcp->sendTo(bSendsTo + 1, "report from b");
    heard = atA.rtcp->receive();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->first, "report from b");
    EXPECT_EQ(heard->second, aSendsTo + 1);

    sendFrame(*a, frame(kBye, "RV-relay@a"));
    ASSERT_EQ(b->pushes(kCallFrame, 2).size(), 2u);
    // The ports are released by the BYE itself; B has not confirmed it yet.
    EXPECT_EQ(relayPorts(), 0u);
}

TEST_F(ImCallRoutingTest, ADemonstrationMemberAnswersWithATone) {
    // Shortens the wait before the member answers, so that the test does not take longer than
    // needed.
    options.limits.callAnswerDelayMs = 20;
    start();
    auto a = signedIn(kStaffA);
    Endpoint atA = endpoint();
    // Offers G729 alone, which the member cannot answer. It brings one refusal, 488, and does not
    // stand in the way of the next call.
    CallEventDataInner unusable = frame(kInvite, "RV-g729@a", kMember);
    *unusable.mutable_sdp() = described(atA.rtp->port(), false);
    sendFrame(*a, unusable);
    CallEventDataInner invite = frame(kInvite, "RV-member@a", kMember);
    *invite.mutable_sdp() = described(atA.rtp->port());
    sendFrame(*a, invite);
    // The refusal of the first call, then the ring and the answer of the second.
    auto atCaller = a->pushes(kCallFrame, 3);
    ASSERT_EQ(atCaller.size(), 3u);
    EXPECT_EQ(decoded(atCaller[0]).cause(), "488");
    EXPECT_EQ(decoded(atCaller[1]).callevent(), kRing);
    const CallEventDataInner answer = decoded(atCaller[2]);
    ASSERT_EQ(answer.callevent(), kOk);
    EXPECT_EQ(answer.sdp().audiomediadesnameaddr().mediaformat(0).formatcontent(), "0");
    auto tone = atA.rtp->receive();
    ASSERT_TRUE(tone.has_value());
    EXPECT_EQ(tone->second, describedPort(answer));
    // A fixed RTP header of 12 bytes and 160 bytes of PCMU, which is 20 ms at 8000 samples a
    // second.
    EXPECT_EQ(tone->first.size(), 12u + 160u);
    sendFrame(*a, frame(kBye, "RV-member@a"));
    auto confirmed = a->pushes(kCallFrame, 4);
    ASSERT_EQ(confirmed.size(), 4u);
    EXPECT_EQ(decoded(confirmed[3]).callevent(), kOk) << "the member confirms the BYE";
    EXPECT_EQ(liveCalls(), 0u);
    EXPECT_EQ(relayPorts(), 0u);
}

// The reverse direction: the member is the caller, so the offer comes from the service and the
// client answers it. Later steps on the same connection add to one running count of pushes, five
// by the end.
TEST_F(ImCallRoutingTest, TheAdminCommandHasAMemberCallAnAccount) {
    start();
    auto a = signedIn(kStaffA);
    EXPECT_FALSE(service->admin({"call", kMember, kStaffB}).ok) << "not signed in";
    EXPECT_FALSE(service->admin({"call", kStaffB, kStaffA}).ok) << "no member";
    const sandbox::im::AdminAnswer placed = service->admin({"call", kMember, kStaffA});
    ASSERT_TRUE(placed.ok) << placed.text;
    auto invites = a->pushes(kCallFrame, 1);
    ASSERT_EQ(invites.size(), 1u);
    const CallEventDataInner invite = decoded(invites[0]);
    EXPECT_EQ(invite.callevent(), kInvite);
    EXPECT_EQ(invite.caller(), kMember);
    EXPECT_EQ(invite.called(), kMember);
    Endpoint atA = endpoint();
    CallEventDataInner answer = frame(kOk, invite.callid());
    *answer.mutable_sdp() = described(atA.rtp->port());
    sendFrame(*a, answer);
    auto atCallee = a->pushes(kCallFrame, 2);
    ASSERT_EQ(atCallee.size(), 2u);
    // As the calling side, the member acknowledges the answer; the tone follows from the port its
    // invite named.
    EXPECT_EQ(decoded(atCallee[1]).callevent(), kAck);
    auto tone = atA.rtp->receive();
    ASSERT_TRUE(tone.has_value());
    EXPECT_EQ(tone->second, describedPort(invite));

    // Any frame can be pushed, and a bad one is refused.
    EXPECT_TRUE(service->admin({"call-frame", kStaffA, "callevent=99", "callid=RV-odd@x"}).ok);
    // Without a callevent the frame is refused, and so it does not count among A's pushes.
    EXPECT_FALSE(service->admin({"call-frame", kStaffA, "callid=RV-odd@x"}).ok);
    auto pushed = a->pushes(kCallFrame, 3);
    ASSERT_EQ(pushed.size(), 3u);
    // An event number that is none of those above, with a call id of no live call, arrives
    // unchanged: the command does not go through the routing of calls.
    EXPECT_EQ(decoded(pushed[2]).callevent(), 99u);
    sendFrame(*a, frame(kBye, invite.callid()));
    EXPECT_EQ(relayPorts(), 0u);

    // A video call: its type says so, its offer carries voice and video.
    EXPECT_FALSE(service->admin({"call", kMember, kStaffA, "audio"}).ok);
    ASSERT_TRUE(service->admin({"call", kMember, kStaffA, "video"}).ok);
    // (After the member's confirmation of the BYE.)
    auto videoInvites = a->pushes(kCallFrame, 5);
    // The five are the first invite, the acknowledgement, the odd frame, the confirmation of the
    // BYE and this video invite.
    ASSERT_EQ(videoInvites.size(), 5u);
    const CallEventDataInner video = decoded(videoInvites[4]);
    EXPECT_EQ(video.callevent(), kInvite);
    EXPECT_EQ(video.calltype(), 1u);
    EXPECT_TRUE(video.sdp().has_audiomediadesnameaddr());
    ASSERT_TRUE(video.sdp().has_videomediadesnameaddr());
    // 96 is the first of the dynamic RTP payload types, whose codec is not fixed by the number.
    EXPECT_EQ(video.sdp().videomediadesnameaddr().mediaformat(0).formatcontent(), "96");
    sendFrame(*a, frame(kBye, video.callid()));
}

// Voice meeting rooms: members enter by a call to the room's number.
class ImRoomCallsTest : public ImCallRoutingTest {
protected:
    static constexpr std::uint32_t kRoomNotice = 129;

    // Starts the service here, so tests of this class must not call start() themselves, and
    // options they want changed have to be set before this point.
    void SetUp() override {
        ImCallRoutingTest::SetUp();
        options.limits.callAnswerDelayMs = 20;
        start();
    }
    // A voice room of the client's: its number.
    std::string createRoom(WireClient& creator, const std::string& password, bool autoClose) {
        CreateMultimediaMeetingInner create;
        create.set_meetingtype(1);
        create.set_roomname("晨会");
        create.set_pwd(password);
        create.set_square(30);
        // Two values, neither of them zero: 1 closes the room when its creator leaves, 2 keeps it
        // open.
        create.set_autoclose(autoClose ? 1 : 2);
        auto made = WireClient::payload<CreateMultimediaMeetingRespInner>(*creator.call(47, create), key());
        // An empty number when the reply's payload cannot be read.
        return made ? made->meetingid() : std::string();
    }
    // The meeting call of the client to the room, with the password.
    CallEventDataInner meetingCall(const std::string& callId, const std::string& room,
                                   const std::string& password) const {
        CallEventDataInner invite = frame(kInvite, callId, room);
        // This text is what makes the invite a meeting call: to the same missing number, an invite
        // with it is refused with 707, one without it with 404 as a call to an unknown account.
        invite.set_userdata("tel=;nickname=;confpwd=" + password);
        *invite.mutable_sdp() = described(40000);
        return invite;
    }
    // The call frames pushed to the client once there are count of them.
    std::vector<CallEventDataInner> callFrames(WireClient& client, std::size_t count) {
        std::vector<CallEventDataInner> frames;
        for (const auto& envelope : client.pushes(kCallFrame, count)) frames.push_back(decoded(envelope));
        return frames;
    }
    // Enters the room and waits for the answer.
    void enter(WireClient& client, const std::string& callId, const std::string& room, std::size_t framesBefore) {
        // Sends an empty password, so it suits rooms created without one. An entry adds two
        // frames, ring and answer; with framesBefore at 0 it waits for 2.
        sendFrame(client, meetingCall(callId, room, ""));
        auto frames = callFrames(client, framesBefore + 2);
        ASSERT_EQ(frames.size(), framesBefore + 2) << callId;
        EXPECT_EQ(frames.back().callevent(), kOk) << callId;
    }
    // The kinds of the room notices pushed to the client once there are count of them.
    std::vector<std::uint32_t> noticeKinds(WireClient& client, std::size_t count, int timeoutMs = 5000) {
        // In these tests 301 follows an entry, 302 a leave, 303 the dissolving of the room, 304 a
        // removal and 306 a refused invitation. The payload is read with the key, unlike that of a
        // call frame.
        std::vector<std::uint32_t> kinds;
        for (const auto& envelope : client.pushes(kRoomNotice, count, timeoutMs)) {
            kinds.push_back(WireClient::payload<SipMessageCmdDataInner>(envelope, key())->var());
        }
        return kinds;
    }
    bool roomExists(const std::string& room) {
        bool exists = false;
        service->run([&](sandbox::im::Hub& hub) { exists = hub.rooms.find(room).has_value(); });
        return exists;
    }
};

TEST_F(ImRoomCallsTest, AMeetingCallIsRefusedForAMissingRoomOrAWrongPassword) {
    auto a = signedIn(kStaffA);
    const std::string room = createRoom(*a, "1234", false);
    ASSERT_FALSE(room.empty());
    struct Case {
        const char* callId;
        CallEventDataInner invite;
        const char* cause;  // none: answered
    };
    // The same number as the missing room, but without the meeting text, so the two rows differ in
    // nothing else that matters.
    CallEventDataInner plainCall = frame(kInvite, "RV-plain@a", "m9999");
    *plainCall.mutable_sdp() = described(40000);
    const Case cases[] = {
        {"RV-missing@a", meetingCall("RV-missing@a", "m9999", ""), "707"},
        {"RV-wrong@a", meetingCall("RV-wrong@a", room, "4321"), "708"},
        {"RV-none@a", meetingCall("RV-none@a", room, ""), "708"},
        {"RV-plain@a", plainCall, "404"},  // not a meeting call: an unknown account
        {"RV-right@a", meetingCall("RV-right@a", room, "1234"), nullptr},
    };
    // Running total of frames at A: a refusal adds one and an answer adds two, ring and OK, so the
    // rows expect 1, 2, 3, 4 and 6.
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callId);
        sendFrame(*a, c.invite);
        seen += c.cause ? 1 : 2;
        auto frames = callFrames(*a, seen);
        ASSERT_EQ(frames.size(), seen);
        EXPECT_EQ(frames.back().callid(), c.callId);
        if (c.cause) {
            EXPECT_EQ(frames.back().callevent(), kRefuse);
            EXPECT_EQ(frames.back().cause(), c.cause);
        } else {
            EXPECT_EQ(frames.back().callevent(), kOk);
        }
    }
    // Just the answered call remains; refused ones leave nothing behind.
    EXPECT_EQ(liveCalls(), 1u);
}

TEST_F(ImRoomCallsTest, AnAutoCloseRoomIsDissolvedWhenItsCreatorLeaves) {
    // Both passes use one service but new clients, so the push counts start again at 0, and the
    // call ids contain the room number to keep them distinct.
    for (const bool autoClose : {true, false}) {
        SCOPED_TRACE(autoClose ? "auto-close" : "stays open");
        auto a = signedIn(kStaffA);
        auto b = signedIn(kStaffB);
        const std::string room = createRoom(*a, "", autoClose);
        const std::string creatorCall = "RV-creator-" + room + "@a";
        enter(*a, creatorCall, room, 0);
        enter(*b, "RV-guest-" + room + "@b", room, 0);
        // The guest's own entry notice. Waiting for it makes sure the guest is in the room before
        // the creator leaves; the creator's earlier entry is not among the guest's notices.
        ASSERT_EQ(noticeKinds(*b, 1).size(), 1u);
        sendFrame(*a, frame(kBye, creatorCall));
        if (autoClose) {
            EXPECT_EQ(noticeKinds(*b, 3), (std::vector<std::uint32_t>{301, 302, 303}));
            // Ring, answer and then the BYE that the service sends.
            auto frames = callFrames(*b, 3);
            ASSERT_EQ(frames.size(), 3u);
            EXPECT_EQ(frames.back().callevent(), kBye) << "the guest's call ends with the room";
            EXPECT_FALSE(roomExists(room));
        } else {
            EXPECT_EQ(noticeKinds(*b, 2), (std::vector<std::uint32_t>{301, 302}));
            // Waits up to 100 ms for a third notice that must not come, in place of the usual 5
            // seconds.
            EXPECT_EQ(noticeKinds(*b, 3, 100).size(), 2u);
            EXPECT_TRUE(roomExists(room));
            EXPECT_EQ(callFrames(*b, 2).size(), 2u) << "the guest stays";
        }
    }
}

// A removal must end the guest's call without also counting as a leave, which would send the room
// a 302 after the 304.
TEST_F(ImRoomCallsTest, ARemovedMembersCallEndsAndTheRoomHearsOfTheRemovalOnly) {
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    const std::string room = createRoom(*a, "", false);
    enter(*a, "RV-creator@a", room, 0);
    enter(*b, "RV-guest@b", room, 0);
    DeleteMultimediaMeetingMemberInner remove;
    remove.set_meeting(room);
    remove.set_member(kStaffB);
    ASSERT_EQ(a->call(48, remove)->protoerrorcode(), 200u);
    auto frames = callFrames(*b, 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().callevent(), kBye);
    EXPECT_EQ(noticeKinds(*b, 2), (std::vector<std::uint32_t>{301, 304}));
    // The creator was in the room first and hears both entries, its own and the guest's, then the
    // removal.
    EXPECT_EQ(noticeKinds(*a, 3), (std::vector<std::uint32_t>{301, 301, 304}));
    EXPECT_EQ(noticeKinds(*a, 4, 100).size(), 3u) << "no leave notice follows the removal";
    // The guest confirms the BYE, after which the creator's call alone is live.
    sendFrame(*b, frame(kOk, "RV-guest@b"));
    EXPECT_EQ(liveCalls(), 1u);
}

TEST_F(ImRoomCallsTest, AnInvitedAccountIsRungFromTheRoom) {
    // One way the invitee can respond, with the notice it causes.
    struct Case {
        const char* name;
        std::uint32_t answer;  // the invitee's frame
        std::uint32_t notice;  // what the room hears
    };
    const Case cases[] = {{"answered", kOk, 301}, {"refused", kRefuse, 306}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = signedIn(kStaffA);
        auto b = signedIn(kStaffB);
        const std::string room = createRoom(*a, "secret", false);
        // Not done through enter, which sends an empty password and would be refused here with
        // 708.
        sendFrame(*a, meetingCall("RV-creator-" + room + "@a", room, "secret"));
        ASSERT_EQ(callFrames(*a, 2).size(), 2u);
        InviteJoinChatRoomInner invite;
        invite.set_roomid(room);
        invite.add_members()->set_member(kStaffB);
        // Type 2 marks an account, which is rung.
        invite.mutable_members(0)->set_type(2);
        invite.add_members()->set_member("057188886666");
        invite.mutable_members(1)->set_type(1);  // a telephone number: logged, not rung
        ASSERT_EQ(a->call(52, invite)->protoerrorcode(), 200u);

        // One frame only: the room calls B, so B gets an invite where a member who dials in gets a
        // ring and an answer.
        auto rung = callFrames(*b, 1);
        ASSERT_EQ(rung.size(), 1u);
        const CallEventDataInner ring = rung[0];
        EXPECT_EQ(ring.callevent(), kInvite);
        EXPECT_EQ(ring.caller(), room);
        EXPECT_EQ(ring.called(), room);
        // The room's name is passed on, but not its password: an invited account can answer
        // without knowing it.
        EXPECT_EQ(ring.userdata(), "tel=;nickname=晨会;");
        CallEventDataInner answer = frame(c.answer, ring.callid());
        // A refusal carries no description; an answer needs one for the media.
        if (c.answer == kOk) *answer.mutable_sdp() = described(40002);
        sendFrame(*b, answer);
        // The creator's own entry, then either B's entry or its refusal.
        EXPECT_EQ(noticeKinds(*a, 2), (std::vector<std::uint32_t>{301, c.notice}));
        std::size_t members = 0;
        service->run([&](sandbox::im::Hub& hub) { members = hub.rooms.joinedCount(room); });
        // The creator counts as one; B adds to it by answering, not by being invited.
        EXPECT_EQ(members, c.answer == kOk ? 2u : 1u);
        if (c.answer == kOk) {
            // The room is the caller here, so it acknowledges B's answer.
            EXPECT_EQ(callFrames(*b, 2).back().callevent(), kAck);
        }
    }
}

}  // namespace
}  // namespace imtest
