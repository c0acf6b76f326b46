// The sandbox's IM service under load: 50 clients on loopback, each sending
// 1,000 text messages to the 49 others in turn, with at most the argument's
// number of its sends waiting for their reply at once (32: a burst that
// measures the throughput, the latency then including the queue; 1: each
// send after the previous reply). Reports the messages per second from the
// first send to the last push received, and the median and 99th percentile
// of the time from a send to its push at the receiver. Every client sends its
// messages scrambled and receives them scrambled, as the client library does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "PushMsg.pb.h"
#include "SendMsg.pb.h"
#include "platform/foundation/Log.h"
#include "wire/PayloadScrambler.h"
#include "tests/support/imclient/WireClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/ImService.h"

namespace {

constexpr int kClients = 50;
constexpr int kMessagesEach = 1000;
constexpr std::uint32_t kSend = 29;
constexpr std::uint32_t kPush = 19;
constexpr int kFirstAccount = 850001;

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A database with the demonstration data and the benchmark's staff accounts.
std::unique_ptr<sandbox::SandboxDatabase> benchDatabase(const std::filesystem::path& file) {
    auto database = std::make_unique<sandbox::SandboxDatabase>(file);
    sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
    database->transaction([&] {
        for (int i = 0; i < kClients; ++i) {
            const std::string account = std::to_string(kFirstAccount + i);
            database->execute(
                "INSERT INTO employees (user_name, password_salt, password_hash, voip_account) VALUES (?1, '', '', ?1)",
                {account});
        }
    });
    return database;
}

struct Client {
    std::unique_ptr<imtest::WireClient> wire;
    int answered = 0;
    int received = 0;
    std::vector<std::int64_t> latencies;  // nanoseconds
};

// Sends the client's messages, never more than the window unanswered, and
// reads until its own share has arrived.
void run(Client& client, int index, int window, const std::string& key, std::atomic<bool>& failed) {
    imtest::WireClient& wire = *client.wire;
    wire.onEnvelope([&](const MsgLiteInner& envelope) {
        if (envelope.has_protoclientno()) {
            if (envelope.protoerrorcode() != 200) failed = true;
            ++client.answered;
            return;
        }
        if (envelope.prototype() != kPush) return;
        auto push = imtest::WireClient::payload<PushMsgInner>(envelope, key);
        if (!push) return;
        client.latencies.push_back(nowNs() - std::stoll(push->msgcontent()));
        ++client.received;
    });
    SendMsgInner message;
    for (int sent = 0; sent < kMessagesEach && !failed; ++sent) {
        while (sent - client.answered >= window && !failed) {
            if (!wire.receive(1000)) failed = true;
        }
        message.set_msgreceiver(std::to_string(kFirstAccount + (index + 1 + sent % (kClients - 1)) % kClients));
        message.set_msgcontent(std::to_string(nowNs()));
        wire.send(kSend, message, key);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while ((client.received < kMessagesEach || client.answered < kMessagesEach) && !failed) {
        if (!wire.receive(100) || Clock::now() > deadline) failed = true;
    }
}

void BM_FiftyClientsChat(benchmark::State& state) {
    platform::Log::setLevel(platform::LogLevel::Warning);
    const std::string key(kDefaultPayloadKey);
    for (auto _ : state) {
        state.PauseTiming();
        const auto directory =
            std::filesystem::temp_directory_path() / ("veltrona-im-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        auto database = benchDatabase(directory / "sandbox.sqlite");
        sandbox::im::ImOptions options;
        options.limits.framesPerSecond = 1 << 20;
        options.limits.pushQueueBytes = std::size_t{1} << 30;
        auto service = std::make_unique<sandbox::im::ImService>(*database, options);
        std::vector<Client> clients(kClients);
        for (int i = 0; i < kClients; ++i) {
            clients[i].wire = std::make_unique<imtest::WireClient>(service->port());
            if (clients[i]
                    .wire->loginWithSignature(std::to_string(kFirstAccount + i), options.appKey, options.appToken)
                    .code != 200) {
                state.SkipWithError("a benchmark account could not sign in");
                return;
            }
            clients[i].latencies.reserve(kMessagesEach);
        }
        std::atomic<bool> failed{false};
        state.ResumeTiming();

        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back([&, i] { run(clients[i], i, static_cast<int>(state.range(0)), key, failed); });
        for (auto& thread : threads) thread.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        if (failed) {
            state.SkipWithError("a client lost its connection, a send failed or a message did not arrive");
            return;
        }
        std::vector<std::int64_t> latencies;
        for (const Client& client : clients)
            latencies.insert(latencies.end(), client.latencies.begin(), client.latencies.end());
        std::sort(latencies.begin(), latencies.end());
        state.counters["messages_per_s"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["p50_ms"] = static_cast<double>(latencies[latencies.size() / 2]) / 1e6;
        state.counters["p99_ms"] = static_cast<double>(latencies[latencies.size() * 99 / 100]) / 1e6;
        clients.clear();
        service.reset();
        database.reset();
        std::filesystem::remove_all(directory);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftyClientsChat)->Arg(32)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
