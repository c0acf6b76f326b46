#pragma once
// The thread checks. What belongs to the main thread (the view layer, the
// main-loop side of the HTTP client, the REST engines, the IM facade's
// entry points) or to one serial queue (the fields that only the queue's
// blocks touch) says so with one of these at the top of the functions that
// touch it; a call from another thread stops the program with a message
// naming the entry. The checks compare one thread id, so every build keeps
// them: a race on such a field would otherwise corrupt it silently.

namespace platform {

class DispatchQueue;

// Aborts with "<where> called off the main thread" unless the caller runs on
// the main loop's thread.
void assertMainThread(const char* where);
// Aborts with "<where> called off the queue <label>" unless the caller runs
// on the queue's thread.
void assertOnQueue(const DispatchQueue& queue, const char* where);

}  // namespace platform

#define VELTRONA_ASSERT_MAIN_THREAD() ::platform::assertMainThread(__func__)
#define VELTRONA_ASSERT_ON_QUEUE(queue) ::platform::assertOnQueue((queue), __func__)
