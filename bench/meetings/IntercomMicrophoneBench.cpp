// The intercom's microphone round trip: in a room of four members (the
// facade of 810001 and three service cores of other staff members that
// entered by calls, all against the sandbox's IM service in this process on
// loopback), the time from the room screen's hold timer firing (the request
// for the microphone) to its status line reading "控麦成功，请讲话". Each
// grant is given back, and its answer awaited, before the next request.
// Reports the median and 99th percentile.

#include <benchmark/benchmark.h>

#include "clientlib/RVDeviceImplement.h"
#include "clientlib/RVMeetingManager.h"
#include "media/RecordingMediaLayer.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/meetings/IntercomingViewController.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "servicecore/source/servicecore.h"
#include "tests/support/imclient/CoreClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/ImService.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// With 200 samples the percentile lines below pick index 100 for the median and index 198 for the
// 99th percentile, which is the second slowest trip.
constexpr int kRoundTrips = 200;
constexpr const char* kSelf = "810001";
const std::vector<std::string> kPeers = {"810002", "810003", "810004"};
using Clock = std::chrono::steady_clock;

// Runs the main loop until the condition holds or the seconds pass.
bool runUntil(const std::function<bool()>& condition, double seconds) {
    auto& loop = platform::MainLoop::shared();
    // The limit is in the loop's own time, the same clock the check reads, so both stay
    // comparable.
    const double deadline = loop.now() + seconds;
    // The condition is polled by a timer on the loop that also carries the work, so it is noticed
    // up to about 0.2 ms late. That interval bounds how finely a round trip can be resolved.
    auto check = loop.scheduleRepeating(0.0002, [&] {
        if (condition() || loop.now() >= deadline) loop.stop();
    });
    loop.run();
    // The timer's lambda refers to locals and to the caller's condition, so it must be gone before
    // they are.
    check.invalidate();
    // Asking again tells the two ways of stopping apart: after a timeout the condition is still
    // false.
    return condition();
}

// Builds the service, the signed-in facade, the intercom, the peers and the room screen in that
// order, since each needs the one before. Only then does it time the trips, and it takes the parts
// down from the screen inwards.
void BM_IntercomMicrophoneRoundTrip(benchmark::State& state) {
    platform::Log::setLevel(platform::LogLevel::Warning);
    // The process id keeps two runs at the same time out of each other's directory.
    const auto directory = std::filesystem::temp_directory_path() / ("meetings-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    platform::Paths::setDataDirectory(directory);
    platform::NSUserDefaults::standardUserDefaults().reload();
    platform::MainLoop::shared().reset();

    // Declared before the service that works on it, so it is destroyed after it.
    sandbox::SandboxDatabase database(directory / "sandbox.sqlite");
    sandbox::applySeeds(database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
    sandbox::im::ImOptions options;
    // Removes the configured wait before calls are answered. Calls are made only during setup, so
    // this shortens the setup and not the timed trips.
    options.limits.callAnswerDelayMs = 0;
    sandbox::im::ImService service(database, options);

    RVDeviceImplement::Configuration configuration;
    configuration.connectorPort = service.port();
    configuration.audioDevice =
        std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::RealTime);
    configuration.callEnvironment = [] { return CallEnvironment{std::make_shared<RecordingMediaLayer>()}; };
    auto device = RVDeviceImplement::make(configuration);
    RVDevice::setSharedInstance(device);
    device->setDelegate(DeviceDelegateHelper::sharedInstance());
    DemoGlobalClass::sharedInstance().setUserName(std::string(kSelf));
    RVLoginInfo info;
    info.username = kSelf;
    info.appKey = options.appKey;
    info.appToken = options.appToken;
    info.authType = 1;
    // Empty means no answer has come yet, which keeps a slow login distinct from one answered with
    // an error.
    std::optional<RVError> signedIn;
    device->login(info, [&](const RVError& error) { signedIn = error; });
    // The error code is read only when the wait succeeded, so the optional is filled by then; 200
    // is the code of success.
    if (!runUntil([&] { return signedIn.has_value(); }, 10) || signedIn->errorCode != 200) {
        return state.SkipWithError("the facade did not sign in");
    }

    std::string intercom;
    std::optional<RVError> created;
    device->meetingManager()->createInterphoneMeetingWithMembers(kPeers,
                                                                 [&](const RVError& error, const std::string& id) {
                                                                     // Both values are set in one callback, so the id is
                                                                     // there as soon as the wait below sees the answer.
                                                                     created = error;
                                                                     intercom = id;
                                                                 });
    if (!runUntil([&] { return created.has_value(); }, 10) || created->errorCode != 200) {
        return state.SkipWithError("the intercom was not made");
    }
    std::vector<std::unique_ptr<imtest::CoreClient>> peers;
    for (const auto& account : kPeers) {
        imtest::CoreClient::Credentials credentials;
        credentials.account = account;
        credentials.appKey = options.appKey;
        credentials.secret = options.appToken;
        auto peer = std::make_unique<imtest::CoreClient>(service.port(), credentials);
        if (!peer->login()) return state.SkipWithError("a peer did not sign in");
        peer->core().callAction().Run();
        peer->core().callAction().setUserData(2, ("tel=;nickname=" + account + ";confpwd=").c_str());
        // The call's own id goes into the awaited note, so the wait ends on this call's answer.
        // The peers enter one after another.
        const std::string callId = peer->core().callAction().NewCallId();
        peer->core().callAction().makeCall(callId, 0, intercom);
        if (!peer->waitForCallNote("answered(" + callId + ")")) return state.SkipWithError("a peer did not enter");
        // Keeps the peer, and with it its place in the intercom, until the vector is cleared at
        // the end.
        peers.push_back(std::move(peer));
    }

    auto window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    auto room = std::make_shared<IntercomingViewController>();
    room->setCurInterphoneId(intercom);
    window->setRootViewController(std::make_shared<platform::UINavigationController>(room));
    // Four is the facade's own account plus the three peers.
    if (!runUntil([&] { return room->membersArray().size() == 4; }, 10)) {
        return state.SkipWithError("the room's members did not come");
    }
    // The status line's text when nobody holds the microphone; seeing it again is the sign that a
    // release was answered.
    const std::string talking = "正在" + intercom + "对讲";

    std::vector<double> latenciesMs;
    for (auto _ : state) {
        // All trips run inside one benchmark iteration, so the framework's own time also covers
        // the releases. The latencies are in the counters.
        for (int i = 0; i < kRoundTrips; ++i) {
            const auto start = Clock::now();
            room->controlMic();
            if (!runUntil([&] { return room->statusView()->text() == "控麦成功，请讲话"; }, 10)) {
                return state.SkipWithError("the microphone was not granted");
            }
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            room->releaseMic();
            // Waiting here also keeps the next trip honest: the granted text has left the status
            // line, so it can't satisfy the next wait at once.
            if (!runUntil([&] { return room->statusView()->text() == talking; }, 10)) {
                return state.SkipWithError("the microphone was not given back");
            }
        }
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.counters["p50_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["p99_ms"] = latenciesMs[latenciesMs.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<std::int64_t>(latenciesMs.size()));

    // The screen goes first, while the facade it shows still exists, then the meeting is left and
    // the peers are dropped while the service is still running.
    window.reset();
    room.reset();
    device->meetingManager()->exitMeeting();
    peers.clear();
    RVDevice::setSharedInstance(nullptr);
    device.reset();
    std::filesystem::remove_all(directory);
}

// One iteration is enough, as it already holds 200 trips.
BENCHMARK(BM_IntercomMicrophoneRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Defines main, so nothing linked with this file may define another.
BENCHMARK_MAIN();
