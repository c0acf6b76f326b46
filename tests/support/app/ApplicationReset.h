#pragma once
// One call that puts the application's process-wide state back to a fresh
// start, for a test that has chosen its data directory (and written its
// settings.json there) before: no HTTP operation left and the network
// reachable, the main loop emptied on the clock asked for, the settings, user
// defaults and secure store read again from the data directory, the data
// centre and the navigation registry empty, no key window and no navigation
// bar appearance, the default screen size, a fresh loading overlay, the engines' feedback on screen, fresh
// recording stand-ins of the outside services, and no log sink. Fixtures call
// it in SetUp and in TearDown.

namespace testsupport {

enum class Clock { Virtual, Real };

void resetApplication(Clock clock);

}  // namespace testsupport
