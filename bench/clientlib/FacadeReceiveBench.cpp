// Received text messages through the whole facade: 10,000 pushes of the fake
// IM service on loopback, through the core's response thread, the callback
// bridge's serial queue (parsing, the message-version store) and the main
// loop, to the delegate. Reports messages per second and the median and
// 99th percentile of the time from the push to the delegate's call, with at
// most the argument's count of messages on their way at once (10,000: all of
// them pushed back to back). The facade's data directory is a temporary one.
//
// The peer is the same frames written to one end of a socket pair and split
// and decoded straight from the other, without the core or the facade: what
// the bytes alone cost on the machine.

#include <benchmark/benchmark.h>

#include "MsgLite.pb.h"
#include "PushMsg.pb.h"
#include "clientlib/RVDeviceImplement.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "servicecore/source/RVprotobuf/FrameSplitter.h"
#include "servicecore/source/RVprotobuf/MessageDelivery.h"
#include "servicecore/source/RVprotobuf/MsgLiteBuffer.h"
#include "tests/support/fakeim/FakeLoginService.h"

#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 10000;
using Clock = std::chrono::steady_clock;
const std::string kText = " Your prescription is ready for pickup at the branch store. Please bring your card.";

// Each message's text starts with its index.
std::size_t indexIn(const std::string& text) { return std::stoul(text.substr(0, text.find(' '))); }

PushMsgInner pushOf(int index, std::uint64_t version) {
    PushMsgInner push;
    push.set_version(version);
    push.set_msgid("m" + std::to_string(index));
    push.set_msgcontent(std::to_string(index) + kText);
    push.set_msgsender("member_20931");
    push.set_msgreceiver("clerk01");
    return push;
}

// Waits while the window of messages on their way is full.
void awaitRoom(int index, int window, const std::atomic<int>& received, Clock::time_point start) {
    while (index - received.load() >= window && Clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::yield();
    }
}

void addLatencies(std::vector<double>& latenciesUs, const std::vector<Clock::time_point>& sentAt,
                  const std::vector<Clock::time_point>& receivedAt) {
    for (std::size_t i = 0; i < sentAt.size(); ++i) {
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(receivedAt[i] - sentAt[i]).count());
    }
}

// Messages per second, and the median and 99th percentile of the latencies.
void report(benchmark::State& state, std::vector<double>& latenciesUs, double seconds) {
    if (latenciesUs.empty()) return;
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["messages_per_s"] = static_cast<double>(latenciesUs.size()) / seconds;
    state.counters["p50_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<std::int64_t>(latenciesUs.size()));
}

class TimingDelegate : public RVDeviceDelegate {
public:
    void onConnectState(const RVError& error) override { connected = error.errorCode == 200; }
    void onReceiveMessage(const std::shared_ptr<RVMessage>& message) override {
        const auto* body = dynamic_cast<const RVTextMessageBody*>(message->messageBody.get());
        const std::size_t index = indexIn(body->text);
        if (index < receivedAt.size()) receivedAt[index] = Clock::now();
        ++received;
    }
    bool connected = false;
    std::atomic<int> received{0};
    std::vector<Clock::time_point> receivedAt;
};

// Runs the main loop until the condition holds or the seconds pass.
bool runUntil(const std::function<bool()>& condition, double seconds) {
    auto& loop = platform::MainLoop::shared();
    const double deadline = loop.now() + seconds;
    auto check = loop.scheduleRepeating(0.001, [&] {
        if (condition() || loop.now() >= deadline) loop.stop();
    });
    loop.run();
    check.invalidate();
    return condition();
}

void BM_ReceiveTextMessagesToDelegate(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    const auto directory = std::filesystem::temp_directory_path() /
                           ("facade-bench-" + std::to_string(::getpid()) + "-" + std::to_string(window));
    std::filesystem::create_directories(directory);
    platform::Paths::setDataDirectory(directory);
    platform::NSUserDefaults::standardUserDefaults().reload();
    platform::MainLoop::shared().reset();

    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    RVDeviceImplement::Configuration configuration;
    configuration.connectorPort = fake.start();
    logins.addAccount("clerk01", {"pass-word", "app-token", "pharmacy-app"});
    logins.install(fake);
    auto device = RVDeviceImplement::make(configuration);
    auto delegate = std::make_shared<TimingDelegate>();
    device->setDelegate(delegate);
    RVLoginInfo info;
    info.username = "clerk01";
    info.appKey = "pharmacy-app";
    info.userPassword = "pass-word";
    info.authType = 3;
    device->login(info, nullptr);
    if (!runUntil([&] { return delegate->connected; }, 10)) state.SkipWithError("login");

    std::uint64_t version = fakeim::FakeLoginService::kVersion;
    std::vector<double> latenciesUs;
    double seconds = 0;
    for (auto _ : state) {
        delegate->received = 0;
        delegate->receivedAt.assign(kMessages, {});
        std::vector<Clock::time_point> pushedAt(kMessages);
        const auto start = Clock::now();
        std::thread pusher([&] {
            for (int i = 0; i < kMessages; ++i) {
                awaitRoom(i, window, delegate->received, start);
                pushedAt[static_cast<std::size_t>(i)] = Clock::now();
                fake.pushMessage(19, pushOf(i, ++version));
            }
        });
        const bool all = runUntil([&] { return delegate->received >= kMessages; }, 120);
        pusher.join();
        if (!all) {
            state.SkipWithError(
                ("only " + std::to_string(delegate->received) + " messages reached the delegate").c_str());
            break;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        addLatencies(latenciesUs, pushedAt, delegate->receivedAt);
    }
    // Work of the facade's queue may still hold it: it ends there.
    RVDevice::letGo(std::move(device), std::chrono::minutes(1));
    fake.stop();
    std::filesystem::remove_all(directory);
    report(state, latenciesUs, seconds);
}
BENCHMARK(BM_ReceiveTextMessagesToDelegate)
    ->Arg(200)
    ->Arg(kMessages)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Splits and decodes the frames as the core does, without its queues.
class DecodingReader : public FrameSplitter::Sink {
public:
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        MsgLiteInner envelope;
        PushMsgInner push;
        if (MsgLiteBuffer::Parse(&envelope, frame, length) != 0 ||
            MsgLiteBuffer::Parse(&push, envelope.protodata()) != 0) {
            return;
        }
        wire::TextBudget budget;
        auto message = wire::readPushMsg(push, budget);
        if (!message) return;
        const std::size_t index = indexIn(message->text);
        if (index < receivedAt.size()) receivedAt[index] = Clock::now();
        ++received;
    }
    void onBeat() override {}
    std::atomic<int> received{0};
    std::vector<Clock::time_point> receivedAt;
};

void BM_Peer_DecodeTextMessagesFromSocket(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    std::vector<std::string> frames;
    for (int i = 0; i < kMessages; ++i) {
        const PushMsgInner push = pushOf(i, fakeim::FakeLoginService::kVersion + 1 + static_cast<std::uint64_t>(i));
        MsgLiteBuffer payload;
        MsgLiteBuffer::Serialize(&payload, &push);
        MsgLiteInner envelope;
        envelope.set_prototype(19);
        envelope.set_protoerrorcode(200);
        envelope.set_protodata(payload.str());
        frames.push_back(fakeim::FakeImService::frame(envelope));
    }
    std::vector<double> latenciesUs;
    double seconds = 0;
    for (auto _ : state) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
            state.SkipWithError("socketpair");
            break;
        }
        DecodingReader reader;
        reader.receivedAt.assign(kMessages, {});
        std::vector<Clock::time_point> sentAt(kMessages);
        const auto start = Clock::now();
        std::thread readerThread([&] {
            FrameSplitter splitter;
            std::uint8_t buffer[65536];
            while (reader.received < kMessages) {
                const ssize_t n = ::recv(ends[1], buffer, sizeof buffer, 0);
                if (n <= 0 || !splitter.feed(buffer, static_cast<std::size_t>(n), reader)) break;
            }
        });
        for (int i = 0; i < kMessages; ++i) {
            awaitRoom(i, window, reader.received, start);
            sentAt[static_cast<std::size_t>(i)] = Clock::now();
            const std::string& frame = frames[static_cast<std::size_t>(i)];
            if (::send(ends[0], frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) break;
        }
        ::shutdown(ends[0], SHUT_WR);
        readerThread.join();
        ::close(ends[0]);
        ::close(ends[1]);
        if (reader.received != kMessages) {
            state.SkipWithError("frames were lost");
            break;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        addLatencies(latenciesUs, sentAt, reader.receivedAt);
    }
    report(state, latenciesUs, seconds);
}
BENCHMARK(BM_Peer_DecodeTextMessagesFromSocket)
    ->Arg(200)
    ->Arg(kMessages)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
