// The recording stand-ins of the IM facade and the community service: what
// they keep and refuse as the real ones do.

#include "app/core/UserInfo.h"
#include "app/screens/LoginManager.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/app/AppTestSupport.h"

#include <gmock/gmock.h>

using namespace apptest;

namespace {

// Drives the recording device and community objects, directly and through LoginManager, and then
// reads back what they kept. The fixture adds nothing to AppTest, so device, community, driver and
// server() come from that base. Refusals are seen through the error callback, values built from
// the session through the newest recorded login, and sign-outs through counters. The last test
// goes through the server route instead and pins how LoginManager holds a login back and which
// completion gets the answers.
class StandInTest : public AppTest {};

TEST_F(StandInTest, TheIMFacadeRefusesIncompleteSignInsWithoutContactingTheService) {
    struct Case {
        const char* name;
        RVLoginInfo info;
        bool refused;
    };
    auto info = [](std::optional<std::string> username, std::optional<std::string> key,
                   std::optional<std::string> token) {
        RVLoginInfo result;
        result.username = std::move(username);
        result.appKey = std::move(key);
        result.appToken = std::move(token);
        result.authType = 1;
        result.mode = 1;
        return result;
    };
    const Case cases[] = {
        {"complete", info("810005", "key", "token"), false},
        {"empty VoIP account", info("", "key", "token"), true},
        {"no app key", info("810005", std::nullopt, "token"), true},
        {"no app token", info("810005", "key", ""), true},
        {"group-like user name", info("g810005", "key", "token"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh vector per case ties the count to one attempt. The callback holds it by
        // reference, so settle() has to run before the iteration ends.
        std::vector<int> codes;
        device->login(c.info, [&codes](const RVError& error) { codes.push_back(static_cast<int>(error.errorCode)); });
        driver.settle();
        if (c.refused)
            EXPECT_EQ(codes.size(), 1u);
        else
            EXPECT_TRUE(codes.empty());
    }
    // Refused attempts are recorded too: one accepted and four refused make five, so a record does
    // not mean that the sign-in was accepted.
    EXPECT_EQ(device->logins().size(), 5u);

    // The empty token comes first, while the key is still unset; after a real token the absence
    // could not be checked.
    device->didRegisterForRemoteNotificationsWithDeviceToken({});
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults().stringForKey(RVDevice::kDeviceTokenKey));
    // Each byte becomes two lower-case hex digits with its leading zero kept, so 0x00, 0xab, 0x10
    // gives "00ab10".
    device->didRegisterForRemoteNotificationsWithDeviceToken({0x00, 0xab, 0x10});
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults().stringForKey(RVDevice::kDeviceTokenKey), "00ab10");
}

TEST_F(StandInTest, CommunityDisplayNameIsTheFullNameAndTheLastFourDigits) {
    UserInfo& session = UserInfo::sharedInstance();
    session.setUserName("13800000003");
    session.setBranchStoreId("1001");
    // The digits come from the end of the user name: 13800000003 gives "0003". An empty real name
    // leaves the digits alone, not an empty display name.
    const std::vector<std::pair<std::string, std::string>> cases = {{"李已审核", "李已审核0003"}, {"", "0003"}};
    for (const auto& [realName, displayName] : cases) {
        session.setRealName(realName);
        LoginManager::sharedInstance()->loginCommunity();
        EXPECT_EQ(community->logins().back().displayName, displayName);
    }
    // The user id and avatar stay absent when the session has none.
    EXPECT_FALSE(community->logins().back().userId);
    EXPECT_FALSE(community->logins().back().avatarURL);
}

TEST_F(StandInTest, LogoutWithNobodySignedInStillSignsOutOfBothServices) {
    LoginManager::sharedInstance()->logout();
    EXPECT_EQ(device->logoutCount(), 1);
    EXPECT_EQ(community->logoutCount(), 1);
}

}  // namespace

namespace {

TEST_F(StandInTest, TwoLoginsWithinHalfASecondBothAnswerTheSecondCompletion) {
    server().route("POST", apiPath("/users/loginInfo"), json(failureReply(4120)));
    std::vector<std::string> calls;
    LoginManager::sharedInstance()->login(
        "13800000003", "A", [&calls](std::int64_t code, bool) { calls.push_back("first " + std::to_string(code)); });
    driver.wait(0.2);
    LoginManager::sharedInstance()->login(
        "13800000003", "B", [&calls](std::int64_t code, bool) { calls.push_back("second " + std::to_string(code)); });
    EXPECT_TRUE(server().requests().empty());  // nothing leaves before the half second
    letRequestsFinish(2);
    // The two logins are not merged: both requests leave. By the time the replies arrive the
    // second completion has taken the first one's place, so it runs twice and "first" never
    // appears.
    EXPECT_EQ(server().requestsTo(apiPath("/users/loginInfo")).size(), 2u);
    EXPECT_THAT(calls, testing::ElementsAre("second 4120", "second 4120"));
}

}  // namespace
