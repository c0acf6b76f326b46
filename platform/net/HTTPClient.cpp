/*
 * Runs HTTP operations through a CurlTransport and brings their outcomes back to the main loop.
 * Enqueuing lists the operation in the shared State, installs its cancel hook, posts any cached
 * reply and then hands the operation to the transport. The transport's callback stores cacheable
 * replies and posts a delivery, which unlists the operation before its handler runs. Cancelling
 * goes the other way: the operation calls its hook, which unlists it and wakes the transport.
 */
#include "platform/net/HTTPClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/CurlTransport.h"

#include <algorithm>

namespace platform {

// Matches by address and accepts an operation that is no longer listed, so a delivery that follows
// a cancellation simply finds nothing to erase.
void HTTPClient::State::remove(const HTTPOperation* operation) {
    MutexLock lock(mutex);
    std::erase_if(active, [operation](const auto& item) { return item.get() == operation; });
}

namespace {

std::size_t maxReplyBytesSetting() {
    std::int64_t bytes = Settings::shared().integer("HTTP_MAX_REPLY_BYTES", HTTPClient::kDefaultMaxReplyBytes);
    // Checked while still signed: cast to size_t, -1 would become the largest possible bound.
    if (bytes > 0) return static_cast<std::size_t>(bytes);
    Log::warning("Setting \"HTTP_MAX_REPLY_BYTES\" is not a positive number; using the built-in value");
    return HTTPClient::kDefaultMaxReplyBytes;
}

}  // namespace

HTTPClient::HTTPClient(std::shared_ptr<Reachability> reachability, std::size_t maxConcurrentOperations,
                       std::size_t maxReplyBytes)
    : state_(std::make_shared<State>()) {
    state_->reachability = std::move(reachability);
    std::weak_ptr<State> weakState = state_;
    auto finished = [weakState](const std::shared_ptr<HTTPOperation>& operation, CurlTransport::Outcome outcome) {
        auto state = weakState.lock();
        if (!state) return;
        if (auto* response = std::get_if<HTTPResponse>(&outcome)) {
            const HTTPRequest& request = operation->request();
            // Must come before the outcome is moved into the posted task. Cancellation is not
            // looked at here, only on delivery.
            if (request.method == HTTPMethod::GET && request.usesResponseCache)
                state->cache.store(request.url, *response);
        }
        MainLoop::shared().post([weakState, operation, outcome = std::move(outcome)] {
            // Unlisted first, so a handler that asks for operationCount() no longer finds its own
            // operation. If the client is gone there is no list to update, and its destructor has
            // cancelled the operation, so the delivery below does nothing.
            if (auto state = weakState.lock()) state->remove(operation.get());
            if (auto* response = std::get_if<HTTPResponse>(&outcome)) {
                operation->deliverResponse(*response);
            } else {
                const auto& error = std::get<HTTPError>(outcome);
                if (!operation->isCancelled()) {
                    Log::warning(std::string(methodName(operation->request().method)) +
                                 " request failed: " + error.description);
                }
                operation->deliverError(error);
            }
        });
    };
    transport_ = std::make_unique<CurlTransport>(std::move(finished), maxConcurrentOperations, maxReplyBytes);
}

// May run at exit, after the main loop is gone: cancels without the main-thread check.
HTTPClient::~HTTPClient() {
    // Cancelling uses the transport, both in withoutStarting and in the hooks' wake(), so the
    // transport may be dropped only afterwards.
    cancelMatching([](const HTTPOperation&) { return true; });
    transport_.reset();
}

HTTPClient& HTTPClient::shared() {
    // The outer static's initializer runs once, so the authority file is set before any caller
    // gets the client.
    static HTTPClient& client = []() -> HTTPClient& {
        static HTTPClient made(Reachability::shared(), kDefaultMaxConcurrentOperations, maxReplyBytesSetting());
        const std::string authority = Settings::shared().string("CERTIFICATE_AUTHORITY_FILE", "");
        if (!authority.empty()) made.setCertificateAuthorityFile(authority);
        return made;
    }();
    return client;
}

void HTTPClient::setCertificateAuthorityFile(const std::filesystem::path& file) {
    transport_->setCertificateAuthorityFile(file);
}

std::shared_ptr<HTTPOperation> HTTPClient::enqueue(std::shared_ptr<HTTPOperation> operation) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // An operation cancelled earlier has no hook left to run, so once listed it would not be taken
    // off by another cancel.
    if (operation->isCancelled()) return operation;
    const HTTPRequest& request = operation->request();
    {
        MutexLock lock(state_->mutex);
        state_->active.push_back(operation);
    }
    std::weak_ptr<State> weakState = state_;
    CurlTransport* transport = transport_.get();
    // The hook holds a raw pointer because the operation owns the hook: a shared pointer here
    // would make the operation keep itself alive.
    operation->setCancelHook([weakState, transport, raw = operation.get()] {
        if (auto state = weakState.lock()) {
            state->remove(raw);
            transport->wake();
        }
    });
    if (request.method == HTTPMethod::GET && request.usesResponseCache) {
        if (auto cached = state_->cache.lookup(request.url)) {
            // Posted rather than called, so the handler never runs inside enqueue, and posted
            // before add so that it is queued ahead of the network's answer. Once a final answer
            // has been delivered, deliverCached ignores the cached one.
            MainLoop::shared().post([operation, cached = std::move(*cached)] { operation->deliverCached(cached); });
        }
    }
    transport_->add(operation);
    return operation;
}

std::size_t HTTPClient::cancelOperations(const std::function<bool(const HTTPOperation&)>& predicate) {
    VELTRONA_ASSERT_MAIN_THREAD();
    return cancelMatching(predicate);
}

std::size_t HTTPClient::cancelMatching(const std::function<bool(const HTTPOperation&)>& predicate) {
    std::vector<std::shared_ptr<HTTPOperation>> candidates;
    {
        MutexLock lock(state_->mutex);
        // Works on a copy because each cancel hook calls State::remove, which locks this same
        // mutex and erases from the list. The shared pointers in the copy also keep the operations
        // alive through the loop.
        candidates = state_->active;
    }
    std::size_t cancelled = 0;
    transport_->withoutStarting([&] {
        for (const auto& operation : candidates) {
            if (!operation->isCancelled() && predicate(*operation)) {
                operation->cancelUnchecked();
                ++cancelled;
            }
        }
    });
    return cancelled;
}

std::size_t HTTPClient::operationCount() const {
    MutexLock lock(state_->mutex);
    return state_->active.size();
}

}  // namespace platform
