#include "app/ui/util/ServicePhoneNumber.h"
#include "app/ui/util/TextConstants.h"

#include "platform/foundation/Settings.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test runs in its own process, so the number is read here for the first time.
TEST(ServicePhoneNumberTest, ComesFromTheSettingsAndShowsInThePersonalInfoNote) {
    foundation_test::DataDirectory dir;
    std::ofstream(dir.path() / "settings.json") << R"({"SERVICE_PHONE_NUMBER": "400-123-4567"})";
    platform::Settings::shared().reload();
    EXPECT_EQ(servicePhoneNumber(), "400-123-4567");
    EXPECT_NE(TextConstants::personalInfoNote().find("请拨打400-123-4567或咨询"), std::string::npos);
}

}  // namespace
