// The main function of every test program: the tests run in a temporary home
// (TemporaryHome), never in the user's, and open no window on the user's
// desktop (a test that needs a display starts one of its own).

#include "tests/main/TemporaryHome.h"

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    testsupport::TemporaryHome home;
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
