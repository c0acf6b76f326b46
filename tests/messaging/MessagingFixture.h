#pragma once
// The messaging core over TCP to the fake IM service, in a fresh data
// directory: the facade is the shared device, the application's messaging
// delegate receives its events, the signed-in account is the IM account of
// the session, and the sounds play on a stand-in device of the main loop's
// pace. Notifications of the messaging names are recorded.

#include "messaging/MessageSounds.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIWindow.h"
#include "tests/clientlib/FacadeFixture.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <memory>
#include <string>
#include <vector>

// Every notification of the names, in order, while it lives.
class NotificationLog {
public:
    explicit NotificationLog(std::vector<std::string> names);
    ~NotificationLog();
    std::vector<platform::NSNotification> named(const std::string& name) const;

    std::vector<platform::NSNotification> all;

private:
    std::vector<platform::NotificationObserverToken> tokens_;
};

// The next start of the application on the files this run left in the data
// directory: a process that has not yet opened them. The store is closed, the
// data directory copied and the copy made the data directory, and the
// account's store opened there, as the sign-in does.
class NextStart {
public:
    void openStoreOf(const std::string& account);

private:
    foundation_test::TemporaryDirectory directory_;
};

// The stored state of a local IM database of the current data directory,
// without the facade.
class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    foundation_test::DataDirectory dataDirectory;
};

class MessagingTest : public FacadeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The alert texts (title and message) on the key window.
    std::vector<std::string> alertTexts() const;

    foundation_test::DataDirectory dataDirectory;
    std::shared_ptr<platform::StandInAudioDevice> speaker;
    std::shared_ptr<platform::UIWindow> window;
};
