// The main function of every test program: the tests run in a temporary home
// (TemporaryHome), never in the user's.

#include "tests/main/TemporaryHome.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testsupport::TemporaryHome home;
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
