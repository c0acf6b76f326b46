// 1,000 sequential GETs to the HTTPS fixture server over one kept-alive
// connection with the client certificate: first the peer, a plain libcurl
// loop that reuses one easy handle on the benchmark's thread, then the HTTP
// client, each request sent from the previous one's completion on the main
// loop. The client's case prints its ratio to the peer of the same run
// (x_peer). Each runs on a quiet machine and beside four busy loops that the
// case starts and stops itself (busy_loops:4): a loaded machine, where every
// hand-off between threads waits for a processor.

#include "bench/support/BusyLoops.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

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
const CannedReply kPing(200, R"({"success":true})", {{"Content-Type", "application/json"}});

// The peer's time per request, by the number of busy loops beside it.
std::map<std::int64_t, double> peerSecondsPerRequest;

double secondsPerRequest(std::chrono::steady_clock::time_point start, benchmark::State& state) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (static_cast<double>(state.iterations()) * kRequests);
}

void countRequests(benchmark::State& state, const HTTPSFixtureServer& server, int failures) {
    std::set<int> connections;
    for (const auto& seen : server.requests()) connections.insert(seen.remotePort);
    state.counters["requests_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
    state.counters["connections"] = static_cast<double>(connections.size());
    state.counters["failures"] = failures;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_SequentialGETs_Peer_LibcurlLoop(benchmark::State& state) {
    HTTPSFixtureServer server;
    server.route("GET", "/ping", kPing);
    const auto certificate = HTTPSFixtureServer::clientCertificate();
    const std::string authority = HTTPSFixtureServer::authorityFile().string();
    const std::string url = server.url("/ping");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(easy, CURLOPT_SSLCERT, certificate.path.c_str());
    curl_easy_setopt(easy, CURLOPT_KEYPASSWD, certificate.password.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);

    int failures = 0;
    BusyLoops load(state.range(0));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            body.clear();
            if (curl_easy_perform(easy) != CURLE_OK) ++failures;
            benchmark::DoNotOptimize(body.data());
        }
    }
    peerSecondsPerRequest[state.range(0)] = secondsPerRequest(start, state);
    curl_easy_cleanup(easy);
    countRequests(state, server, failures);
}
BENCHMARK(BM_SequentialGETs_Peer_LibcurlLoop)
    ->ArgName("busy_loops")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SequentialGETs_HTTPClient(benchmark::State& state) {
    auto& loop = MainLoop::shared();
    loop.setVirtualClock(false);
    loop.reset();
    HTTPSFixtureServer server;
    server.route("GET", "/ping", kPing);
    HTTPClient client(std::make_shared<platform::Reachability>());
    client.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());

    HTTPRequest request;
    request.url = server.url("/ping");
    request.clientCertificate = HTTPSFixtureServer::clientCertificate();

    int failures = 0;
    BusyLoops load(state.range(0));
    const auto start = std::chrono::steady_clock::now();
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
    }
    if (auto peer = peerSecondsPerRequest.find(state.range(0)); peer != peerSecondsPerRequest.end())
        state.counters["x_peer"] = secondsPerRequest(start, state) / peer->second;
    countRequests(state, server, failures);
}
BENCHMARK(BM_SequentialGETs_HTTPClient)
    ->ArgName("busy_loops")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
