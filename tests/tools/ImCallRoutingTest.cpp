// Call frames through the sandbox's IM service between bare clients: each
// frame acknowledged with its request number, an invite delivered to the
// called account with the caller from the login, later frames to the other
// party only, refusals for unknown and signed-out accounts, the limit on
// calls, and the peers told when a party drops; descriptions pointed at the
// media relay, demonstration members answering with a tone, the admin call.

#include <gtest/gtest.h>

#include "CallEventData.pb.h"
#include "servicecore/source/RVprotobuf/MsgLiteBuffer.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/ImServiceFixture.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/Hub.h"

namespace imtest {
namespace {

constexpr std::uint32_t kCallFrame = 127;
constexpr std::uint32_t kInvite = 1, kRing = 2, kOk = 4, kAck = 6, kBye = 7, kCancel = 8, kRefuse = 10;

CallEventDataInner frame(std::uint32_t callevent, const std::string& callId, const std::string& called = "") {
    CallEventDataInner event;
    event.set_callevent(callevent);
    event.set_callid(callId);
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
    audio->add_mediaformat()->set_formatcontent(pcmu ? "0" : "18");
    return description;
}

int describedPort(const CallEventDataInner& event) {
    return std::stoi(event.sdp().audiomediadesnameaddr().mediaport());
}

CallEventDataInner decoded(const MsgLiteInner& envelope) {
    CallEventDataInner event;
    EXPECT_EQ(MsgLiteBuffer::Parse(&event, envelope.protodata()), 0);
    EXPECT_FALSE(envelope.has_protoclientno());
    return event;
}

class ImCallRoutingTest : public ImServiceFixture {
protected:
    // Sends the frame and checks its acknowledgement.
    static void sendFrame(WireClient& from, const CallEventDataInner& event) {
        auto reply = from.call(kCallFrame, event);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->protoerrorcode(), 200u);
    }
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
    // A duplicate invite and a stranger's frame go nowhere.
    sendFrame(*a, frame(kInvite, "RV1@a", kStaffB));
    sendFrame(*c, frame(kBye, "RV1@a"));
    sendFrame(*b, frame(kRing, "RV1@a"));
    sendFrame(*b, frame(kOk, "RV1@a"));
    auto atCaller = a->pushes(kCallFrame, 2);
    ASSERT_EQ(atCaller.size(), 2u);
    EXPECT_EQ(decoded(atCaller[0]).callevent(), kRing);
    EXPECT_EQ(decoded(atCaller[1]).callevent(), kOk);
    sendFrame(*a, frame(kBye, "RV1@a"));
    auto atCallee = b->pushes(kCallFrame, 2);
    ASSERT_EQ(atCallee.size(), 2u);
    EXPECT_EQ(decoded(atCallee[1]).callevent(), kBye);
    // The call stays until the BYE is confirmed.
    EXPECT_EQ(liveCalls(), 1u);
    sendFrame(*b, frame(kOk, "RV1@a"));
    EXPECT_EQ(decoded(a->pushes(kCallFrame, 3).back()).callevent(), kOk);
    EXPECT_EQ(liveCalls(), 0u);
    EXPECT_TRUE(c->pushes(kCallFrame, 0, 50).empty());
}

TEST_F(ImCallRoutingTest, RefusesCallsThatCannotRing) {
    options.limits.maxCalls = 1;
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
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
    std::size_t refusals = 0;
    for (const auto& row : cases) {
        sendFrame(*a, frame(kInvite, row.callId, row.called));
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

TEST_F(ImCallRoutingTest, TellsThePeersOfAPartyThatDrops) {
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    auto c = signedIn(kStaffC);
    sendFrame(*a, frame(kInvite, "RV-talking@a", kStaffB));
    ASSERT_EQ(b->pushes(kCallFrame, 1).size(), 1u);
    sendFrame(*b, frame(kOk, "RV-talking@a"));
    sendFrame(*a, frame(kInvite, "RV-ringing@a", kStaffC));
    sendFrame(*c, frame(kInvite, "RV-ringing@c", kStaffA));
    ASSERT_EQ(c->pushes(kCallFrame, 1).size(), 1u);
    a.reset();
    auto atB = b->pushes(kCallFrame, 2);
    ASSERT_EQ(atB.size(), 2u);
    EXPECT_EQ(decoded(atB[1]).callevent(), kBye);
    auto atC = c->pushes(kCallFrame, 3);
    ASSERT_EQ(atC.size(), 3u);
    std::map<std::string, CallEventDataInner> byCall;
    for (std::size_t i = 1; i < atC.size(); ++i) {
        CallEventDataInner event = decoded(atC[i]);
        byCall[event.callid()] = event;
    }
    EXPECT_EQ(byCall["RV-ringing@a"].callevent(), kCancel);
    EXPECT_EQ(byCall["RV-ringing@c"].callevent(), kRefuse);
    EXPECT_EQ(byCall["RV-ringing@c"].cause(), "480");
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
    EXPECT_EQ(relayPorts(), 4u);

    atA.rtp->sendTo(aSendsTo, "from a");
    auto heard = atB.rtp->receive();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->first, "from a");
    EXPECT_EQ(heard->second, bSendsTo);
    atB.rtcp->sendTo(bSendsTo + 1, "report from b");
    heard = atA.rtcp->receive();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->first, "report from b");
    EXPECT_EQ(heard->second, aSendsTo + 1);

    sendFrame(*a, frame(kBye, "RV-relay@a"));
    ASSERT_EQ(b->pushes(kCallFrame, 2).size(), 2u);
    EXPECT_EQ(relayPorts(), 0u);
}

TEST_F(ImCallRoutingTest, ADemonstrationMemberAnswersWithATone) {
    options.limits.callAnswerDelayMs = 20;
    start();
    auto a = signedIn(kStaffA);
    Endpoint atA = endpoint();
    CallEventDataInner unusable = frame(kInvite, "RV-g729@a", kMember);
    *unusable.mutable_sdp() = described(atA.rtp->port(), false);
    sendFrame(*a, unusable);
    CallEventDataInner invite = frame(kInvite, "RV-member@a", kMember);
    *invite.mutable_sdp() = described(atA.rtp->port());
    sendFrame(*a, invite);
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
    EXPECT_EQ(tone->first.size(), 12u + 160u);
    sendFrame(*a, frame(kBye, "RV-member@a"));
    auto confirmed = a->pushes(kCallFrame, 4);
    ASSERT_EQ(confirmed.size(), 4u);
    EXPECT_EQ(decoded(confirmed[3]).callevent(), kOk) << "the member confirms the BYE";
    EXPECT_EQ(liveCalls(), 0u);
    EXPECT_EQ(relayPorts(), 0u);
}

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
    Endpoint atA = endpoint();
    CallEventDataInner answer = frame(kOk, invite.callid());
    *answer.mutable_sdp() = described(atA.rtp->port());
    sendFrame(*a, answer);
    auto atCallee = a->pushes(kCallFrame, 2);
    ASSERT_EQ(atCallee.size(), 2u);
    EXPECT_EQ(decoded(atCallee[1]).callevent(), kAck);
    auto tone = atA.rtp->receive();
    ASSERT_TRUE(tone.has_value());
    EXPECT_EQ(tone->second, describedPort(invite));

    // Any frame can be pushed, and a bad one is refused.
    EXPECT_TRUE(service->admin({"call-frame", kStaffA, "callevent=99", "callid=RV-odd@x"}).ok);
    EXPECT_FALSE(service->admin({"call-frame", kStaffA, "callid=RV-odd@x"}).ok);
    auto pushed = a->pushes(kCallFrame, 3);
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_EQ(decoded(pushed[2]).callevent(), 99u);
    sendFrame(*a, frame(kBye, invite.callid()));
    EXPECT_EQ(relayPorts(), 0u);

    // A video call: its type says so, its offer carries voice and video.
    EXPECT_FALSE(service->admin({"call", kMember, kStaffA, "audio"}).ok);
    ASSERT_TRUE(service->admin({"call", kMember, kStaffA, "video"}).ok);
    // (After the member's confirmation of the BYE.)
    auto videoInvites = a->pushes(kCallFrame, 5);
    ASSERT_EQ(videoInvites.size(), 5u);
    const CallEventDataInner video = decoded(videoInvites[4]);
    EXPECT_EQ(video.callevent(), kInvite);
    EXPECT_EQ(video.calltype(), 1u);
    EXPECT_TRUE(video.sdp().has_audiomediadesnameaddr());
    ASSERT_TRUE(video.sdp().has_videomediadesnameaddr());
    EXPECT_EQ(video.sdp().videomediadesnameaddr().mediaformat(0).formatcontent(), "96");
    sendFrame(*a, frame(kBye, video.callid()));
}

}  // namespace
}  // namespace imtest
