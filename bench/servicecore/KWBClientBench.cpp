// Text messages through the flat interface to the fake IM service on
// loopback: 10,000 sends, each waited for until its result callback. Reports
// messages per second and the median and 99th percentile of the time from
// sendTextMessage to onSendMessage. The argument is how many messages may
// wait for their callback at once: 10,000 sends them in one burst (the
// latency then includes the queue), 1 sends each after the previous result.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/KWBClient.h"
#include "tests/support/fakeim/FakeLoginService.h"

namespace {

constexpr int kMessages = 10000;

using Clock = std::chrono::steady_clock;

struct Results {
    std::mutex lock;
    std::condition_variable done;
    std::vector<Clock::time_point> sent;
    std::vector<Clock::time_point> answered;
    std::uint32_t firstNo = 0;
    int answers = 0;
    std::uint32_t loginNo = 0;
    bool loggedIn = false;
};
Results g_results;

// Each case starts from nothing: its core numbers its requests from 1 again.
void resetResults() {
    std::lock_guard guard(g_results.lock);
    g_results.sent.clear();
    g_results.answered.clear();
    g_results.firstNo = 0;
    g_results.answers = 0;
    g_results.loginNo = 0;
    g_results.loggedIn = false;
}

void onConnect(std::uint32_t clientNo, std::uint32_t reason, const char*) {
    std::lock_guard guard(g_results.lock);
    if (clientNo == g_results.loginNo && reason == 200) {
        g_results.loggedIn = true;
        g_results.done.notify_all();
    }
}

void onSendMessage(std::uint32_t clientNo, std::uint32_t) {
    auto now = Clock::now();
    std::lock_guard guard(g_results.lock);
    std::size_t index = clientNo - g_results.firstNo;
    if (clientNo < g_results.firstNo || index >= g_results.answered.size()) return;
    g_results.answered[index] = now;
    ++g_results.answers;
    g_results.done.notify_all();
}

void BM_SendTextMessagesToCallback(benchmark::State& state) {
    resetResults();
    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    int port = fake.start();
    logins.addAccount("clerk01", {"pass-word", "app-token", "pharmacy-app"});
    logins.install(fake);
    KWBCallbackInterface table{};
    table.onConnect = onConnect;
    table.onSendMessage = onSendMessage;
    KWBClient::initialize(&table);
    KWBClient::setServiceAddress("bench-1.0", "127.0.0.1", port, "127.0.0.1", 1);
    {
        std::unique_lock guard(g_results.lock);
        KWBClient::login(&g_results.loginNo, "clerk01", "pass-word", "pharmacy-app", 1, "bench-device", 1, 1, 3,
                         nullptr);
        if (!g_results.done.wait_for(guard, std::chrono::seconds(10), [] { return g_results.loggedIn; })) {
            state.SkipWithError("login");
        }
    }
    const std::string text = "Your prescription is ready for pickup at the branch store. Please bring your card.";
    std::vector<double> latenciesUs;
    double seconds = 0;
    for (auto _ : state) {
        {
            std::lock_guard guard(g_results.lock);
            g_results.sent.assign(kMessages, {});
            g_results.answered.assign(kMessages, {});
            g_results.answers = 0;
            g_results.firstNo = 0;
        }
        const int window = static_cast<int>(state.range(0));
        auto start = Clock::now();
        for (int i = 0; i < kMessages; ++i) {
            std::uint32_t clientNo = 0;
            // The number is written back only after queueing; the reply
            // cannot come before the lock is released.
            std::unique_lock guard(g_results.lock);
            g_results.done.wait(guard, [&] { return i - g_results.answers < window; });
            auto sentAt = Clock::now();
            KWBClient::sendTextMessage(&clientNo, 1, "member_20931", text.c_str(), nullptr, nullptr);
            if (i == 0) g_results.firstNo = clientNo;
            g_results.sent[clientNo - g_results.firstNo] = sentAt;
        }
        std::unique_lock guard(g_results.lock);
        if (!g_results.done.wait_for(guard, std::chrono::seconds(60), [] { return g_results.answers == kMessages; })) {
            state.SkipWithError("not every message was answered");
            break;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (int i = 0; i < kMessages; ++i) {
            latenciesUs.push_back(
                std::chrono::duration<double, std::micro>(g_results.answered[i] - g_results.sent[i]).count());
        }
    }
    KWBClient::unInitialize();
    fake.stop();
    if (latenciesUs.empty()) return;
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["messages_per_s"] = static_cast<double>(latenciesUs.size()) / seconds;
    state.counters["p50_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<std::int64_t>(latenciesUs.size()));
}
BENCHMARK(BM_SendTextMessagesToCallback)
    ->Arg(kMessages)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
