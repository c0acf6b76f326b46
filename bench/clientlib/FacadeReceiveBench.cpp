// Received text messages through the whole facade: 10,000 pushes of the fake
// IM service on loopback, through the core's response thread, the callback
// bridge's serial queue (parsing, the message-version store) and the main
// loop, to the delegate. Reports messages per second and the median and
// 99th percentile of the time from the push to the delegate's call, with at
// most 200 messages on their way at once. The facade's data directory is a
// temporary one.

#include <benchmark/benchmark.h>

#include "PushMsg.pb.h"
#include "clientlib/MessageVersionStore.h"
#include "clientlib/RVDeviceImplement.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "tests/support/fakeim/FakeLoginService.h"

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
constexpr int kWindow = 200;
using Clock = std::chrono::steady_clock;

class TimingDelegate : public RVDeviceDelegate {
public:
    void onConnectState(const RVError& error) override { connected = error.errorCode == 200; }
    void onReceiveMessage(const std::shared_ptr<RVMessage>& message) override {
        const auto* body = dynamic_cast<const RVTextMessageBody*>(message->messageBody.get());
        const std::size_t index = std::stoul(body->text.substr(0, body->text.find(' ')));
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
    const auto directory = std::filesystem::temp_directory_path() / ("facade-bench-" + std::to_string(::getpid()));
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

    const std::string text = " Your prescription is ready for pickup at the branch store. Please bring your card.";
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
                // The fake service keeps no queue of its own: at most a
                // window of messages is on its way at once.
                while (i - delegate->received.load() >= kWindow && Clock::now() - start < std::chrono::seconds(60)) {
                    std::this_thread::yield();
                }
                PushMsgInner push;
                push.set_version(++version);
                push.set_msgid("m" + std::to_string(i));
                push.set_msgcontent(std::to_string(i) + text);
                push.set_msgsender("member_20931");
                push.set_msgreceiver("clerk01");
                pushedAt[static_cast<std::size_t>(i)] = Clock::now();
                fake.pushMessage(19, push);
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
        for (int i = 0; i < kMessages; ++i) {
            const auto at = static_cast<std::size_t>(i);
            latenciesUs.push_back(
                std::chrono::duration<double, std::micro>(delegate->receivedAt[at] - pushedAt[at]).count());
        }
    }
    device.reset();
    fake.stop();
    std::filesystem::remove_all(directory);
    if (latenciesUs.empty()) return;
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["messages_per_s"] = static_cast<double>(latenciesUs.size()) / seconds;
    state.counters["p50_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<std::int64_t>(latenciesUs.size()));
}
BENCHMARK(BM_ReceiveTextMessagesToDelegate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
