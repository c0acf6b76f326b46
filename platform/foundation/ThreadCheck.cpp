/*
 * Compares the calling thread with the main loop's or a queue's and, on a mismatch, prints one
 * line to stderr and aborts the process.
 */
#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

[[noreturn]] void stop(const char* where, const char* off, const char* label) {
    std::fprintf(stderr, "%s called off %s%s\n", where, off, label);
    // abort() need not flush stdio buffers, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void assertMainThread(const char* where) {
    if (!MainLoop::shared().isMainThread()) stop(where, "the main thread", "");
}

void assertOnQueue(const DispatchQueue& queue, const char* where) {
    if (!queue.isCurrent()) stop(where, "the queue ", queue.label().c_str());
}

}  // namespace platform
