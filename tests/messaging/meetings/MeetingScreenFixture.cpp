/*
 * Puts the meeting screens, the signed-in device and the sandbox's IM service into one test
 * process. Screens are driven through the window, with waits that settle the main loop between
 * checks, while the microphone's holder and the number of calls are read straight from the
 * service's hub. Setting up clears the process-wide singletons before the facade signs in, and
 * tearing down drops the screens before the device they talk to. Peers are either wire clients
 * that send single requests or full cores that enter rooms by calls.
 */
#include "tests/messaging/meetings/MeetingScreenFixture.h"

#include "ControlInterphoneMic.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateInterphoneResp.pb.h"
#include "SipMessageCmdData.pb.h"
#include "app/screens/NavigationRegistry.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "platform/audio/AudioServices.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "servicecore/source/RVprotobuf/PayloadScrambler.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "tools/sandbox/im/Hub.h"

#include <chrono>
#include <fstream>
#include <thread>

void MeetingScreenTest::SetUp() {
    CallFixture::SetUp();
    platform::NSUserDefaults::standardUserDefaults().reload();
    DemoGlobalClass::sharedInstance().reset();
    AddressBookManager::sharedInstance().clearAllData();
    platform::AudioServicesResetPlayedCounts();
    startSharedFacade();
    // Must follow the reset above, which would otherwise wipe the account name again.
    DemoGlobalClass::sharedInstance().setUserName(std::string(kSelf));
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    driver = platform::ScreenDriver(window);
}

void MeetingScreenTest::startSharedFacade() {
    // The device is made by startFacade, so it can become the shared instance and get its delegate
    // only afterwards.
    startFacade();
    RVDevice::setSharedInstance(device);
    device->setDelegate(DeviceDelegateHelper::sharedInstance());
}

void MeetingScreenTest::restartService(const std::function<void(sandbox::im::ImOptions&)>& change) {
    // A recording device takes the shared place first, so the singleton no longer holds the facade
    // that is about to be stopped. The options are changed while no service runs and take effect
    // as the shared facade starts again.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    stopFacade();
    service.reset();
    change(options);
    startSharedFacade();
}

void MeetingScreenTest::TearDown() {
    // Screens go first, while the device and the service they use still exist; the shared device
    // is replaced before the base class takes the facade down.
    navigation.reset();
    window.reset();
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    AddressBookManager::sharedInstance().clearAllData();
    DemoGlobalClass::sharedInstance().reset();
    CallFixture::TearDown();
}

void MeetingScreenTest::show(const std::shared_ptr<platform::UIViewController>& screen) {
    navigation = std::make_shared<platform::UINavigationController>(screen);
    window->setRootViewController(navigation);
    driver.settle();
}

bool MeetingScreenTest::settleUntil(const std::function<bool()>& condition, double seconds) {
    return waitUntil(
        [&] {
            // Settling before every check lets answers and layout reach the screen, so the
            // condition sees the current state.
            driver.settle();
            return condition();
        },
        seconds);
}

bool MeetingScreenTest::waitForText(const std::string& text, double seconds) {
    if (settleUntil([&] { return driver.isShowing(text); }, seconds)) return true;
    // The failure is recorded here together with the whole screen's text, so a caller that ignores
    // the result still fails.
    ADD_FAILURE() << "\"" << text << "\" is not on the screen:\n" << driver.screenText();
    return false;
}

void MeetingScreenTest::writeContacts(const std::vector<std::pair<std::string, std::string>>& contacts) {
    std::ofstream file(dataDirectory.path() / "contacts.vcf");
    for (const auto& [name, number] : contacts) {
        file << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\n";
        if (!number.empty()) file << "TEL;TYPE=CELL:" << number << "\r\n";
        file << "END:VCARD\r\n";
    }
}

std::unique_ptr<imtest::WireClient> MeetingScreenTest::wirePeer(const std::string& account) {
    auto client = std::make_unique<imtest::WireClient>(service->port());
    // An EXPECT is used because a function that returns a value cannot hold a fatal assertion; a
    // failed login is reported and the client is still returned.
    EXPECT_EQ(client->loginWithSignature(account, options.appKey, options.appToken).code, 200u) << account;
    return client;
}

std::string MeetingScreenTest::peerCreatesIntercom(imtest::WireClient& creator,
                                                   const std::vector<std::string>& members) {
    CreateInterphoneInner create;
    for (const auto& member : members) create.add_members(member);
    auto reply = creator.call(53, create);
    // No reply and a refusal both give an empty id, which callers check before using it.
    if (!reply || reply->protoerrorcode() != 200) return {};
    auto made = imtest::WireClient::payload<CreateInterphoneRespInner>(*reply, payloadKey());
    return made ? made->interphoneid() : std::string();
}

std::string MeetingScreenTest::payloadKey() const {
    return options.payloadKey.empty() ? std::string(kDefaultPayloadKey) : options.payloadKey;
}

std::vector<std::uint32_t> MeetingScreenTest::roomNoticeKinds(imtest::WireClient& member) {
    std::vector<std::uint32_t> kinds;
    for (const auto& envelope : member.pushes(129, 0, 10)) {
        // Pushes whose payload does not decode are skipped, so the result can be shorter than the
        // number of pushes received.
        if (auto notice = imtest::WireClient::payload<SipMessageCmdDataInner>(envelope, payloadKey())) {
            kinds.push_back(notice->var());
        }
    }
    return kinds;
}

std::uint32_t MeetingScreenTest::peerMicrophone(imtest::WireClient& member, const std::string& intercom, bool take) {
    ControlInterphoneMicInner request;
    request.set_interphoneid(intercom);
    request.set_iscontrol(take ? 1 : 2);
    auto reply = member.call(54, request);
    // A missing reply reads as 0, which stays distinct from the 200 of a success.
    return reply ? reply->protoerrorcode() : 0;
}

std::string MeetingScreenTest::peerEnters(imtest::CoreClient& member, const std::string& roomNo) {
    // The user data has to be set before the call it describes. For 810003 it reads
    // tel=;nickname=810003;confpwd= with the telephone and the password left blank.
    member.core().callAction().setUserData(2, ("tel=;nickname=" + member.account() + ";confpwd=").c_str());
    const std::string callId = member.core().callAction().NewCallId();
    member.core().callAction().makeCall(callId, 0, roomNo);
    EXPECT_TRUE(waitForNote(member, "answered(" + callId + ")"));
    return callId;
}

std::string MeetingScreenTest::micHolder(const std::string& intercom) {
    // Stays empty both when nobody holds the microphone and when the service does not know the
    // room.
    std::string holder;
    service->run([&](sandbox::im::Hub& hub) {
        if (auto room = hub.rooms.find(intercom)) holder = room->micHolder;
    });
    return holder;
}

std::size_t MeetingScreenTest::liveCalls() {
    std::size_t count = 0;
    // Counts the calls of the whole service, not of one room, so a test that expects 0 or 1 must
    // have no other peers in calls.
    service->run([&](sandbox::im::Hub& hub) { count = hub.calls.liveCalls(); });
    return count;
}
