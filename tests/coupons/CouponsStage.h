#pragma once
// The device tests' stage for the coupon screens: besides the sandbox and the
// signed-in demonstration staff member, 陈一 (member 13900000001, user 20001)
// is the current member and the picture storage is the sandbox's.

#include "tests/devices/DevicesAppTest.h"

#include "app/screens/NavigationRegistry.h"
#include "platform/ui/UITableView.h"

#include <string>
#include <vector>

namespace couponstest {

class CouponsStage : public devicestest::DevicesAppTest {
protected:
    void SetUp() override;

    void setMember(const std::string& userId);
    // Opens a screen the way the member home or the "me" tab does, by its key.
    template <class Screen>
    std::shared_ptr<Screen> openByKey(const std::string& key) {
        auto screen = NavigationRegistry::shared().makeAs<Screen>(key);
        if (screen) open(screen);
        return screen;
    }
    // The texts of the table's rows, each row's texts joined by " ".
    std::vector<std::string> rowTexts(platform::UITableView& table);
    // A pull-up (or pull-down) as the user makes it, then the reply and the indicator's second.
    void pullUp(const std::shared_ptr<platform::UITableView>& table);
    void pullDown(const std::shared_ptr<platform::UITableView>& table);
    static bool footerHidden(const platform::UITableView& table);
};

}  // namespace couponstest
