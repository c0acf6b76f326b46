/*
 * Starts each device test with patient 30001 under both patient keys, and resets the central maker
 * only after the base fixture has torn down.
 */
#include "tests/devices/DevicesAppTest.h"

#include "app/devices/BGSincoreBLEEngine.h"
#include "platform/foundation/NSUserDefaults.h"

namespace devicestest {

void DevicesAppTest::SetUp() {
    SandboxAppTest::SetUp();
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults.setString("30001", "memberCurrentPatientId");
    defaults.setString("30001", "memberInfoPatientId1");
}

void DevicesAppTest::TearDown() {
    SandboxAppTest::TearDown();
    devices::BGSincoreBLEEngine::resetCentralMaker();
}

}  // namespace devicestest
