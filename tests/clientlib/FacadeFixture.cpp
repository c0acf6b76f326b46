/*
 * Builds a fresh device for each test, connected to a fake service on a local port, and takes both
 * down again. SetUp clears what the account left behind, starts the service and only then makes
 * the device, because the device needs the port. The remaining functions drive the main loop, on
 * which completions and delegate events are awaited, or look at and create traffic on the
 * service's side. Tests usually call signIn first, then act, then wait for a condition.
 */
#include "tests/clientlib/FacadeFixture.h"

#include "PushMsg.pb.h"
#include "clientlib/MessageVersionStore.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tcp/exosip/source/os_time.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/support/MainLoopWait.h"
#include "tests/support/fakeim/CannedReplies.h"

#include <ctime>
#include <filesystem>

void FacadeTest::SetUp() {
    platform::MainLoop::shared().reset();
    platform::NSUserDefaults::standardUserDefaults().reload();
    std::filesystem::remove_all(MessageVersionStore::folderOf(kAccount));
    // Stored message versions would otherwise carry over, since every test uses the same account.
    platform::NSUserDefaults::standardUserDefaults().removeObjectForKey(MessageVersionStore::defaultsKey(kAccount));
    const int port = fake.start();
    logins.addAccount(kAccount, {kPassword, kAppToken, kAppKey});
    logins.install(fake);
    fakeim::installCannedReplies(fake);
    RVDeviceImplement::Configuration configuration;
    configuration.connectorPort = port;
    audio = std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::MainLoop);
    configuration.audioDevice = audio;
    // Called after the defaults are filled in and before the device is made, so an override can
    // replace any of them, including the port and the audio device.
    configure(configuration);
    device = RVDeviceImplement::make(configuration);
    ASSERT_TRUE(device);
    device->setDelegate(delegate);
}

void FacadeTest::TearDown() {
    // Work of the facade's queue may hold it a moment longer: the next test
    // starts once it is gone and the library uninitialised.
    RVDevice::letGo(std::move(device));
    // Stopped only after the device has been let go, so the device does not see its service vanish
    // while it is still in use.
    fake.stop();
    // A test may have switched to the virtual clock; left on, it would affect the timed waits of
    // the next one.
    platform::MainLoop::shared().setVirtualClock(false);
    platform::MainLoop::shared().reset();
}

// Fills in only the credential its type needs. Any other type gets none, so a test for an unknown
// type starts from a known one and changes it.
RVLoginInfo FacadeTest::loginInfo(std::uint32_t authType) const {
    RVLoginInfo info;
    info.username = kAccount;
    info.appKey = kAppKey;
    info.authType = authType;
    info.mode = 1;
    if (authType == 1) info.appToken = kAppToken;
    if (authType == 3) info.userPassword = kPassword;
    if (authType == 4) {
        char timestamp[15];
        os_timestamp_string(timestamp);
        info.timestamp = timestamp;
        // The signature covers the time stamp, so it must be computed from the very value sent in
        // the same sign-in.
        info.MD5Token = fakeim::FakeLoginService::signature(kAppKey, kAccount, *info.timestamp, kAppToken);
    }
    return info;
}

// A failed ASSERT leaves only this function, not the calling test, which then carries on without a
// session.
void FacadeTest::signIn() {
    std::optional<RVError> outcome;
    device->login(loginInfo(1), [&outcome](const RVError& error) { outcome = error; });
    ASSERT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
    ASSERT_EQ(outcome->errorCode, 200);
}

bool FacadeTest::waitUntil(const std::function<bool()>& condition, double seconds) {
    return testsupport::runMainLoopUntil(condition, seconds);
}

// Returns copies in the order the service lists them, so callers can compare sizes before and
// after a step.
std::vector<fakeim::Received> FacadeTest::requestsOf(std::uint32_t type) const {
    std::vector<fakeim::Received> out;
    for (auto& request : fake.requests()) {
        if (request.envelope.prototype() == type) out.push_back(request);
    }
    return out;
}

void FacadeTest::settleBriefly() {
    const double until = platform::MainLoop::shared().now() + 0.3;
    waitUntil([until] { return platform::MainLoop::shared().now() >= until; });
}

std::string FacadeTest::codec(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &message);
    return buffer.str();
}

// Kind 1 is sent by leaving the type field out, and empty optional texts are left out too, so the
// device also meets messages with absent fields. The id follows from the version: version 7 gives
// "msg-7", so reusing a version also repeats the id.
void FacadeTest::pushMessage(std::uint64_t version, std::uint32_t kind, const std::string& sender,
                             const std::string& receiver, const std::string& content, const std::string& fileName,
                             const std::string& fileUrl, const std::string& userData) {
    PushMsgInner push;
    push.set_version(version);
    if (kind != 1) push.set_msgtype(kind);
    push.set_msgid("msg-" + std::to_string(version));
    push.set_msgcontent(content);
    push.set_msgsender(sender);
    push.set_msgreceiver(receiver);
    if (!userData.empty()) push.set_msgdomain(userData);
    if (!fileName.empty()) push.set_msgfilename(fileName);
    if (!fileUrl.empty()) push.set_msgfileurl(fileUrl);
    push.set_msgdatecreated("1765950000123");
    fake.pushMessage(19, push);
}
