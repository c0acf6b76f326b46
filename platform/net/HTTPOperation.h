#pragma once
// One request on its way through the HTTP client: made, handed to the client
// (enqueue), run on the client's worker thread, finished on the main loop.
// Exactly one of the two handlers runs for a finished request, on the main
// thread: the completion for a 2xx reply, the failure for everything else.
// With the response cache, a GET's completion may run once more before that,
// first, with the cached reply. A cancelled operation runs neither handler.

#include "platform/foundation/ThreadAnnotations.h"
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPResponse.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class HTTPOperation {
public:
    using Completion = std::function<void(const HTTPResponse&)>;
    using Failure = std::function<void(const HTTPError&)>;

    static std::shared_ptr<HTTPOperation> make(HTTPRequest request, Completion completion = {}, Failure failure = {});

    const HTTPRequest& request() const { return request_; }

    // Set before the operation is enqueued.
    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }
    void setFailureHandler(Failure failure) { failure_ = std::move(failure); }

    // Main thread: from now on neither handler runs, even for a reply that
    // is already on its way to the main loop.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // True once a handler ran for the network's answer (main thread).
    bool isFinished() const { return finished_; }

    explicit HTTPOperation(HTTPRequest request) : request_(std::move(request)) {}

private:
    friend class HTTPClient;
    // Runs on the main thread; the final delivery drops the handlers.
    void deliverCached(const HTTPResponse& response);
    void deliverResponse(const HTTPResponse& response);
    void deliverError(const HTTPError& error);
    void setCancelHook(std::function<void()> hook);
    // cancel() without the main-thread check, for the client's own teardown.
    void cancelUnchecked();

    HTTPRequest request_;
    Completion completion_;
    Failure failure_;
    std::atomic<bool> cancelled_{false};
    bool finished_ = false;
    Mutex hookMutex_;
    std::function<void()> cancelHook_ GUARDED_BY(hookMutex_);  // tells the client's worker
};

}  // namespace platform
