// The group screens: my groups of 1,000 groups fetched from the sandbox's IM
// service (50 pages of 20) and drawn, and the group notices opening over 100
// stored notices.

#include "app/core/UserInfo.h"
#include "bench/support/ScreenStage.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVDeviceImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/groups/GroupListViewController.h"
#include "messaging/groups/GroupNoticeViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/ImService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

constexpr const char* kAccount = "810002";
// The waits below compare the table's row count with this number exactly.
constexpr int kGroups = 1000;

// The stage with a service database of its own.
struct Stage : ScreenStage {
    // Discards log lines, so writing them takes no part in the timing.
    Stage() : ScreenStage("group") { platform::Log::setSink([](platform::LogLevel, std::string_view) {}); }
    // The facade and the service stop after the screens, before the store closes.
    ~Stage() {
        // Must be called here: the base class's own destructor runs only after this class's
        // members are gone, too late for screens that may still use them.
        closeScreens();
        // The shared instance and the member both hold the facade, so both are let go before the
        // service it is connected to stops.
        RVDevice::setSharedInstance(nullptr);
        device.reset();
        // The service was given a reference to the database and so has to end first.
        service.reset();
        database.reset();
    }
    // The service with the account in kGroups groups, the facade signed in.
    bool startService() {
        database = std::make_unique<sandbox::SandboxDatabase>(path / "sandbox.sqlite");
        sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        // Clears the memberships the seeds gave the account. With any left over, the list could
        // hold more than 1,000 rows and the exact count would not be met.
        database->execute("DELETE FROM im_group_members WHERE account = ?1", {std::string(kAccount)});
        for (int i = 0; i < kGroups; ++i) {
            // Ids run from g61000 to g61999, all of the same length and without duplicates.
            const std::string id = "g6" + std::to_string(1000 + i);
            database->execute(
                "INSERT INTO im_groups (group_id, name, owner, permission, date_created) VALUES (?1, ?2, ?3, 1, '0')",
                {id, "测试群" + std::to_string(i), std::string(kAccount)});
            database->execute("INSERT INTO im_group_members (group_id, account, role) VALUES (?1, ?2, 1)",
                              {id, std::string(kAccount)});
        }
        sandbox::im::ImOptions options;
        // Takes the configured reply delay out of the 50 page requests, so that it does not add to
        // the fetch time.
        options.limits.replyDelayMs = 0;
        service = std::make_unique<sandbox::im::ImService>(*database, options);
        UserInfo::sharedInstance().setVoipAccount(kAccount);
        RVDeviceImplement::Configuration configuration;
        configuration.connectorPort = service->port();
        device = RVDeviceImplement::make(configuration);
        RVDevice::setSharedInstance(device);
        device->setDelegate(DeviceDelegateHelper::sharedInstance());
        RVLoginInfo info;
        info.username = kAccount;
        info.appKey = sandbox::im::kDefaultAppKey;
        info.appToken = sandbox::im::kDefaultAppToken;
        info.authType = 1;
        std::optional<RVError> signedIn;
        device->login(info, [&signedIn](const RVError& error) { signedIn = error; });
        // The code is read only after the wait has seen an answer; false covers both a timeout and
        // a refused login.
        if (!waitUntil([&] { return signedIn.has_value(); }) || signedIn->errorCode != 200) return false;
        // Opened only after a successful login. The notices benchmark does not start the service
        // and opens the store itself.
        DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
        return true;
    }
    // Turns the loop until the condition holds or 30 real seconds have passed. One idle loop is
    // not proof of completion, since a reply may still be on its way from the service. The
    // condition is asked before the deadline, so success on the last turn still counts.
    bool waitUntil(const std::function<bool()>& condition) {
        auto& loop = platform::MainLoop::shared();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            loop.runUntilIdle();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Gives up the processor without a fixed sleep, which would add its length to the
            // measured fetch.
            std::this_thread::yield();
        }
    }

    std::unique_ptr<sandbox::SandboxDatabase> database;
    std::unique_ptr<sandbox::im::ImService> service;
    std::shared_ptr<RVDeviceImplement> device;
};

void BM_MyGroupsOf1000FetchedAndDrawn(benchmark::State& state) {
    Stage stage;
    if (!stage.startService()) return state.SkipWithError("the facade did not sign in");
    auto list = std::make_shared<GroupListViewController>();
    stage.navigation->pushViewController(list, false);
    stage.driver.settle();
    list->prepareDisplay();
    // The first fetch is left out of the timing; it proves that the full list can be gathered
    // before anything is measured.
    if (!stage.waitUntil([&] { return list->tableView()->numberOfRowsInSection(0) == kGroups; }))
        return state.SkipWithError("the first fetch did not gather the groups");
    for (auto _ : state) {
        // Empties the stored groups and redraws the table from them. Otherwise the rows of the
        // previous round would satisfy the wait below before any reply had arrived.
        DeviceDBHelper::sharedInstance().setJoinGroupArray({});
        list->tableView()->reloadData();
        list->prepareGroupDisplay();
        if (!stage.waitUntil([&] { return list->tableView()->numberOfRowsInSection(0) == kGroups; }))
            return state.SkipWithError("the groups did not arrive");
        // The wait ends when the rows are counted; settling then brings the drawing into the time
        // as well.
        stage.driver.settle();
        benchmark::DoNotOptimize(list->tableView()->visibleCells().size());
    }
}
// Part of the time is spent waiting for the service, so wall time rather than the thread's
// processor time decides the iteration count.
BENCHMARK(BM_MyGroupsOf1000FetchedAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Works from the local store alone: the notices are written once, and each iteration opens a new
// screen over them.
void BM_NoticesOpenOver100Stored(benchmark::State& state) {
    Stage stage;
    DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
    for (int i = 0; i < 100; ++i) {
        auto notice = std::make_shared<RVProposerMsg>();
        notice->messageType = RVGroupNoticeMessage::Proposed;
        notice->groupId = "g7103";
        notice->groupName = "滨江店慢病关爱群";
        // Runs from 920010 to 9200109, so each notice has a different proposer.
        notice->proposer = "9200" + std::to_string(10 + i);
        notice->nickName = "会员" + std::to_string(i);
        notice->declared = "想了解慢病管理";
        // One second apart, which gives the notices a definite order.
        notice->dateCreated = std::to_string(1'700'000'000'000LL + 1000LL * i);
        DeviceDBHelper::sharedInstance().addGroupNotice(notice);
    }
    for (auto _ : state) {
        auto notices = std::make_shared<GroupNoticeViewController>();
        stage.navigation->pushViewController(notices, false);
        stage.driver.settle();
        benchmark::DoNotOptimize(notices->tableView()->visibleCells().size());
        // Checking the count and closing the screen are kept out of the opening time.
        state.PauseTiming();
        if (notices->messageArray().size() != 100) state.SkipWithError("not 100 notices");
        stage.navigation->popToRootViewControllerAnimated(false);
        stage.driver.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NoticesOpenOver100Stored)->Unit(benchmark::kMillisecond);

}  // namespace
