/*
 * Builds the stage on which the chat tests run: stored messages, a window with a navigation stack,
 * and a driver that works the screens. One fixture opens a local database and points the
 * application at a fixture HTTP server, while another signs in to the sandbox's IM service and
 * runs a file server beside it. Both go through the same build and tearDown of the stage. Much of
 * the state is in shared instances that outlive a test, so the order of the steps matters:
 * addresses and accounts are set first and screens come last, and teardown starts with the
 * screens.
 */
#include "tests/messaging/ChatFixture.h"

#include "app/core/UserInfo.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/chat/ChatScreens.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIPasteboard.h"
#include "tests/core/EngineTestSupport.h"
#include "tests/support/MainLoopWait.h"
#include "tests/support/app/ApplicationReset.h"

#include <fstream>

namespace chattest {

// The session is the other side's account, so the direction decides sender, receiver and state
// together. A received message goes from the session to kAccount, a sent one the other way. For a
// body other than text, the text is passed as the second argument after an empty first one.
std::shared_ptr<RVMessage> makeMessage(const std::string& session, const std::string& id, std::int64_t milliseconds,
                                       const std::string& text, bool received, RVMessageBodyType type) {
    auto message = std::make_shared<RVMessage>();
    message->sessionId = session;
    message->messageId = id;
    message->from = received ? session : kAccount;
    message->to = received ? kAccount : session;
    message->timestamp = std::to_string(milliseconds);
    message->messageState = received ? RVMessage::kReceived : RVMessage::kSent;
    switch (type) {
    case RVMessageBodyType::Text: message->messageBody = std::make_shared<RVTextMessageBody>(text); break;
    case RVMessageBodyType::Voice: message->messageBody = std::make_shared<RVVoiceMessageBody>("", text); break;
    case RVMessageBodyType::Video: message->messageBody = std::make_shared<RVVideoMessageBody>("", text); break;
    case RVMessageBodyType::Image: message->messageBody = std::make_shared<RVImageMessageBody>("", text); break;
    case RVMessageBodyType::File: message->messageBody = std::make_shared<RVFileMessageBody>("", text); break;
    }
    return message;
}

// Ids and times count from 1: with a step of 1000 the first message is "m1" at 1600000001000 and
// the third "m3" at 1600000003000. A step of 0 gives them all the same time, and a count of 0
// stores an empty list.
std::vector<std::shared_ptr<RVMessage>> storeTexts(const std::string& session, int count, std::int64_t step) {
    // Long before now, so that every one was made "before now".
    const std::int64_t start = 1'600'000'000'000;
    std::vector<std::shared_ptr<RVMessage>> messages;
    for (int i = 1; i <= count; ++i)
        messages.push_back(
            makeMessage(session, "m" + std::to_string(i), start + step * i, "text " + std::to_string(i)));
    DeviceDBHelper::sharedInstance().addMessages(messages);
    return messages;
}

void ChatStage::build(const std::shared_ptr<platform::UIWindow>& window) {
    // An empty controller lies at the bottom of the stack, so a chat screen is pushed above
    // something and can be popped again.
    navigation = std::make_shared<platform::UINavigationController>(std::make_shared<platform::UIViewController>());
    window->setRootViewController(navigation);
    driver = platform::ScreenDriver(window);
    // The pasteboard and the menu are shared by the whole process, so what an earlier test left
    // there is cleared.
    platform::UIPasteboard::generalPasteboard().clear();
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    driver.settle();
}

void ChatStage::tearDown() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    chat.reset();
    navigation.reset();
}

void ChatStage::open(const std::shared_ptr<ChatViewController>& screen) {
    // A failed ASSERT leaves this function only. The calling test runs on, with chat unchanged.
    ASSERT_TRUE(screen);
    chat = screen;
    navigation->pushViewController(screen, false);
    driver.settle();
}

void ChatStage::recordOpenedScreens() {
    auto& registry = NavigationRegistry::shared();
    registry.clear();
    for (const char* key :
         {"MemberMainVC", "GroupUserVC", "MeetingVC", "CallUserVC", "RemindMsgVC", "HuanjiaoCenterVC"}) {
        // The key is captured by value because the factory runs long after the loop. It also keeps
        // the stage's address, so the registry has to be cleared or filled anew before a screen is
        // opened without this stage.
        registry.add(key, [this, key](const ScreenArguments& arguments) {
            opened.push_back({key, arguments});
            return std::make_shared<BaseViewController>();
        });
    }
    registerChatScreens(registry);
}

std::vector<std::string> ChatStage::rowIds() const {
    std::vector<std::string> ids;
    // A row without a message is kept as "-", so positions in the result still match the table's
    // rows.
    for (const auto& message : chat->messageArray()) ids.push_back(message ? message->messageId : "-");
    return ids;
}

std::shared_ptr<platform::UITableViewCell> ChatStage::cellOfRow(int row) const {
    // A table has cells only for the rows in view, so the row is scrolled to and laid out before
    // its cell is asked for. Settling changes the driver, hence the cast in a const method.
    chat->tableView()->scrollToRowAtIndexPath({0, row}, platform::UITableViewScrollPosition::Middle, false);
    const_cast<platform::ScreenDriver&>(driver).settle();
    return chat->tableView()->cellForRowAtIndexPath({0, row});
}

void ChatScreenTest::SetUp() {
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" + std::to_string(coretest::server().port()) + R"("})";
    testsupport::resetApplication(realClock() ? testsupport::Clock::Real : testsupport::Clock::Virtual);
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    coretest::server().clearRequests();
    DeviceDBHelper::sharedInstance().close();
    DemoGlobalClass::sharedInstance().reset();
    DeviceDelegateHelper::sharedInstance()->setSessionId(std::nullopt);
    UserInfo::sharedInstance().setVoipAccount(std::string(kAccount));
    UserInfo::sharedInstance().setUserId(std::string("staff-7"));
    UserInfo::sharedInstance().setBranchStoreId(std::string("store-3"));
    UserInfo::sharedInstance().setUserName(std::string("13900000000"));
    // Opened under the test's account after the close above, so no database of an earlier test
    // stays in use.
    DeviceDBHelper::sharedInstance().openDataBasePath(kAccount);
    registerChatScreens(NavigationRegistry::shared());
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    build(window);
}

void ChatScreenTest::TearDown() {
    // Screens and window go before the clock is reset and the database closed, so none of them is
    // left to use either.
    tearDown();
    window.reset();
    testsupport::resetApplication(testsupport::Clock::Real);
    coretest::server().releaseHeld();
    DeviceDBHelper::sharedInstance().close();
}

void ChatRestTest::settleAfterAnswers(std::size_t answers) {
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] {
            // Held requests get no answer and stay among the client's operations, so that many may
            // remain. With 4 answers before, 2 expected and 1 held, the wait ends at 6 answers and
            // at most 1 operation.
            return coretest::server().answeredCount() >= answeredBefore + answers &&
                   platform::HTTPClient::shared().operationCount() <= coretest::server().heldCount();
        },
        5));
    // The next wait counts from here, so answers beyond the number asked for are not carried over.
    answeredBefore = coretest::server().answeredCount();
}

bool ChatRestTest::waitFor(const std::function<bool()>& condition, double seconds) {
    return testsupport::runMainLoopUntil(condition, seconds);
}

void ChatIMTest::SetUp() {
    sandbox::FileServerOptions options;
    options.dataDirectory = files.path() / "server";
    // Started first because configure reads its port, and it would find no server before this
    // line.
    fileServer = std::make_unique<sandbox::FileServer>(options);
    MessagingTest::SetUp();
    NavigationRegistry::shared().clear();
    registerChatScreens(NavigationRegistry::shared());
    build(window);
    signIn();
}

void ChatIMTest::TearDown() {
    tearDown();
    MessagingTest::TearDown();
    // Stopped last, after the screens and the messaging side that may still be moving files.
    fileServer.reset();
}

void ChatIMTest::configure(RVDeviceImplement::Configuration& configuration) {
    configuration.fileHost = "127.0.0.1";
    configuration.filePort = fileServer->port();
}

}  // namespace chattest
