// The call screens over the sandbox's IM service on loopback, the facade
// signed in as staff member 810001 (calls on the recording media layer, so
// no engine runs): the time from the sandbox's invite (a demonstration
// member's call, placed by the admin command) to the incoming call screen
// presented and drawn with the caller; and from placing an outgoing voice
// call to a demonstration member (the screen's view loading) to
// "等待对方接听" drawn. Median and 99th percentile of each, in
// microseconds. The main loop runs on the real clock, polled by the
// benchmark; the data directory is a temporary one.

#include <benchmark/benchmark.h>

#include "app/core/UserInfo.h"
#include "clientlib/RVDeviceImplement.h"
#include "clientlib/RVVoIPManager.h"
#include "media/RecordingMediaLayer.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/calls/VoipCallController.h"
#include "messaging/calls/VoipIncomingViewController.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIWindow.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/ImService.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSelf = "810001";
constexpr const char* kMember = "920001";

// The service, the signed-in facade and a window, made once for the program.
struct Stage {
    std::filesystem::path directory;
    std::unique_ptr<sandbox::SandboxDatabase> database;
    std::unique_ptr<sandbox::im::ImService> service;
    std::shared_ptr<RVDeviceImplement> device;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> root;
    platform::ScreenDriver driver;
    bool ready = false;

    Stage() {
        directory = std::filesystem::temp_directory_path() / ("veltrona-calls-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        platform::Paths::setDataDirectory(directory);
        platform::MainLoop::shared().reset();
        database = std::make_unique<sandbox::SandboxDatabase>(directory / "sandbox.sqlite");
        sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        sandbox::im::ImOptions options;
        options.limits.callAnswerDelayMs = 60'000;  // the member lets it ring
        options.limits.signatureWindowSeconds = 300;
        service = std::make_unique<sandbox::im::ImService>(*database, options);
        RVDeviceImplement::Configuration configuration;
        configuration.connectorPort = service->port();
        configuration.audioDevice =
            std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::RealTime);
        auto media = std::make_shared<RecordingMediaLayer>();
        configuration.callEnvironment = [media] { return CallEnvironment{media}; };
        device = RVDeviceImplement::make(configuration);
        if (!device) return;
        RVDevice::setSharedInstance(device);
        UserInfo::sharedInstance().setVoipAccount(std::string(kSelf));
        DemoGlobalClass::sharedInstance().setUserName(std::string(kSelf));
        device->setDelegate(DeviceDelegateHelper::sharedInstance());
        RVLoginInfo info;
        info.username = kSelf;
        info.appKey = options.appKey;
        info.appToken = options.appToken;
        info.authType = 1;
        std::optional<RVError> signedIn;
        device->login(info, [&signedIn](const RVError& error) { signedIn = error; });
        if (!until([&] { return signedIn.has_value(); }) || signedIn->errorCode != 200) return;
        window = std::make_shared<platform::UIWindow>();
        root = std::make_shared<platform::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = platform::ScreenDriver(window);
        ready = true;
    }
    ~Stage() {
        if (root) root->dismissAllPresented();
        window.reset();
        RVDevice::shutdownSharedInstance();
        device.reset();
        service.reset();
        database.reset();
        std::filesystem::remove_all(directory);
    }

    // Runs the main loop until the condition holds (10 s at most).
    static bool until(const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            platform::MainLoop::shared().runUntilIdle();
            if (condition()) return true;
        }
        return false;
    }
    bool drawn(const std::string& text) {
        driver.settle();
        return driver.isShowing(text);
    }
    // Nothing presented and no call left at the relay.
    bool idle() {
        return !root->presentedViewController() && service->admin({"relay"}).text.rfind("0 ports in use", 0) == 0;
    }
};

Stage& stage() {
    static Stage instance;
    return instance;
}

void report(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty()) return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p50_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
}

void BM_IncomingInviteToScreenDrawn(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the facade did not sign in");
        return;
    }
    std::vector<double> microseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!s.service->admin({"call", kMember, kSelf}).ok) {
            state.SkipWithError("the member cannot call");
            return;
        }
        if (!Stage::until([&] { return s.root->presentedViewController() && s.drawn(kMember); })) {
            state.SkipWithError("no incoming screen");
            return;
        }
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.PauseTiming();
        if (auto screen = std::dynamic_pointer_cast<VoipIncomingViewController>(s.root->presentedViewController()))
            screen->hangup();
        Stage::until([&] { return s.idle(); });
        state.ResumeTiming();
    }
    report(state, microseconds);
}
BENCHMARK(BM_IncomingInviteToScreenDrawn)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OutgoingPlacedToRinging(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("the facade did not sign in");
        return;
    }
    std::vector<double> microseconds;
    for (auto _ : state) {
        auto screen = VoipCallController::initWithCallerName("陈一", kMember, kMember, 1);
        const auto start = Clock::now();
        s.root->presentViewController(screen, false);
        if (!Stage::until([&] { return s.drawn("等待对方接听"); })) {
            state.SkipWithError("the member did not ring");
            return;
        }
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.PauseTiming();
        screen->releaseCall();
        screen->backFronts();
        screen.reset();
        Stage::until([&] { return s.idle(); });
        state.ResumeTiming();
    }
    report(state, microseconds);
}
BENCHMARK(BM_OutgoingPlacedToRinging)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
