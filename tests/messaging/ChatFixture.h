#pragma once
// The conversation screen in a key window, pushed on a navigation stack over
// a plain root screen, with the local IM database of the account open.
// ChatScreenTest runs on the virtual clock without an IM service (sends fail
// on the next turn) and with the REST server the HTTPS fixture; ChatIMTest
// runs over TCP to the fake IM service on the real clock.

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVMessage.h"
#include "messaging/chat/ChatViewController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/messaging/MessagingFixture.h"
#include "tools/sandbox/files/FileServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chattest {

// A stored message of the session: a text (or a file body of the type),
// own (sent) or received, at the time in milliseconds.
std::shared_ptr<RVMessage> makeMessage(const std::string& session, const std::string& id, std::int64_t milliseconds,
                                       const std::string& text, bool received = true,
                                       RVMessageBodyType type = RVMessageBodyType::Text);
// count texts "m<i>" 1 to count, a minute apart (or all at one time with a step of 0).
std::vector<std::shared_ptr<RVMessage>> storeTexts(const std::string& session, int count, std::int64_t step = 60000);

// The screens the chat opens, as the registry made them: key and arguments.
struct OpenedScreen {
    std::string key;
    ScreenArguments arguments;
};

// What every chat fixture shares: a navigation stack in the key window and
// the driver.
class ChatStage {
public:
    void build(const std::shared_ptr<platform::UIWindow>& window);
    void tearDown();
    // Pushes the screen and lets it appear.
    void open(const std::shared_ptr<ChatViewController>& screen);
    // Registers recording makers for the screens the chat opens.
    void recordOpenedScreens();
    // The messages' ids in the list, "-" for the load-more row.
    std::vector<std::string> rowIds() const;
    std::shared_ptr<platform::UITableViewCell> cellOfRow(int row) const;

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<ChatViewController> chat;
    platform::ScreenDriver driver;
    std::vector<OpenedScreen> opened;
};

class ChatScreenTest : public ::testing::Test, public ChatStage {
protected:
    void SetUp() override;
    void TearDown() override;
    // The main loop's clock for the test.
    virtual bool realClock() const { return false; }

    foundation_test::DataDirectory dataDirectory;
    std::shared_ptr<platform::UIWindow> window;
};

// Mass sends over HTTPS: the real clock.
class ChatRestTest : public ChatScreenTest {
protected:
    bool realClock() const override { return true; }
    // Runs the loop until the server has answered that many requests of this test.
    void settleAfterAnswers(std::size_t answers);
    // Runs the loop until the condition holds; false after the seconds.
    bool waitFor(const std::function<bool()>& condition, double seconds);
    std::size_t answeredBefore = 0;
};

// Attachments go to the sandbox's file server.
class ChatIMTest : public MessagingTest, public ChatStage {
protected:
    void SetUp() override;
    void TearDown() override;
    void configure(RVDeviceImplement::Configuration& configuration) override;

    foundation_test::TemporaryDirectory files;
    std::unique_ptr<sandbox::FileServer> fileServer;
};

}  // namespace chattest
