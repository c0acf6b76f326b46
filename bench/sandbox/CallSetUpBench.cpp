// Call set-up through the sandbox's IM service: service cores with recording
// media layers, signed in to the service in this process, place voice calls;
// the time from makeCall to the caller's onCallAnswered. The callee is
// either a second core that answers as soon as its incoming call is reported
// (ring, then accept), or a demonstration member, which the service answers
// for at once (its answer delay set to 0). Each call is hung up by the caller,
// and the service and both cores are rid of it before the next is placed.
// Reports the median and 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/foundation/Log.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/support/imclient/CoreClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImService.h"

namespace {

constexpr int kCalls = 500;
constexpr const char* kCaller = "810001";
constexpr const char* kCalledStaff = "810002";
constexpr const char* kCalledMember = "920001";

using Clock = std::chrono::steady_clock;

// The service on a temporary database with the demonstration data.
struct Sandbox {
    Sandbox() {
        std::filesystem::create_directories(directory);
        database = std::make_unique<sandbox::SandboxDatabase>(directory / "sandbox.sqlite");
        sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        options.limits.callAnswerDelayMs = 0;
        service = std::make_unique<sandbox::im::ImService>(*database, options);
    }
    ~Sandbox() {
        service.reset();
        database.reset();
        std::filesystem::remove_all(directory);
    }

    std::unique_ptr<imtest::CoreClient> signedIn(const std::string& account) {
        imtest::CoreClient::Credentials credentials;
        credentials.account = account;
        credentials.appKey = options.appKey;
        credentials.secret = options.appToken;
        auto client = std::make_unique<imtest::CoreClient>(service->port(), credentials);
        if (!client->login()) return nullptr;
        client->core().callAction().Run();
        return client;
    }

    std::size_t liveCalls() {
        std::size_t count = 0;
        service->run([&](sandbox::im::Hub& hub) { count = hub.calls.liveCalls(); });
        return count;
    }

    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("veltrona-call-bench-" + std::to_string(::getpid()));
    std::unique_ptr<sandbox::SandboxDatabase> database;
    sandbox::im::ImOptions options;
    std::unique_ptr<sandbox::im::ImService> service;
};

std::size_t sessionsOf(imtest::CoreClient& client) {
    return dynamic_cast<RVCallStateMachine&>(client.core().callAction()).sessionCount();
}

// Waits until the condition holds, at most 5 s.
template <typename Condition>
bool waitUntil(Condition condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

void BM_SandboxCallSetUp(benchmark::State& state, bool toMember) {
    platform::Log::setLevel(platform::LogLevel::Warning);
    Sandbox sandbox;
    auto caller = sandbox.signedIn(kCaller);
    auto callee = toMember ? nullptr : sandbox.signedIn(kCalledStaff);
    if (!caller || (!toMember && !callee)) {
        state.SkipWithError("sign-in");
        return;
    }
    CallActionInterface& calls = caller->core().callAction();
    std::vector<double> latenciesMs;
    latenciesMs.reserve(kCalls);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const std::string id = calls.NewCallId();
            const auto start = Clock::now();
            calls.makeCall(id, 0, toMember ? kCalledMember : kCalledStaff);
            if (callee) {
                if (!callee->waitForCallNote("incoming(0," + id + "," + kCaller + ")")) {
                    state.SkipWithError("no incoming call");
                    return;
                }
                callee->core().callAction().alertingCall(id);
                callee->core().callAction().acceptCall(id);
            }
            if (!caller->waitForCallNote("answered(" + id + ")")) {
                state.SkipWithError("not answered");
                return;
            }
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            calls.releaseCall(id);
            const bool calleeDone = !callee || (callee->waitForCallNote("released(" + id + ",0)") &&
                                                waitUntil([&] { return sessionsOf(*callee) == 0; }));
            if (!calleeDone || !waitUntil([&] { return sessionsOf(*caller) == 0; }) ||
                !waitUntil([&] { return sandbox.liveCalls() == 0; })) {
                state.SkipWithError("not released");
                return;
            }
        }
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.counters["p50_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["p99_ms"] = latenciesMs[latenciesMs.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<std::int64_t>(latenciesMs.size()));
}
BENCHMARK_CAPTURE(BM_SandboxCallSetUp, second_core_answers, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SandboxCallSetUp, demonstration_member_answers, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
