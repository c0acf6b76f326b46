#pragma once
// The main-thread check. The view layer, the main-loop side of the HTTP
// client and the REST engines may only be used on the main thread; a debug
// build stops with a message naming the entry when one is called from
// another thread. Release builds check nothing.

namespace platform {

// Aborts with "<where> called off the main thread" unless the caller runs on
// the main loop's thread. A no-op when NDEBUG is defined.
void assertMainThread(const char* where);

}  // namespace platform

#define VELTRONA_ASSERT_MAIN_THREAD() ::platform::assertMainThread(__func__)
