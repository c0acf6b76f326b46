#pragma once
// The application stage for the service-record and tag screens: patient
// 30001 of member 13900000001 as the current patient, screens opened by
// their keys, and the application's "now" fixed at will.

#include "app/screens/NavigationRegistry.h"
#include "tests/support/app/SandboxAppTest.h"

#include <memory>
#include <optional>
#include <string>

namespace recordstest {

class RecordsAppTest : public testsupport::SandboxAppTest {
protected:
    void SetUp() override;

    // Fixes the application's "now" at the local date and time.
    static void setNow(int year, int month, int day, int hour, int minute, int second);
    // None removes the stored patient.
    void setCurrentPatient(const std::optional<std::string>& patientId);
    // Pushes the screen registered under the key, as the member home does.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& key) {
        auto screen = NavigationRegistry::shared().makeAs<Screen>(key);
        if (screen) SandboxAppTest::open(screen);
        return screen;
    }
};

}  // namespace recordstest
