/*
 * Puts a current patient on top of the sandbox stage and lets tests replace that patient or fix
 * the clock.
 */
#include "tests/records/RecordsAppTest.h"

#include "app/core/MemberInfo.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"

namespace recordstest {

void RecordsAppTest::SetUp() {
    SandboxAppTest::SetUp();
    // Runs after the base SetUp; a test wanting another patient calls setCurrentPatient again
    // before opening its screen.
    setCurrentPatient("30001");
}

void RecordsAppTest::setNow(int year, int month, int day, int hour, int minute, int second) {
    platform::NSDate::setNowForTesting(platform::NSCalendar::dateFromComponents(
        {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second}));
}

void RecordsAppTest::setCurrentPatient(const std::optional<std::string>& patientId) {
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(patientId);
}

}  // namespace recordstest
