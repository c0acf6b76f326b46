// Text messages through the flat interface to the fake IM service on
// loopback, beside their peer: a plain TCP ping-pong of the same frames to
// the same kind of server (a fake IM service of its own).
//
// Every case sends 10,000 messages; the argument is how many may wait for
// their result at once: 1 sends each after the previous result, 64 keeps 64
// in flight, 10,000 sends them in one burst (the latency then includes the
// queue). Each reports messages per second and the median and 99th
// percentile of the time from the send to its result (sendTextMessage to
// onSendMessage). The peer cases run first; each client case prints x_peer,
// its time per message over the peer's with the same number in flight.
//
// The cases are independent: each starts its own service, and a client case
// its own initialize and login, and counts only the results of its own
// numbers; a second result for a number fails the case.
//
// Each runs on a quiet machine and beside four busy loops that the case
// starts and stops itself (busy_loops:4): a loaded machine, where every
// hand-off between threads waits for a processor. cpu_us is the processor
// time per message of the process, the loops' own left out (the fake service
// runs in the process in both cases); x_peer_cpu is its ratio to the peer's.

#include <benchmark/benchmark.h>

#include "bench/support/BusyLoops.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MsgLite.pb.h"
#include "SendMsg.pb.h"
#include "servicecore/source/KWBClient.h"
#include "wire/EnvelopePayload.h"
#include "wire/FrameSplitter.h"
#include "wire/MessageDelivery.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/support/fakeim/FakeLoginService.h"

namespace {

constexpr int kMessages = 10000;
constexpr std::uint32_t kSendMsgType = 29;
const char* const kReceiver = "member_20931";
const char* const kText = "Your prescription is ready for pickup at the branch store. Please bring your card.";

using Clock = std::chrono::steady_clock;

// Messages per second and processor seconds per message of the peer, by
// number in flight and busy loops.
struct PeerFigures {
    double rate = 0;
    double cpuPerMessage = 0;
};
std::map<std::pair<std::int64_t, std::int64_t>, PeerFigures> g_peer;

// Send and result times of one case's messages, by request number.
struct Timings {
    std::unordered_map<std::uint32_t, Clock::time_point> sent;
    std::unordered_map<std::uint32_t, Clock::time_point> answered;
    double seconds = 0;
    double cpuSeconds = 0;
    bool twice = false;

    void report(benchmark::State& state, bool peer) const {
        std::vector<double> latenciesUs;
        latenciesUs.reserve(sent.size());
        for (const auto& [number, at] : sent) {
            auto it = answered.find(number);
            if (it != answered.end()) {
                latenciesUs.push_back(std::chrono::duration<double, std::micro>(it->second - at).count());
            }
        }
        if (twice) state.SkipWithError("a message got two results");
        if (latenciesUs.size() != static_cast<std::size_t>(kMessages)) {
            state.SkipWithError("not every message was answered");
            return;
        }
        std::sort(latenciesUs.begin(), latenciesUs.end());
        const double rate = static_cast<double>(latenciesUs.size()) / seconds;
        state.counters["messages_per_s"] = rate;
        state.counters["p50_us"] = latenciesUs[latenciesUs.size() / 2];
        state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
        const double cpuPerMessage = cpuSeconds / static_cast<double>(latenciesUs.size());
        state.counters["cpu_us"] = cpuPerMessage * 1e6;
        const auto key = std::make_pair(state.range(0), state.range(1));
        if (peer) {
            g_peer[key] = {rate, cpuPerMessage};
        } else if (auto it = g_peer.find(key); it != g_peer.end()) {
            state.counters["x_peer"] = it->second.rate / rate;
            if (it->second.cpuPerMessage > 0) state.counters["x_peer_cpu"] = cpuPerMessage / it->second.cpuPerMessage;
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(latenciesUs.size()));
    }
};

// The request the client sends for the text, as the service sees it.
std::string sendMsgPayload() {
    wire::OutgoingMessage message;
    message.receiver = kReceiver;
    message.text = kText;
    SendMsgInner request;
    wire::fillSendMsg(request, message);
    return wire::frameOf(request);
}

// The peer: one blocking socket, the frames of the messages in flight
// written together, replies read as they come.
class PingPong : private FrameSplitter::Sink {
public:
    explicit PingPong(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            int one = 1;
            setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        } else if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PingPong() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // Sends kMessages with at most `window` unanswered; false when the
    // connection failed.
    bool run(int window, Timings& timings) {
        const std::string payload = sendMsgPayload();
        timings_ = &timings;
        std::string out;
        std::uint32_t next = 1;
        const auto start = Clock::now();
        while (answers_ < kMessages) {
            for (; next <= static_cast<std::uint32_t>(kMessages) && int(next - 1) - answers_ < window; ++next) {
                MsgLiteInner envelope;
                envelope.set_prototype(kSendMsgType);
                envelope.set_protodata(payload);
                envelope.set_protoclientno(next);
                timings.sent[next] = Clock::now();
                out += wire::frameOf(envelope);
            }
            if (!out.empty()) {
                ssize_t n = ::send(fd_, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
                if (n > 0) out.erase(0, static_cast<std::size_t>(n));
            }
            // With nothing left to write, wait in the read itself.
            if (!out.empty()) {
                pollfd ready{fd_, POLLIN | POLLOUT, 0};
                if (poll(&ready, 1, 10000) <= 0) return false;
                if (!(ready.revents & POLLIN)) continue;
            }
            std::uint8_t buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, out.empty() ? 0 : MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0 || !splitter_.feed(buffer, static_cast<std::size_t>(n), *this)) return false;
        }
        timings.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return true;
    }

private:
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        const auto now = Clock::now();
        MsgLiteInner reply;
        if (MsgLiteBuffer::Parse(&reply, frame, length) != 0 || !reply.has_protoclientno()) return;
        if (!timings_->answered.emplace(reply.protoclientno(), now).second) timings_->twice = true;
        ++answers_;
    }
    void onBeat() override {}

    int fd_ = -1;
    FrameSplitter splitter_;
    Timings* timings_ = nullptr;
    int answers_ = 0;
};

void BM_TextSend_Peer_TcpPingPong(benchmark::State& state) {
    Timings timings;
    for (auto _ : state) {
        fakeim::FakeImService fake;
        PingPong peer(fake.start());
        const double cpuBefore = processCpuSeconds();
        BusyLoops load(state.range(1));
        const bool ran = peer.run(static_cast<int>(state.range(0)), timings);
        timings.cpuSeconds = processCpuSeconds() - cpuBefore - load.stop();
        if (!ran) state.SkipWithError("peer connection failed");
        fake.stop();
    }
    timings.report(state, true);
}

// What the flat interface's callbacks reach: the running client case.
struct ClientCase {
    std::mutex lock;
    std::condition_variable changed;
    Timings timings;
    int answers = 0;
    std::uint32_t loginNo = 0;
    bool loggedIn = false;
};
ClientCase* g_case = nullptr;

void onConnect(std::uint32_t clientNo, std::uint32_t reason, const char*) {
    std::lock_guard guard(g_case->lock);
    if (clientNo == g_case->loginNo && reason == 200) {
        g_case->loggedIn = true;
        g_case->changed.notify_all();
    }
}

void onSendMessage(std::uint32_t clientNo, std::uint32_t) {
    const auto now = Clock::now();
    {
        std::lock_guard guard(g_case->lock);
        if (!g_case->timings.answered.emplace(clientNo, now).second) g_case->timings.twice = true;
        ++g_case->answers;
    }
    g_case->changed.notify_all();
}

// Sends kMessages with at most `window` waiting for their result.
bool sendAll(ClientCase& run, int window) {
    const auto start = Clock::now();
    for (int i = 0; i < kMessages; ++i) {
        {
            std::unique_lock guard(run.lock);
            run.changed.wait(guard, [&] { return i - run.answers < window; });
        }
        const auto sentAt = Clock::now();
        std::uint32_t clientNo = 0;
        if (KWBClient::sendTextMessage(&clientNo, 1, kReceiver, kText, nullptr, nullptr) != 0) return false;
        std::lock_guard guard(run.lock);
        run.timings.sent[clientNo] = sentAt;
    }
    std::unique_lock guard(run.lock);
    if (!run.changed.wait_for(guard, std::chrono::seconds(60), [&] { return run.answers >= kMessages; })) return false;
    run.timings.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

void BM_TextSend_KWBClient(benchmark::State& state) {
    ClientCase run;
    g_case = &run;
    for (auto _ : state) {
        fakeim::FakeImService fake;
        fakeim::FakeLoginService logins;
        const int port = fake.start();
        logins.addAccount("clerk01", {"pass-word", "app-token", "pharmacy-app"});
        logins.install(fake);
        KWBCallbackInterface table{};
        table.onConnect = onConnect;
        table.onSendMessage = onSendMessage;
        KWBClient::initialize(&table);
        KWBClient::setServiceAddress("bench-1.0", "127.0.0.1", port, "127.0.0.1", 1);
        bool loggedIn;
        {
            std::unique_lock guard(run.lock);
            KWBClient::login(&run.loginNo, "clerk01", "pass-word", "pharmacy-app", 1, "bench-device", 1, 1, 3, nullptr);
            loggedIn = run.changed.wait_for(guard, std::chrono::seconds(10), [&] { return run.loggedIn; });
        }
        if (!loggedIn) {
            state.SkipWithError("login");
        } else {
            const double cpuBefore = processCpuSeconds();
            BusyLoops load(state.range(1));
            const bool sent = sendAll(run, static_cast<int>(state.range(0)));
            run.timings.cpuSeconds = processCpuSeconds() - cpuBefore - load.stop();
            if (!sent) state.SkipWithError("not every message was sent and answered");
        }
        KWBClient::unInitialize();
        fake.stop();
    }
    g_case = nullptr;
    run.timings.report(state, false);
}

void inFlight(benchmark::internal::Benchmark* b) {
    b->ArgNames({"in_flight", "busy_loops"})
        ->ArgsProduct({{1, 64, kMessages}, {0, 4}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
BENCHMARK(BM_TextSend_Peer_TcpPingPong)->Apply(inFlight);
BENCHMARK(BM_TextSend_KWBClient)->Apply(inFlight);

}  // namespace
