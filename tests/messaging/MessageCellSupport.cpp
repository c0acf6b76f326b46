/*
 * Puts one message cell at a time into a host view on a fresh window, so that a test can read its
 * layout and the events it raises. Shared state, user defaults and the main loop are reset before
 * each test, and the loop then runs on a virtual clock. A test builds a message, shows it in a
 * cell, and pumps the loop when a result comes from another thread.
 */
#include "tests/messaging/MessageCellSupport.h"

#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/app/RecordingRVDevice.h"

#include <chrono>

void MessageCellTest::SetUp() {
    platform::MainLoop::shared().reset();
    platform::MainLoop::shared().setVirtualClock(true);
    platform::NSUserDefaults::standardUserDefaults().reload();
    DemoGlobalClass::sharedInstance().reset();
    // Names and portraits of senders come from the account's local IM database.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    DeviceDBHelper::sharedInstance().openDataBasePath("13900000002");
    platform::UIApplication::sharedApplication().reset();
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    host = std::make_shared<EventHost>();
    host->setFrame(window->bounds());
    window->addSubview(host);
}

void MessageCellTest::TearDown() {
    DeviceDBHelper::sharedInstance().close();
    platform::MainLoop::shared().reset();
    platform::NSDate::setNowForTesting(std::nullopt);
}

void MessageCellTest::show(const std::shared_ptr<ChatViewCell>& cell, const std::shared_ptr<RVMessage>& message,
                           double rowHeight) {
    // The loop walks a copy, because removing a view changes the host's own list of subviews.
    for (auto& old : std::vector(host->subviews())) old->removeFromSuperview();
    cell->setFrame(platform::CGRectMake(0, 0, window->bounds().size.width, rowHeight));
    host->addSubview(cell);
    cell->bubbleViewWithData(message);
    driver.settle();
}

bool MessageCellTest::runUntil(const std::function<bool()>& condition) {
    // The limit is on the steady clock: the main loop's virtual clock says nothing about how long
    // another thread needs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::MainLoop::shared().runUntilIdle();
        driver.settle();
    }
    return true;
}

std::shared_ptr<RVMessage> MessageCellTest::message(std::shared_ptr<RVMessageBody> body, std::int64_t state,
                                                    bool isGroup) {
    auto message = std::make_shared<RVMessage>();
    message->sessionId = isGroup ? "g8001" : "13800000001";
    message->messageId = "m1";
    // The own number is the account whose database SetUp opens.
    message->from = state == RVMessage::kReceived ? "13800000001" : "13900000002";
    message->timestamp = "1700000000000";
    message->messageState = state;
    message->isGroup = isGroup;
    message->messageBody = std::move(body);
    return message;
}
