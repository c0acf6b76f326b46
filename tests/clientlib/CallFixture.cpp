/*
 * Runs the call facade, the IM service and its peers in one process and gives the call tests the
 * steps to drive them. SetUp puts the main loop on virtual time and seeds a fresh database;
 * startFacade builds the service and the device on top and waits for the sign-in. It must run
 * before a peer signs in, because peers connect to the service's port. Two clocks are at work:
 * waitUntil polls in real time while the virtual clock stands still, and advance moves the virtual
 * time that timers follow.
 */
#include "tests/clientlib/CallFixture.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "servicecore/source/servicecore.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <chrono>
#include <thread>

std::vector<std::string> CallDelegate::statusesOf(const std::string& callId) const {
    std::vector<std::string> statuses;
    for (const VoIPCall& call : events) {
        if (call.callID != callId) continue;
        std::string status = std::to_string(call.callStatus);
        // Only a failure carries its reason: status 2 with reason 175603 becomes "2:175603", while
        // an answered call is just "4".
        if (call.callStatus == rvcallstatus::kFailed) status += ":" + std::to_string(call.reason);
        statuses.push_back(status);
    }
    return statuses;
}

void CallFixture::SetUp() {
    platform::MainLoop::shared().reset();
    platform::MainLoop::shared().setVirtualClock(true);
    platform::UIDevice::currentDevice().reset();
    platform::UIApplication::sharedApplication().reset();
    databasePath = std::filesystem::temp_directory_path() / "im-calls.sqlite";
    // A database left by an earlier run would still hold that run's data, so the seeds go into a
    // new file.
    std::filesystem::remove(databasePath);
    database = std::make_unique<sandbox::SandboxDatabase>(databasePath);
    sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
    options.limits.replyDelayMs = 20;
    options.limits.callAnswerDelayMs = 20;
    options.limits.signatureWindowSeconds = 300;
}

void CallFixture::startFacade() {
    // The service outlives stopFacade, so a facade started again in the same test signs in to the
    // same service and data. The audio device below is new each time, and with it the record of
    // played samples.
    if (!service) service = std::make_unique<sandbox::im::ImService>(*database, options);
    RVDeviceImplement::Configuration configuration;
    configuration.voiceCalls = voiceCalls;
    configuration.videoCalls = videoCalls;
    configuration.connectorPort = service->port();
    audio = std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::MainLoop);
    configuration.audioDevice = audio;
    configuration.callEnvironment = [media = media] { return CallEnvironment{media}; };
    configure(configuration);
    device = RVDeviceImplement::make(configuration);
    ASSERT_TRUE(device);
    // The delegate is set before the login, so it is in place for whatever arrives once the facade
    // is signed in.
    device->setDelegate(delegate);
    calls = device->VoIPManager();
    meetings = device->meetingManager();
    RVLoginInfo info;
    info.username = kSelf;
    info.appKey = options.appKey;
    info.appToken = options.appToken;
    info.authType = 1;
    std::optional<RVError> signedIn;
    device->login(info, [&signedIn](const RVError& error) { signedIn = error; });
    ASSERT_TRUE(waitUntil([&] { return signedIn.has_value(); }));
    ASSERT_EQ(signedIn->errorCode, 200);
}

void CallFixture::stopFacade() {
    // The fixture's references to the managers go first, so that they do not outlast the device.
    // Moving the device out leaves the member empty, which CallTest uses to tell that a new facade
    // is needed. TearDown also comes through here when a test has already stopped its facade.
    calls.reset();
    meetings.reset();
    RVDevice::letGo(std::move(device));
}

void CallFixture::signOut() {
    std::optional<RVError> loggedOut;
    device->logout([&loggedOut](const RVError& error) { loggedOut = error; });
    EXPECT_TRUE(waitUntil([&] { return loggedOut.has_value(); }));
}

void CallFixture::TearDown() {
    peer.reset();
    stopFacade();
    // The service works on the database by reference, so it has to go first.
    service.reset();
    database.reset();
    platform::MainLoop::shared().setVirtualClock(false);
    platform::MainLoop::shared().reset();
}

std::unique_ptr<imtest::CoreClient> CallFixture::signedInPeer(const std::string& account) {
    imtest::CoreClient::Credentials credentials;
    credentials.account = account;
    credentials.appKey = options.appKey;
    credentials.secret = options.appToken;
    auto client = std::make_unique<imtest::CoreClient>(service->port(), credentials);
    // A function that returns a value cannot use ASSERT, so a failed login is recorded and the
    // client is returned all the same.
    EXPECT_TRUE(client->login()) << account;
    client->core().callAction().Run();
    return client;
}

bool CallFixture::waitUntil(const std::function<bool()>& condition, double seconds) {
    auto& loop = platform::MainLoop::shared();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tasks run before the condition is looked at, and the condition before the deadline, so
        // even a wait of zero seconds gets one full try.
        loop.runUntilIdle();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool CallFixture::hasNote(imtest::CoreClient& peer, const std::string& note) {
    for (const std::string& seen : peer.callNotes()) {
        if (seen == note) return true;
    }
    return false;
}

void CallFixture::advance(double seconds) { platform::MainLoop::shared().advance(seconds); }

bool CallFixture::waitForStatuses(const std::string& callId, const std::vector<std::string>& statuses) {
    // The whole list has to match: one status too many fails after the ten seconds, and the
    // failure then shows the list that was seen.
    if (waitUntil([&] { return delegate->statusesOf(callId) == statuses; })) return true;
    std::string seen;
    for (const std::string& status : delegate->statusesOf(callId)) seen += status + " ";
    ADD_FAILURE() << "the statuses of " << callId << " are " << seen;
    return false;
}

std::string CallFixture::callFromPeer(imtest::CoreClient& from, const std::string& userData) {
    // The caller data must be set before makeCall, which sends it along with the call.
    from.core().callAction().setUserData(2, userData.c_str());
    const std::string callId = from.core().callAction().NewCallId();
    from.core().callAction().makeCall(callId, 0, kSelf);
    return callId;
}
