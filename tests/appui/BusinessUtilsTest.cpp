#include "app/ui/util/BusinessUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BusinessUtils, CommunityCustomFromStoreId) {
    struct Case {
        std::string storeId, custom;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"12", "1"},
        {"7", "1"},
        {"03110001", "1"},
        {"0311", "1"},
        {"03115", "1"},
        {"03120001", "0312000"},
        {"3110", "3110000"},
        // Three bytes but fewer than four characters: the whole id is the prefix.
        {"031", "031000"},
        {"药", "药000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BusinessUtils::communityCustom(c.storeId), c.custom) << c.storeId;
    }
}

}  // namespace
