// A call between two service cores signed in to the sandbox's IM service:
// placed, answered, its media through the relay both ways (RTP and RTCP,
// the test's sockets standing in for the engines at the ports each core
// announced), hung up, and the relay's ports freed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "media/RecordingMediaLayer.h"
#include "servicecore/source/servicecore.h"
#include "tests/support/imclient/CoreClient.h"
#include "tests/tools/ImServiceFixture.h"
#include "tests/tools/UdpPeer.h"
#include "tools/sandbox/im/Hub.h"

namespace imtest {
namespace {

// The numbers in the arguments of the first recorded call of that name.
std::vector<std::string> argumentsOf(RecordingMediaLayer& media, const std::string& name) {
    for (const std::string& call : media.calls()) {
        if (call.rfind(name + "(", 0) != 0) continue;
        std::vector<std::string> arguments;
        std::string inside = call.substr(name.size() + 1, call.size() - name.size() - 2);
        for (std::size_t start = 0;;) {
            const std::size_t comma = inside.find(',', start);
            arguments.push_back(inside.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return arguments;
    }
    return {};
}

// Where a core receives its audio and where it was told to send it.
struct AudioPath {
    int localPort = 0;
    std::string sendAddress;
    int sendPort = 0;
};

AudioPath audioPathOf(RecordingMediaLayer& media) {
    AudioPath path;
    const auto receiver = argumentsOf(media, "set_local_receiver");
    const auto destination = argumentsOf(media, "audio_set_send_destination");
    if (receiver.size() >= 2) path.localPort = std::stoi(receiver[1]);
    if (destination.size() < 3) return path;
    path.sendPort = std::stoi(destination[1]);
    path.sendAddress = destination[2];
    return path;
}

class SandboxCallTest : public ImServiceFixture {
protected:
    std::unique_ptr<CoreClient> signedInCaller(const std::string& account) {
        CoreClient::Credentials credentials;
        credentials.account = account;
        credentials.appKey = options.appKey;
        credentials.secret = options.appToken;
        auto client = std::make_unique<CoreClient>(port(), credentials);
        EXPECT_TRUE(client->login()) << account;
        client->core().callAction().Run();
        return client;
    }
    std::size_t liveCalls() {
        std::size_t count = 0;
        service->run([&](sandbox::im::Hub& hub) { count = hub.calls.liveCalls(); });
        return count;
    }
    std::size_t relayPorts() {
        std::size_t count = 0;
        service->run([&](sandbox::im::Hub& hub) { count = hub.relay.portsInUse(); });
        return count;
    }
};

TEST_F(SandboxCallTest, AVoiceCallCarriesItsMediaThroughTheRelayUntilItEnds) {
    start();
    auto a = signedInCaller(kStaffA);
    auto b = signedInCaller(kStaffB);
    const std::string callId = a->core().callAction().NewCallId();
    a->core().callAction().makeCall(callId, 0, kStaffB);
    ASSERT_TRUE(b->waitForCallNote("incoming(0," + callId + "," + kStaffA + ")"));
    // The test's sockets are the engines, at the ports each core announced,
    // held from the moment the core took them as an engine holds them (the
    // recording media layer binds nothing).
    const int localA = audioPathOf(a->media()).localPort;
    ASSERT_NE(localA, 0);
    Udp rtpA(localA), rtcpA(localA + 1);
    ASSERT_TRUE(rtpA.bound() && rtcpA.bound()) << localA;
    b->core().callAction().alertingCall(callId);
    ASSERT_TRUE(a->waitForCallNote("alerting(" + callId + ")"));
    b->core().callAction().acceptCall(callId);
    ASSERT_TRUE(a->waitForCallNote("answered(" + callId + ")"));
    ASSERT_TRUE(b->waitForCallNote("answered(" + callId + ")"));
    EXPECT_EQ(relayPorts(), 4u);

    const AudioPath atA = audioPathOf(a->media());
    const AudioPath atB = audioPathOf(b->media());
    ASSERT_NE(atB.localPort, 0);
    EXPECT_EQ(atA.sendAddress, "127.0.0.1");
    EXPECT_NE(atA.sendPort, atB.localPort) << "A sends to the relay, not to B";
    EXPECT_NE(atB.sendPort, atA.localPort) << "B sends to the relay, not to A";
    Udp rtpB(atB.localPort), rtcpB(atB.localPort + 1);
    ASSERT_TRUE(rtpB.bound() && rtcpB.bound()) << atB.localPort;
    const struct {
        const Udp& from;
        int to;
        const Udp& at;
        int leavesFrom;
    } packets[] = {
        {rtpA, atA.sendPort, rtpB, atB.sendPort},
        {rtcpA, atA.sendPort + 1, rtcpB, atB.sendPort + 1},
        {rtpB, atB.sendPort, rtpA, atA.sendPort},
        {rtcpB, atB.sendPort + 1, rtcpA, atA.sendPort + 1},
    };
    for (std::size_t i = 0; i < std::size(packets); ++i) {
        const std::string bytes = "media " + std::to_string(i);
        packets[i].from.sendTo(packets[i].to, bytes);
        auto heard = packets[i].at.receive();
        ASSERT_TRUE(heard.has_value()) << bytes;
        EXPECT_EQ(heard->first, bytes);
        EXPECT_EQ(heard->second, packets[i].leavesFrom) << bytes;
    }

    a->core().callAction().releaseCall(callId);
    ASSERT_TRUE(b->waitForCallNote("released(" + callId + ",0)"));
    EXPECT_TRUE(a->waitForCallNote("released(" + callId + ",0)"));
    // The BYE's confirmation reached the caller: the call is gone from the service.
    for (int i = 0; i < 500 && liveCalls() != 0; ++i) rtpB.receive(10);
    EXPECT_EQ(liveCalls(), 0u);
    EXPECT_EQ(relayPorts(), 0u);
    rtpA.sendTo(atA.sendPort, "after the call");
    EXPECT_FALSE(rtpB.receive(100).has_value());
}

}  // namespace
}  // namespace imtest
