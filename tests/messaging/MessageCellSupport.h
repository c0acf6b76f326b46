#pragma once
// Message cells on a window, as the conversation screen shows them: each
// cell inside a host that records the custom events the cells raise, a data
// directory of its own and the main loop's virtual clock.

#include "clientlib/RVMessage.h"
#include "messaging/chat/cells/ChatViewCell.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIWindow.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

// Receives the events that come up the responder chain.
class EventHost : public platform::UIView {
public:
    struct Event {
        std::string name;
        platform::CustomEventUserInfo userInfo;
    };
    void dispatchCustomEventWithName(const std::string& name, const platform::CustomEventUserInfo& userInfo) override {
        events.push_back({name, userInfo});
    }
    std::vector<Event> events;
};

class MessageCellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the cell on the window with the message laid out, as a row of the height.
    void show(const std::shared_ptr<ChatViewCell>& cell, const std::shared_ptr<RVMessage>& message,
              double rowHeight = 200);
    // Runs the main loop until the condition holds (the real clock bounds it).
    bool runUntil(const std::function<bool()>& condition);

    static std::shared_ptr<RVMessage> message(std::shared_ptr<RVMessageBody> body, std::int64_t state,
                                              bool isGroup = false);

    foundation_test::DataDirectory dataDirectory;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<EventHost> host;
    platform::ScreenDriver driver;
};
