#pragma once
// A signed-in staff member on the home tab (the "try it" sign-in over HTTPS to
// the fixture server, audit status as asked), with the member side's replies
// at hand: member lookups, notice pages, the store's member list.

#include "app/members/HomePageMainVC.h"
#include "tests/app/AppTestSupport.h"

#include "platform/ui/UINavigationController.h"

#include <memory>
#include <string>

namespace memberstest {

// A lookup reply of a member with one patient, or two when the second is named.
std::string memberReply(const std::string& patientId, const std::string& name, const std::string& patientId2 = "",
                        const std::string& name2 = "", const std::string& userId = "20001");
// One page of notices "通知N" numbered from first, with links as given.
std::string noticePage(int page, int first, int count, bool hasNextPage, const std::string& link = "https://a/");

class MembersTest : public apptest::AppTest {
protected:
    void SetUp() override;
    // Signs in through "try it" and lands on the home tab.
    void signIn(int auditStatus = 4);
    std::shared_ptr<platform::UINavigationController> navigation() const;
    std::shared_ptr<platform::UIViewController> top() const { return navigation()->topViewController(); }
    template <class Screen>
    std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(top());
    }
    // Lets the requests made so far be answered (moving the clock by half a second first).
    void answer(std::size_t requests);

    std::shared_ptr<HomePageMainVC> home;
};

}  // namespace memberstest
