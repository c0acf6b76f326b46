#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/MainLoop.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void assertMainThread([[maybe_unused]] const char* where) {
#ifndef NDEBUG
    if (MainLoop::shared().isMainThread()) return;
    std::fprintf(stderr, "%s called off the main thread\n", where);
    std::fflush(stderr);
    std::abort();
#endif
}

}  // namespace platform
