// A call between two service cores signed in to the sandbox's IM service:
// placed, answered, its media through the relay both ways (RTP and RTCP,
// the test's sockets standing in for the engines at the ports each core
// announced), hung up, and the relay's ports freed.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/RecordingMediaLayer.h"
#include "platform/foundation/ThreadAnnotations.h"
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

// Where a core was told to send its audio.
struct AudioDestination {
    std::string address;
    int port = 0;
};

AudioDestination audioDestinationOf(RecordingMediaLayer& media) {
    const auto destination = argumentsOf(media, "audio_set_send_destination");
    if (destination.size() < 3) return {};
    return {destination[2], std::stoi(destination[1])};
}

// A recording media layer whose test sockets are the engine: they are bound
// to the ports the core announces the moment it announces them, as an engine
// binds them, so that another program on this host that looks for free ports
// meanwhile finds them taken.
class EngineSocketsLayer : public RecordingMediaLayer {
public:
    int set_local_receiver(int channel, int rtpPort, int rtcpPort) override {
        Endpoint announced{std::make_unique<Udp>(rtpPort), std::make_unique<Udp>(rtcpPort)};
        {
            platform::MutexLock lock(mutex_);
            endpoint_ = std::move(announced);
        }
        return RecordingMediaLayer::set_local_receiver(channel, rtpPort, rtcpPort);
    }
    // The sockets of the port announced last; null before the core announced one.
    const Udp* rtp() const {
        platform::MutexLock lock(mutex_);
        return endpoint_.rtp.get();
    }
    const Udp* rtcp() const {
        platform::MutexLock lock(mutex_);
        return endpoint_.rtcp.get();
    }

private:
    mutable platform::Mutex mutex_;
    Endpoint endpoint_ GUARDED_BY(mutex_);
};

// A core signed in to the service and the sockets its calls receive on.
struct Caller {
    std::shared_ptr<EngineSocketsLayer> media = std::make_shared<EngineSocketsLayer>();
    std::unique_ptr<CoreClient> client;
    CoreClient* operator->() const { return client.get(); }
    // The announced port's sockets, both bound.
    bool holdsItsPorts() const { return media->rtp() != nullptr && media->rtp()->bound() && media->rtcp()->bound(); }
};

class SandboxCallTest : public ImServiceFixture {
protected:
    Caller signedInCaller(const std::string& account) {
        CoreClient::Credentials credentials;
        credentials.account = account;
        credentials.appKey = options.appKey;
        credentials.secret = options.appToken;
        Caller caller;
        caller.client = std::make_unique<CoreClient>(port(), credentials, caller.media);
        EXPECT_TRUE(caller->login()) << account;
        caller->core().callAction().Run();
        return caller;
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
    ASSERT_TRUE(a.holdsItsPorts()) << testing::PrintToString(argumentsOf(*a.media, "set_local_receiver"));
    b->core().callAction().alertingCall(callId);
    ASSERT_TRUE(a->waitForCallNote("alerting(" + callId + ")"));
    b->core().callAction().acceptCall(callId);
    ASSERT_TRUE(a->waitForCallNote("answered(" + callId + ")"));
    ASSERT_TRUE(b->waitForCallNote("answered(" + callId + ")"));
    EXPECT_EQ(relayPorts(), 4u);
    ASSERT_TRUE(b.holdsItsPorts()) << testing::PrintToString(argumentsOf(*b.media, "set_local_receiver"));

    const Udp& rtpA = *a.media->rtp();
    const Udp& rtcpA = *a.media->rtcp();
    const Udp& rtpB = *b.media->rtp();
    const Udp& rtcpB = *b.media->rtcp();
    const AudioDestination fromA = audioDestinationOf(*a.media);
    const AudioDestination fromB = audioDestinationOf(*b.media);
    EXPECT_EQ(fromA.address, "127.0.0.1");
    EXPECT_NE(fromA.port, rtpB.port()) << "A sends to the relay, not to B";
    EXPECT_NE(fromB.port, rtpA.port()) << "B sends to the relay, not to A";
    const struct {
        const Udp& from;
        int to;
        const Udp& at;
        int leavesFrom;
    } packets[] = {
        {rtpA, fromA.port, rtpB, fromB.port},
        {rtcpA, fromA.port + 1, rtcpB, fromB.port + 1},
        {rtpB, fromB.port, rtpA, fromA.port},
        {rtcpB, fromB.port + 1, rtcpA, fromA.port + 1},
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
    rtpA.sendTo(fromA.port, "after the call");
    EXPECT_FALSE(rtpB.receive(100).has_value());
}

}  // namespace
}  // namespace imtest
