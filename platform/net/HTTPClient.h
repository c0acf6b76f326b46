#pragma once
// The HTTP client: one shared operation queue for every part of the
// application. Operations are enqueued on the main thread, run on the
// client's worker thread and finish on the main loop
// (MainLoop::shared().post): a 2xx reply goes to the completion handler,
// anything else (no connection, time-out, certificate refused, any other
// status) to the failure handler, exactly once.
//
// GET requests that ask for the response cache are answered first with the
// last reply stored for their full URL (fromCache set), then from the network.
// Only 2xx replies to GET requests that use the cache are stored; writes
// never are.
//
// A reply whose headers and decoded body pass the client's bound, or that
// comes in a content encoding the client did not ask for, fails with
// BadReply. The shared client, made at its first use, takes its bound from
// the setting HTTP_MAX_REPLY_BYTES and the authority it checks servers
// against from CERTIFICATE_AUTHORITY_FILE (the system's store when unset).

#include "platform/foundation/ThreadAnnotations.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPResponseCache.h"
#include "platform/net/Reachability.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CurlTransport;

class HTTPClient {
public:
    static constexpr std::size_t kDefaultMaxConcurrentOperations = 4;
    static constexpr std::size_t kDefaultMaxReplyBytes = 32 * 1024 * 1024;

    explicit HTTPClient(std::shared_ptr<Reachability> reachability = Reachability::shared(),
                        std::size_t maxConcurrentOperations = kDefaultMaxConcurrentOperations,
                        std::size_t maxReplyBytes = kDefaultMaxReplyBytes);
    // Cancels every operation: no handler runs after the client is gone.
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // The client of the whole application.
    static HTTPClient& shared();

    // Verify servers against this file of authorities instead of the
    // system's store (an empty path goes back to the system's store).
    void setCertificateAuthorityFile(const std::filesystem::path& file);

    // Main thread. Hands the operation to the queue; returns it.
    std::shared_ptr<HTTPOperation> enqueue(std::shared_ptr<HTTPOperation> operation);
    // Main thread. Cancels every queued or running operation (one whose
    // handler has not run yet) that the predicate picks; returns how many.
    // They are cancelled as one: a queued one never starts in the place a
    // running one of them leaves.
    std::size_t cancelOperations(const std::function<bool(const HTTPOperation&)>& predicate);
    // Queued and running operations.
    std::size_t operationCount() const;

    HTTPResponseCache& responseCache() { return state_->cache; }
    Reachability& reachability() { return *state_->reachability; }

private:
    // What the main loop's deliveries need, kept alive by them.
    struct State {
        HTTPResponseCache cache;
        std::shared_ptr<Reachability> reachability;
        mutable Mutex mutex;
        std::vector<std::shared_ptr<HTTPOperation>> active GUARDED_BY(mutex);
        void remove(const HTTPOperation* operation);
    };
    std::size_t cancelMatching(const std::function<bool(const HTTPOperation&)>& predicate);

    std::shared_ptr<State> state_;
    std::unique_ptr<CurlTransport> transport_;
};

}  // namespace platform
