// Call set-up between two service cores in one process, each signed in to a
// fake IM service on loopback, with the router carrying the call frames
// between the services and recording media layers: the time from makeCall
// to the caller's onCallAnswered while the callee rings and answers as soon
// as its incoming call is reported. Each call is hung up and both sessions
// end before the next is placed. Reports the median and 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/call/RVCallStateMachine.h"
#include "tests/support/callpair/CallPair.h"

namespace {

constexpr int kCalls = 500;

using Clock = std::chrono::steady_clock;

std::size_t sessionsOf(CallParty& party) { return dynamic_cast<RVCallStateMachine&>(party.calls()).sessionCount(); }

bool waitForNoSessions(CallParty& party) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (sessionsOf(party) != 0) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

void BM_CallSetUp(benchmark::State& state) {
    CallParty alice("alice");
    CallParty bob("bob");
    CallRouter router({&alice, &bob});
    if (!alice.signIn() || !bob.signIn()) {
        state.SkipWithError("sign-in");
        return;
    }
    std::vector<double> latenciesMs;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const auto start = Clock::now();
            const std::string id = alice.placeCall(0, "bob");
            if (!bob.waitForNote("incoming(0," + id + ",alice)")) {
                state.SkipWithError("no incoming call");
                return;
            }
            bob.calls().alertingCall(id);
            bob.calls().acceptCall(id);
            if (!alice.waitForNote("answered(" + id + ")")) {
                state.SkipWithError("not answered");
                return;
            }
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            alice.calls().releaseCall(id);
            if (!bob.waitForNote("released(" + id + ",0)") || !waitForNoSessions(alice) || !waitForNoSessions(bob)) {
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
BENCHMARK(BM_CallSetUp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
