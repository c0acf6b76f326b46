/*
 * Builds the canned JSON replies and the signed-in starting state that the member tests share.
 * SetUp registers the routes for the featured accounts and the notices, signIn then launches the
 * app and stores the home screen, and answer waits for the requests a test has caused. Both signIn
 * and answer move answeredBefore forward, so each wait starts from the replies already counted.
 */
#include "tests/members/MembersTestSupport.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UITabBarController.h"

using namespace apptest;

namespace memberstest {

// The values are pasted in unescaped, so they must hold no quotes or backslashes. An absent second
// patient is sent as empty strings, not left out.
std::string memberReply(const std::string& patientId, const std::string& name, const std::string& patientId2,
                        const std::string& name2, const std::string& userId) {
    return R"({"success":true,"error":0,"patientId":")" + patientId + R"(","patientName":")" + name +
           R"(","patientId2":")" + patientId2 + R"(","patientName2":")" + name2 + R"(","userId":")" + userId +
           R"(","telephone":"13900000001","headImgUrl":""})";
}

// Entries are numbered from first: first 1 and count 3 give ids 1, 2 and 3, with the number also
// ending title and link. The hasNextPage flag is independent of count.
std::string noticePage(int page, int first, int count, bool hasNextPage, const std::string& link) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(first + i);
        if (!list.empty()) list += ",";
        list += R"({"id":)" + number + R"(,"title":"通知)" + number + R"(","linkUrl":")" + link + number + R"("})";
    }
    return R"({"success":true,"error":0,"pushMessageList":[)" + list + R"(],"page":{"currentPage":)" +
           std::to_string(page) + R"(,"pageSize":10,"hasNextPage":)" + (hasNextPage ? "true" : "false") + "}}";
}

void MembersTest::SetUp() {
    AppTest::SetUp();
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":[]})"));
    server().route("GET", apiPath("/articles/system"), json(noticePage(1, 1, 3, false)));
}

void MembersTest::signIn(int auditStatus) {
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(auditStatus)));
    // Stored before launch(), so the app finds the flag when it starts.
    platform::NSUserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
    launch();
    driver.tap("体验一下");
    // The login and the notices; the featured accounts for an audited staff member.
    letRequestsFinish(auditStatus >= 3 ? 3 : 2);
    home = topAs<HomePageMainVC>();
    ASSERT_TRUE(home);
    answeredBefore = server().answeredCount();
}

// Null while something other than the tab bar controller is on top, or when the selected tab holds
// no navigation controller.
std::shared_ptr<platform::UINavigationController> MembersTest::navigation() const {
    auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(topScreen());
    if (!tabs) return nullptr;
    return std::dynamic_pointer_cast<platform::UINavigationController>(tabs->selectedViewController());
}

void MembersTest::answer(std::size_t requests) {
    letRequestsFinish(requests);
    answeredBefore = server().answeredCount();
}

}  // namespace memberstest
