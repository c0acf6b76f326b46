// scripts/walks/health-profile.txt through scripts/run on the sandbox, with
// what the build made, from the repository's root: it edits the profile,
// adds a case photo, saves by going back, finds the values again and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HealthProfileWalkTest, TheHealthProfileWalkSavesItsEditsAndFindsThemAgain) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("health-profile.txt", home.path() / "data");
    EXPECT_EQ(status, 0) << output;
    // The member's two stored case photos and the one the walk added.
    const std::size_t upload = output.find("> pickimage"), back = output.find("> back", upload);
    ASSERT_NE(back, std::string::npos) << output;
    int photos = 0;
    for (std::size_t at = output.find("image picture", upload); at < back; at = output.find("image picture", at + 1)) {
        ++photos;
    }
    EXPECT_EQ(photos, 3) << output.substr(upload, back - upload);
    EXPECT_NE(output.find("label 饮酒，吸烟"), std::string::npos) << output;
}

}  // namespace
