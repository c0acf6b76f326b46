#include "platform/net/HTTPClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/CurlTransport.h"

#include <algorithm>

namespace platform {

void HTTPClient::State::remove(const HTTPOperation* operation) {
    std::lock_guard lock(mutex);
    std::erase_if(active, [operation](const auto& item) { return item.get() == operation; });
}

HTTPClient::HTTPClient(std::shared_ptr<Reachability> reachability, std::size_t maxConcurrentOperations)
    : state_(std::make_shared<State>()) {
    state_->reachability = std::move(reachability);
    std::weak_ptr<State> weakState = state_;
    auto finished = [weakState](const std::shared_ptr<HTTPOperation>& operation, CurlTransport::Outcome outcome) {
        auto state = weakState.lock();
        if (!state) return;
        if (auto* response = std::get_if<HTTPResponse>(&outcome)) {
            state->reachability->setReachable(true);
            const HTTPRequest& request = operation->request();
            if (request.method == HTTPMethod::GET && request.usesResponseCache)
                state->cache.store(request.url, *response);
        } else if (auto kind = std::get<HTTPError>(outcome).kind; kind != HTTPError::Kind::InvalidURL) {
            // A reply of any status, or a certificate exchange, means a peer was reached.
            bool noConnection = kind == HTTPError::Kind::Connection || kind == HTTPError::Kind::TimedOut;
            state->reachability->setReachable(!noConnection);
        }
        MainLoop::shared().post([weakState, operation, outcome = std::move(outcome)] {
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
    transport_ = std::make_unique<CurlTransport>(std::move(finished), maxConcurrentOperations);
}

HTTPClient::~HTTPClient() {
    cancelOperations([](const HTTPOperation&) { return true; });
    transport_.reset();
}

HTTPClient& HTTPClient::shared() {
    static HTTPClient client;
    return client;
}

void HTTPClient::setCertificateAuthorityFile(const std::filesystem::path& file) {
    transport_->setCertificateAuthorityFile(file);
}

std::shared_ptr<HTTPOperation> HTTPClient::enqueue(std::shared_ptr<HTTPOperation> operation) {
    if (operation->isCancelled()) return operation;
    const HTTPRequest& request = operation->request();
    {
        std::lock_guard lock(state_->mutex);
        state_->active.push_back(operation);
    }
    std::weak_ptr<State> weakState = state_;
    CurlTransport* transport = transport_.get();
    operation->setCancelHook([weakState, transport, raw = operation.get()] {
        if (auto state = weakState.lock()) {
            state->remove(raw);
            transport->wake();
        }
    });
    if (request.method == HTTPMethod::GET && request.usesResponseCache) {
        if (auto cached = state_->cache.lookup(request.url)) {
            MainLoop::shared().post([operation, cached = std::move(*cached)] { operation->deliverCached(cached); });
        }
    }
    transport_->add(operation);
    return operation;
}

std::size_t HTTPClient::cancelOperations(const std::function<bool(const HTTPOperation&)>& predicate) {
    std::vector<std::shared_ptr<HTTPOperation>> candidates;
    {
        std::lock_guard lock(state_->mutex);
        candidates = state_->active;
    }
    std::size_t cancelled = 0;
    for (const auto& operation : candidates) {
        if (!operation->isCancelled() && predicate(*operation)) {
            operation->cancel();
            ++cancelled;
        }
    }
    return cancelled;
}

std::size_t HTTPClient::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->active.size();
}

}  // namespace platform
