// The meeting notices of the messaging delegate: the intercom invitation
// list's rules, the notifications posted after the list changed, and the
// list kept when the account signs out or another signs in.

#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;

// Meeting notices are handed straight to the delegate helper, without a service, and the tests
// look at the shared invitation list and at what observers of the notification centre receive. The
// list lives in the DemoGlobalClass singleton, so it is reset before and after a test. Posting is
// synchronous: counts and lists are compared right after the call, with no waiting.
class IntercomInvitationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop, user defaults and global state outlive a single test, so they are put
        // back before the body runs.
        platform::MainLoop::shared().reset();
        platform::NSUserDefaults::standardUserDefaults().reload();
        DemoGlobalClass::sharedInstance().reset();
    }
    void TearDown() override { DemoGlobalClass::sharedInstance().reset(); }

    static RVInterphoneMeetingMsg notice(std::uint32_t type, const std::string& id) {
        RVInterphoneMeetingMsg message;
        message.type = type;
        message.interphoneId = id;
        message.fromVoip = "810002";
        return message;
    }
    // Returns a reference to the live list, so a test can assign a starting state through it and
    // later read what the helper made of it.
    static Ids& invitations() { return DemoGlobalClass::sharedInstance().interphoneArray(); }

    // As a member it is built before SetUp, so the user defaults are reloaded with this directory
    // in place, and it is destroyed after TearDown.
    foundation_test::DataDirectory dataDirectory;
};

TEST_F(IntercomInvitationTest, InvitationsJoinOnceAndLeaveOnlyWhenTheIntercomIsOver) {
    struct Case {
        const char* name;
        Ids before;
        std::uint32_t type;
        const char* id;
        Ids after;
    };
    // Type 201 adds an id if it is not empty and not yet listed, and 204 removes it. For example,
    // 204 for i2 turns i1, i2, i3 into i1, i3. Types 202, 203, 205 and 206 leave the list as it
    // was, whether or not the id is on it.
    const Case cases[] = {
        {"a new invitation is appended", {"i1"}, 201, "i2", {"i1", "i2"}},
        {"an invitation already listed changes nothing", {"i1", "i2"}, 201, "i1", {"i1", "i2"}},
        {"an invitation without an id changes nothing", {"i1"}, 201, "", {"i1"}},
        {"the end of a listed intercom removes it", {"i1", "i2", "i3"}, 204, "i2", {"i1", "i3"}},
        {"the end of an unlisted intercom removes nothing", {"i1"}, 204, "i9", {"i1"}},
        {"an end without an id removes nothing", {"i1"}, 204, "", {"i1"}},
        {"members joining change nothing", {"i1"}, 202, "i2", {"i1"}},
        {"members leaving change nothing", {"i1"}, 203, "i1", {"i1"}},
        {"the microphone taken changes nothing", {"i1"}, 205, "i1", {"i1"}},
        {"the microphone released changes nothing", {"i1"}, 206, "i1", {"i1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        invitations() = c.before;
        Ids seenByObserver;
        int posted = 0;
        auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            KNOTIFICATION_onReceiveInterphoneMeetingMsg, [&](const platform::NSNotification& notification) {
                ++posted;
                auto message = notification.objectAs<RVInterphoneMeetingMsg>();
                // An ASSERT inside the observer leaves the lambda, not the test; the checks after
                // the notice still run.
                ASSERT_TRUE(message);
                EXPECT_EQ(message->type, c.type);
                EXPECT_EQ(message->interphoneId, c.id);
                // Copies the list at the moment of posting. If the notice went out before the
                // change, this copy would still equal the case's starting list.
                seenByObserver = invitations();
            });
        DeviceDelegateHelper::sharedInstance()->onReceiveInterphoneMeetingMsg(notice(c.type, c.id));
        // The observer refers to variables of this pass of the loop, so it has to be removed
        // before they go out of scope. Left in place, it would also run for the next case.
        platform::NSNotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(invitations(), c.after);
        EXPECT_EQ(posted, 1) << "every notice is posted";
        EXPECT_EQ(seenByObserver, c.after) << "the list changes before the notice goes out";
    }
}

TEST_F(IntercomInvitationTest, TwoInvitationsStayInTheOrderTheyCame) {
    // i7 comes before i3, so a list kept in sorted order would fail here.
    DeviceDelegateHelper::sharedInstance()->onReceiveInterphoneMeetingMsg(notice(201, "i7"));
    DeviceDelegateHelper::sharedInstance()->onReceiveInterphoneMeetingMsg(notice(201, "i3"));
    EXPECT_EQ(invitations(), (Ids{"i7", "i3"}));
}

TEST_F(IntercomInvitationTest, VoiceRoomNoticesArePostedAndLeaveTheInvitationsAlone) {
    invitations() = {"i1"};
    std::vector<std::uint32_t> posted;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        KNOTIFICATION_onReceiveMultiVoiceMeetingMsg, [&](const platform::NSNotification& notification) {
            auto message = notification.objectAs<RVMultiVoiceMeetingMsg>();
            ASSERT_TRUE(message);
            EXPECT_EQ(message->roomNo, "m1");
            posted.push_back(message->type);
        });
    // The whole range from 301 to 306 is sent with one invitation already listed, to show that
    // voice room notices do not touch the intercom list.
    for (std::uint32_t type : {301u, 302u, 303u, 304u, 305u, 306u}) {
        RVMultiVoiceMeetingMsg message;
        message.type = type;
        message.roomNo = "m1";
        DeviceDelegateHelper::sharedInstance()->onReceiveMultiVoiceMeetingMsg(message);
    }
    platform::NSNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, (std::vector<std::uint32_t>{301, 302, 303, 304, 305, 306}));
    EXPECT_EQ(invitations(), Ids{"i1"});
}

TEST_F(IntercomInvitationTest, SigningOutOrInAsAnotherAccountKeepsTheInvitationsAndTheCurrentRoom) {
    // The same account again, a different account, and none at all.
    const std::optional<std::string> next[] = {std::string("810001"), std::string("810002"), std::nullopt};
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    for (const auto& account : next) {
        SCOPED_TRACE(account.value_or("signed out"));
        // Puts the first account back on each pass, so that the change tested always starts from
        // 810001.
        global.setUserName(std::string("810001"));
        invitations() = {"i1", "i2"};
        global.setCurinterphoneid(std::string("i1"));
        global.setUserName(account);
        EXPECT_EQ(invitations(), (Ids{"i1", "i2"}));
        EXPECT_EQ(global.curinterphoneid(), std::optional<std::string>("i1"));
    }
}

}  // namespace
