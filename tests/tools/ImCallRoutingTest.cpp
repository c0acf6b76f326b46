// Call frames through the sandbox's IM service between bare clients: each
// frame acknowledged with its request number, an invite delivered to the
// called account with the caller from the login, later frames to the other
// party only, refusals for unknown and signed-out accounts, the limit on
// calls, and the peers told when a party drops.

#include <gtest/gtest.h>

#include "CallEventData.pb.h"
#include "servicecore/source/RVprotobuf/MsgLiteBuffer.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/ImServiceFixture.h"

namespace imtest {
namespace {

constexpr std::uint32_t kCallFrame = 127;
constexpr std::uint32_t kInvite = 1, kRing = 2, kOk = 4, kBye = 7, kCancel = 8, kRefuse = 10;

CallEventDataInner frame(std::uint32_t callevent, const std::string& callId, const std::string& called = "") {
    CallEventDataInner event;
    event.set_callevent(callevent);
    event.set_callid(callId);
    if (!called.empty()) event.set_called(called);
    event.set_caller("forged");
    return event;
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

}  // namespace
}  // namespace imtest
