#pragma once
// The income screens take the application stage as it is, under their own name.

#include "tests/support/app/SandboxAppTest.h"

namespace incometest {

class IncomeAppTest : public testsupport::SandboxAppTest {};

}  // namespace incometest
