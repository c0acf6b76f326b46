// The latency the sandbox's media relay adds: 100 two-way voice calls, each
// side sending an RTP packet of 20 ms of PCMU (172 bytes) 50 times a second;
// the time from a packet's send to its arrival at the other side. Beside it,
// its peer: the same traffic between the same sockets over plain UDP, each
// side sending straight to the other. The two take turns in rounds of a
// second, so that both meet the same load on the machine: a round of each
// to warm up, then five of each measured. Prints the median and 99th
// percentile of each, the relay's less the peer's (added_p50_ms,
// added_p99_ms), and the packets lost.
//
// One thread sends every packet, the 200 senders' turns spread evenly over
// each 20 ms, with its send time in the payload; another receives on all
// 200 sockets.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/voice/RtpPacket.h"
#include "platform/foundation/Log.h"
#include "tools/sandbox/im/MediaRelay.h"

namespace {

constexpr int kCalls = 100;
constexpr int kPacketsPerSecond = 50;
constexpr int kMeasuredRounds = 5;
constexpr std::size_t kPayloadBytes = 160;  // 20 ms at 8 kHz
constexpr std::size_t kHeaderBytes = 12;
constexpr std::int64_t kDrainNs = 1'000'000'000;  // after the last send, for packets still on their way

using Clock = std::chrono::steady_clock;
using sandbox::im::MediaRelay;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

sockaddr_in loopback(int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return at;
}

// A side of a call as its engine has it: a UDP socket on 127.0.0.1 that
// sends from and receives at one port.
class Side {
public:
    Side() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at = loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
    }
    ~Side() { ::close(fd_); }
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    int fd() const { return fd_; }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A side and where its packets go.
struct Route {
    const Side* from;
    sockaddr_in to;
};

struct Latencies {
    std::vector<std::int64_t> ns;
    std::size_t lost = 0;
};

// Every side of the calls and the epoll set that waits on all of them.
class Calls {
public:
    Calls() {
        epollFd_ = epoll_create1(EPOLL_CLOEXEC);
        for (int i = 0; i < 2 * kCalls; ++i) {
            sides_.push_back(std::make_unique<Side>());
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = sides_.back()->fd();
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, sides_.back()->fd(), &event);
        }
    }
    ~Calls() { ::close(epollFd_); }
    Calls(const Calls&) = delete;
    Calls& operator=(const Calls&) = delete;

    const Side& caller(int call) const { return *sides_[static_cast<std::size_t>(2 * call)]; }
    const Side& called(int call) const { return *sides_[static_cast<std::size_t>(2 * call + 1)]; }

    // Sends a second of the routes' packets at their pace, receiving them
    // until all have arrived or the drain time has passed; the times of
    // the packets that arrived are added to the latencies.
    void carry(const std::vector<Route>& routes, Latencies& into) {
        const std::int64_t slots = std::int64_t{kPacketsPerSecond} * static_cast<std::int64_t>(routes.size());
        const std::chrono::nanoseconds slotTime(1'000'000'000 / slots);
        std::atomic<bool> sending{true};
        std::size_t arrived = 0;
        std::thread receiver([&] {
            std::array<epoll_event, 64> events;
            std::array<std::uint8_t, 2048> buffer;
            std::int64_t sendingEnded = 0;
            while (arrived < static_cast<std::size_t>(slots)) {
                const int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), 50);
                const std::int64_t now = nowNs();
                for (int i = 0; i < count; ++i) {
                    const int fd = events[static_cast<std::size_t>(i)].data.fd;
                    for (;;) {
                        const ssize_t size = ::recv(fd, buffer.data(), buffer.size(), 0);
                        if (size < 0) break;
                        if (static_cast<std::size_t>(size) < kHeaderBytes + sizeof(std::int64_t)) continue;
                        std::int64_t sentNs = 0;
                        std::memcpy(&sentNs, buffer.data() + kHeaderBytes, sizeof sentNs);
                        into.ns.push_back(now - sentNs);
                        ++arrived;
                    }
                }
                if (sending.load()) continue;
                if (sendingEnded == 0) sendingEnded = now;
                if (now - sendingEnded > kDrainNs) break;
            }
        });
        const std::array<std::uint8_t, kPayloadBytes> silence{};
        const auto start = Clock::now();
        for (std::int64_t slot = 0; slot < slots; ++slot) {
            std::this_thread::sleep_until(start + slot * slotTime);
            const std::size_t index = static_cast<std::size_t>(slot) % routes.size();
            RtpHeader header;
            header.sequence = sequences_[index]++;
            header.timestamp = static_cast<std::uint32_t>(header.sequence) * kPayloadBytes;
            header.ssrc = static_cast<std::uint32_t>(index + 1);
            std::vector<std::uint8_t> packet = buildRtp(header, silence);
            const std::int64_t sentNs = nowNs();
            std::memcpy(packet.data() + kHeaderBytes, &sentNs, sizeof sentNs);
            const Route& route = routes[index];
            ::sendto(route.from->fd(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&route.to),
                     sizeof route.to);
        }
        sending = false;
        receiver.join();
        into.lost += static_cast<std::size_t>(slots) - arrived;
    }

private:
    std::vector<std::unique_ptr<Side>> sides_;
    int epollFd_ = -1;
    std::array<std::uint16_t, 2 * kCalls> sequences_{};  // by sender, as routes are
};

// The median and 99th percentile in milliseconds.
std::pair<double, double> medianAndP99(std::vector<std::int64_t>& ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](std::size_t percent) { return static_cast<double>(ns[ns.size() * percent / 100]) / 1e6; };
    return {at(50), at(99)};
}

void BM_RelayAddedLatency(benchmark::State& state) {
    platform::Log::setLevel(platform::LogLevel::Warning);
    for (auto _ : state) {
        sandbox::im::RelayLimits limits;
        limits.firstPort = 46000;
        MediaRelay relay("127.0.0.1", limits);
        Calls calls;
        std::vector<Route> direct;
        std::vector<Route> relayed;
        for (int call = 0; call < kCalls; ++call) {
            const std::string callId = "RVbench" + std::to_string(call) + "@127.0.0.1";
            const std::optional<sandbox::im::RelayPorts> ports = relay.open(callId, 0);
            if (!ports) {
                state.SkipWithError("the relay has no free ports");
                return;
            }
            const Side& caller = calls.caller(call);
            const Side& called = calls.called(call);
            relay.announce(callId, 0, MediaRelay::kCaller, "127.0.0.1", caller.port());
            relay.announce(callId, 0, MediaRelay::kCalled, "127.0.0.1", called.port());
            direct.push_back({&caller, loopback(called.port())});
            direct.push_back({&called, loopback(caller.port())});
            relayed.push_back({&caller, loopback(ports->forCaller)});
            relayed.push_back({&called, loopback(ports->forCalled)});
        }
        Latencies warmUp;
        calls.carry(direct, warmUp);
        calls.carry(relayed, warmUp);
        Latencies peer;
        Latencies throughRelay;
        for (int round = 0; round < kMeasuredRounds; ++round) {
            calls.carry(direct, peer);
            calls.carry(relayed, throughRelay);
        }
        if (peer.ns.empty() || throughRelay.ns.empty()) {
            state.SkipWithError("no packet arrived");
            return;
        }
        const auto [peerP50, peerP99] = medianAndP99(peer.ns);
        const auto [relayP50, relayP99] = medianAndP99(throughRelay.ns);
        state.counters["peer_p50_ms"] = peerP50;
        state.counters["peer_p99_ms"] = peerP99;
        state.counters["relay_p50_ms"] = relayP50;
        state.counters["relay_p99_ms"] = relayP99;
        state.counters["added_p50_ms"] = relayP50 - peerP50;
        state.counters["added_p99_ms"] = relayP99 - peerP99;
        state.counters["lost"] = static_cast<double>(peer.lost + throughRelay.lost);
        state.counters["relay_dropped"] = static_cast<double>(relay.counts().dropped);
        state.SetItemsProcessed(static_cast<std::int64_t>(peer.ns.size() + throughRelay.ns.size()));
    }
}
BENCHMARK(BM_RelayAddedLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
