#pragma once
// The meeting screens against the sandbox's IM service in the test process:
// the facade signed in as staff member 810001 is the shared device with the
// application's messaging delegate, the messaging side's account is 810001,
// a key window shows a navigation controller driven as a user would, and
// peers (further service cores and bare wire clients of other staff
// members) create rooms, enter them by calls and take the microphone.

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/clientlib/CallFixture.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/imclient/WireClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MeetingScreenTest : public CallFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The facade signed in as the shared device with the messaging delegate.
    void startSharedFacade();

    // The screen becomes the root of the window's navigation controller.
    void show(const std::shared_ptr<platform::UIViewController>& screen);
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }
    // Starts the service again with changed options and the shared facade on it.
    void restartService(const std::function<void(sandbox::im::ImOptions&)>& change);
    // Runs the main loop (the clock stands still) until the condition holds.
    bool settleUntil(const std::function<bool()>& condition, double seconds = 10);
    bool waitForText(const std::string& text, double seconds = 10);

    // contacts.vcf of the data directory: one card per (name, number), no
    // TEL line for an empty number.
    void writeContacts(const std::vector<std::pair<std::string, std::string>>& contacts);

    // A bare client of the service signed in as the account.
    std::unique_ptr<imtest::WireClient> wirePeer(const std::string& account);
    // The peer makes an intercom with the members; its id.
    std::string peerCreatesIntercom(imtest::WireClient& creator, const std::vector<std::string>& members);
    // The kinds of the room notices the peer received so far.
    std::vector<std::uint32_t> roomNoticeKinds(imtest::WireClient& member);
    // The peer asks for the microphone (or gives it back): the reply's code.
    std::uint32_t peerMicrophone(imtest::WireClient& member, const std::string& intercom, bool take);
    // The peer's core enters the room by a call; the call's id.
    std::string peerEnters(imtest::CoreClient& member, const std::string& roomNo);
    // Who holds the intercom's microphone at the service.
    std::string micHolder(const std::string& intercom);
    // The live calls at the service.
    std::size_t liveCalls();

    std::string payloadKey() const;

    foundation_test::DataDirectory dataDirectory;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    platform::ScreenDriver driver;
};
