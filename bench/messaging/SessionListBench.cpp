// The console's session list over 1,000 stored conversations: one reload
// (queued on the main loop, the sessions read from the store's cache, the
// rows laid out and the visible cells drawn), as a message's arrival causes
// it, and the first one after the store was opened (read from SQLite).
// Reported: the median and 99th percentile in milliseconds (p50_ms, p99_ms).

#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/console/SessionViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSessions = 1000;
constexpr const char* kAccount = "920001";

struct Stage {
    // Fills the store, opens it again and shows the list once, so a benchmark starts from a drawn
    // screen.
    Stage() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("veltrona-session-bench-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        platform::Paths::setDataDirectory(path);
        // The loop runs on virtual time, so durations are taken from steady_clock instead.
        platform::MainLoop::shared().setVirtualClock(true);
        platform::UIScreen::mainScreen().setBounds({0, 0, 320, 568});
        DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
        // One transaction for the 1,000 rows, in place of a commit for each.
        IMMsgDBAccess::sharedInstance().inTransaction([] {
            for (int i = 0; i < kSessions; ++i) {
                RVSession session;
                // Every tenth session gets a g id, such as g8000 and g8010; the other 900 are
                // numbers such as 930001.
                session.sessionId = i % 10 == 0 ? "g" + std::to_string(8000 + i) : std::to_string(930000 + i);
                session.text = "今天血糖7.2，需要调整用药吗？ " + std::to_string(i);
                // Times differ by 61 seconds, so no two sessions tie when ordered by date.
                session.dateTime = 1'700'000'000'000 + 61'000LL * i;
                session.unreadCount = i % 7;
                IMMsgDBAccess::sharedInstance().saveSession(session);
            }
        });
        // The sessions were written through IMMsgDBAccess directly; opening again makes the helper
        // start from what is now in the database.
        DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
        window = std::make_shared<platform::UIWindow>();
        window->makeKeyAndVisible();
        list = std::make_shared<SessionViewController>();
        window->setRootViewController(list);
        // Made once the window has its root controller; settling then draws the list before any
        // timing.
        driver = platform::ScreenDriver(window);
        driver.settle();
    }
    ~Stage() {
        // The screens go before the store they read from, and the files go last.
        list.reset();
        window.reset();
        DeviceDBHelper::sharedInstance().close();
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // One reload until the list is drawn; its time in seconds.
    double reload() {
        const auto start = std::chrono::steady_clock::now();
        list->prepareDisplay();
        // prepareDisplay only queues the reload; settling runs it, so the clock must not stop
        // before this.
        driver.settle();
        benchmark::DoNotOptimize(list->tableView()->visibleCells().size());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::filesystem::path path;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<SessionViewController> list;
    platform::ScreenDriver driver;
};

// Takes the samples by value, as sorting reorders them. 500 samples give indexes 250 and 495, and
// 200 give 100 and 198; with none there is nothing to index, so it returns early.
void report(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["p50_ms"] = 1000 * seconds[seconds.size() / 2];
    state.counters["p99_ms"] = 1000 * seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
}

void BM_ReloadSessionListOf1000(benchmark::State& state) {
    Stage stage;
    std::vector<double> seconds;
    // The store stays open between rounds, so these reloads can be served from its cache.
    for (auto _ : state) seconds.push_back(stage.reload());
    // Checked once after the loop, outside the timed samples.
    if (stage.list->sessionArray().size() != kSessions) state.SkipWithError("not every session listed");
    report(state, seconds);
}
BENCHMARK(BM_ReloadSessionListOf1000)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_FirstReloadAfterOpeningTheStore(benchmark::State& state) {
    Stage stage;
    std::vector<double> seconds;
    for (auto _ : state) {
        state.PauseTiming();
        // Opening the store again drops what it had cached, so every sample is a first read. The
        // opening itself is not timed.
        DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
        state.ResumeTiming();
        seconds.push_back(stage.reload());
    }
    if (stage.list->sessionArray().size() != kSessions) state.SkipWithError("not every session listed");
    report(state, seconds);
}
// A fixed count settles how many samples the percentiles rest on.
BENCHMARK(BM_FirstReloadAfterOpeningTheStore)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
