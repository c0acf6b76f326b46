#pragma once
// The application stage for the device screens: member 13900000001 (patients
// 30001 and 30002) as the current member, and the glucose meter's central
// made as the application makes it again after each test.

#include "tests/support/app/SandboxAppTest.h"

namespace devicestest {

class DevicesAppTest : public testsupport::SandboxAppTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace devicestest
