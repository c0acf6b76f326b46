// 1,000 sequential GETs from the HTTP client to the HTTPS fixture server,
// each sent from the previous one's completion on the main loop, over one
// kept-alive connection with the client certificate.

#include "platform/foundation/MainLoop.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <set>

using platform::HTTPClient;
using platform::HTTPError;
using platform::HTTPOperation;
using platform::HTTPRequest;
using platform::HTTPResponse;
using platform::MainLoop;
using testsupport::CannedReply;
using testsupport::HTTPSFixtureServer;

namespace {

constexpr int kRequests = 1000;

void BM_SequentialGETsOverOneConnection(benchmark::State& state) {
    auto& loop = MainLoop::shared();
    loop.setVirtualClock(false);
    loop.reset();
    HTTPSFixtureServer server;
    server.route("GET", "/ping", CannedReply(200, R"({"success":true})", {{"Content-Type", "application/json"}}));
    HTTPClient client(std::make_shared<platform::Reachability>());
    client.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());

    HTTPRequest request;
    request.url = server.url("/ping");
    request.clientCertificate = HTTPSFixtureServer::clientCertificate();

    int failures = 0;
    std::set<int> connections;
    for (auto _ : state) {
        int remaining = kRequests;
        std::function<void()> next = [&] {
            auto onFailure = [&](const HTTPError&) {
                ++failures;
                loop.stop();
            };
            auto onResponse = [&](const HTTPResponse& response) {
                benchmark::DoNotOptimize(response.body.data());
                if (--remaining == 0) {
                    loop.stop();
                } else {
                    next();
                }
            };
            client.enqueue(HTTPOperation::make(request, onResponse, onFailure));
        };
        next();
        loop.run();
        state.PauseTiming();
        for (const auto& seen : server.requests()) connections.insert(seen.remotePort);
        server.clearRequests();
        state.ResumeTiming();
    }
    state.counters["requests_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
    state.counters["connections"] = static_cast<double>(connections.size());
    state.counters["failures"] = failures;
}

BENCHMARK(BM_SequentialGETsOverOneConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
