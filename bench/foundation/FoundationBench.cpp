/*
 * Times small foundation services one call at a time: user defaults, masking of secrets, date
 * formatting and parsing, and notification delivery. The defaults cases share a fixture that
 * points the process-wide store at a temporary directory and fills it before a run, then removes
 * the directory. The other cases prepare their inputs before the loop, so that the loop holds
 * little but the measured call.
 */
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Redaction.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A user-defaults file the size of a signed-in session (twenty entries).
class DefaultsFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        dir = std::filesystem::temp_directory_path() / ("veltrona-bench-" + std::to_string(::getpid()));
        // The directory is set before the reload, so that the shared store starts from there and
        // not from where it pointed before.
        Paths::setDataDirectory(dir);
        defaults().reload();
        for (int i = 0; i < 20; ++i) defaults().setString("value-" + std::to_string(i), "key" + std::to_string(i));
    }
    void TearDown(const benchmark::State&) override { std::filesystem::remove_all(dir); }
    static NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
    std::filesystem::path dir;
};

BENCHMARK_F(DefaultsFixture, UserDefaultsWriteThrough)(benchmark::State& state) {
    int i = 0;
    // The number changes with each iteration, so no write within a run repeats the one before it.
    for (auto _ : state) defaults().setInteger(i++, "counter");
}

BENCHMARK_F(DefaultsFixture, UserDefaultsRead)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(defaults().stringForKey("key7"));
}

void RedactLoginRequest(benchmark::State& state) {
    std::string body = R"({"userName":"13800000000","password":"E10ADC3949BA59ABBE56E057F20F883E",)"
                       R"("platform":"ios","versionType":"enterprise","captcha":"123456"})";
    for (auto _ : state) benchmark::DoNotOptimize(redactSecrets(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(RedactLoginRequest);

void FormatDate(benchmark::State& state) {
    NSDateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    NSDate date = NSDate::dateWithTimeIntervalSince1970(1709165109);
    for (auto _ : state) benchmark::DoNotOptimize(formatter.stringFromDate(date));
}
BENCHMARK(FormatDate);

void ParseDate(benchmark::State& state) {
    NSDateFormatter formatter("yyyyMMddHHmmss");
    for (auto _ : state) benchmark::DoNotOptimize(formatter.dateFromString("20240229080509"));
}
BENCHMARK(ParseDate);

void PostNotificationToTenObservers(benchmark::State& state) {
    auto& center = NSNotificationCenter::defaultCenter();
    std::vector<NotificationObserverToken> tokens;
    int calls = 0;
    for (int i = 0; i < 10; ++i)
        tokens.push_back(center.addObserverForName("bench", [&](const NSNotification&) { ++calls; }));
    for (auto _ : state) center.postNotificationName("bench", {}, {{"sessionId", std::string("s-1")}});
    // The center is shared by the process and the blocks hold a reference to the local counter, so
    // they have to be gone before this function returns.
    for (auto token : tokens) center.removeObserver(token);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(PostNotificationToTenObservers);

}  // namespace
