// The queries of the members-and-messages screens over the sandbox, read from
// the sandbox's log of each request: as the staff member uses the screens,
// every request names exactly what it should (the branch store, a tag, a
// page; the reminder texts the bare store id; the article classes the keys
// of their own content), and a store nobody of which is signed in is refused.

#include "messaging/articles/HuanjiaoCenterVC.h"
#include "messaging/calls/CallUserVC.h"
#include "messaging/groups/GroupUserVC.h"
#include "messaging/home/HomeViewController.h"
#include "messaging/members/SecondViewController.h"
#include "messaging/members/SelectGukeVC.h"
#include "messaging/remind/RemindMsgVC.h"
#include "platform/foundation/Log.h"
#include "tests/messaging/TabTestSupport.h"

#include <gmock/gmock.h>

#include <mutex>

namespace {

using namespace platform;

// What the messaging client adds to every query.
const std::string kCommon = "versionType=personal&platform=ios&versionCode=1.0.0";

class MessagingQueriesTest : public MessagingTabTest {
protected:
    void SetUp() override {
        MessagingTabTest::SetUp();
        Log::setSink([this](LogLevel, std::string_view line) {
            constexpr std::string_view prefix = "sandbox: GET ";
            if (!line.starts_with(prefix)) return;
            std::lock_guard lock(mutex_);
            requests_.emplace_back(line.substr(prefix.size()));
        });
    }
    void TearDown() override {
        Log::setSink([](LogLevel, std::string_view) {});
        MessagingTabTest::TearDown();
    }
    // The GET requests the sandbox answered since the last call, "path?query -> error".
    std::vector<std::string> takeRequests() {
        std::lock_guard lock(mutex_);
        return std::exchange(requests_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

TEST_F(MessagingQueriesTest, EveryRequestOfTheScreensNamesExactlyWhatItShould) {
    using testing::ElementsAre;
    auto home = std::make_shared<HomeViewController>();
    show(home);
    driver.typeText("搜索", "13900000004");
    settleRequests();
    EXPECT_THAT(takeRequests(),
                ElementsAre("/friends/patients?branchStoreId=1001&currentPage=0&size=0&" + kCommon + " -> 0"));
    driver.tap("取消");

    show(std::make_shared<SecondViewController>());
    driver.tap("糖尿病");
    settleRequests();
    driver.tap("全部会员");
    settleRequests();
    EXPECT_THAT(takeRequests(),
                ElementsAre("/friends/patients/tags/init?branchStoreId=1001&" + kCommon + " -> 0",
                            "/friends/patients/tags?branchStoreId=1001&patientTagType=201&" + kCommon + " -> 0",
                            "/friends/patients?branchStoreId=1001&currentPage=1&size=0&" + kCommon + " -> 0"));

    show(SelectGukeVC::initWithData({{"title", "测量提醒"}}, {}));
    driver.tap("选择糖尿病");
    settleRequests();
    driver.tap("确定(3)");
    settleRequests();
    EXPECT_THAT(takeRequests(),
                ElementsAre("/friends/patients/tags/count?branchStoreId=1001&patientTagType=201&" + kCommon + " -> 0",
                            "/messages/libs/group?1001&" + kCommon + " -> 0"));

    show(std::make_shared<HuanjiaoCenterVC>());
    settleRequests();
    EXPECT_THAT(takeRequests(),
                ElementsAre("/articles/patientEdu/firstClass?versionType=personal&platform=ios&versionCode=1.0&" +
                                kCommon + " -> 0",
                            "/articles/patientEdu?firstClass=%E7%B3%96%E5%B0%BF%E7%97%85&" + kCommon + " -> 0"));

    show(CallUserVC::initWithData({{"patientName", "陈一"}, {"telephone", "13900000001"}}));
    driver.tap("开始通话");
    settleRequests();
    show(std::make_shared<GroupUserVC>());
    settleRequests();
    EXPECT_THAT(takeRequests(),
                ElementsAre("/messages/call/minutes/left?branchStoreId=1001&" + kCommon + " -> 0",
                            "/friends/patients/tags?branchStoreId=1001&patientTagType=Colleague&" + kCommon + " -> 0"));
}

TEST_F(MessagingQueriesTest, AStoreNobodyOfWhichIsSignedInIsRefused) {
    using testing::ElementsAre;
    setSignedIn(false);
    auto members = std::make_shared<SecondViewController>();
    show(members);
    show(RemindMsgVC::initWithTitle("测量提醒"));
    EXPECT_THAT(takeRequests(), ElementsAre("/friends/patients/tags/init?branchStoreId=1001&" + kCommon + " -> 401",
                                            "/messages/libs/group?1001&" + kCommon + " -> 401"));
    EXPECT_TRUE(members->titleArray().empty());
}

}  // namespace
