/*
 * Guards one request's handlers so that a final answer and a cancellation exclude each other. Each
 * delivery first checks both flags; a final one marks the operation finished and lets go of the
 * hook and both handlers, while a cancellation runs the hook.
 */
#include "platform/net/HTTPOperation.h"

#include "platform/foundation/ThreadCheck.h"

namespace platform {

std::shared_ptr<HTTPOperation> HTTPOperation::make(HTTPRequest request, Completion completion, Failure failure) {
    auto operation = std::make_shared<HTTPOperation>(std::move(request));
    operation->completion_ = std::move(completion);
    operation->failure_ = std::move(failure);
    return operation;
}

void HTTPOperation::cancel() {
    VELTRONA_ASSERT_MAIN_THREAD();
    cancelUnchecked();
}

void HTTPOperation::cancelUnchecked() {
    // The exchange lets only the first cancellation reach the hook.
    if (finished_ || cancelled_.exchange(true)) return;
    std::function<void()> hook;
    {
        MutexLock lock(hookMutex_);
        // Moved out under the lock but called after it, so the hook runs without hookMutex_ held.
        hook = std::move(cancelHook_);
    }
    if (hook) hook();
}

void HTTPOperation::setCancelHook(std::function<void()> hook) {
    MutexLock lock(hookMutex_);
    cancelHook_ = std::move(hook);
}

void HTTPOperation::deliverCached(const HTTPResponse& response) {
    // Leaves the completion in place, since the network's reply needs it again.
    if (isCancelled() || finished_ || !completion_) return;
    completion_(response);
}

void HTTPOperation::deliverResponse(const HTTPResponse& response) {
    if (isCancelled() || finished_) return;
    // Set before the handler runs, so a cancel() from inside it has no effect.
    finished_ = true;
    setCancelHook({});
    Completion completion = std::move(completion_);
    failure_ = nullptr;
    if (completion) completion(response);
}

void HTTPOperation::deliverError(const HTTPError& error) {
    if (isCancelled() || finished_) return;
    finished_ = true;
    setCancelHook({});
    Failure failure = std::move(failure_);
    completion_ = nullptr;
    if (failure) failure(error);
}

}  // namespace platform
