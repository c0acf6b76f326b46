#pragma once
// Replies to GET requests kept in memory, keyed by the full URL, so that a
// request can be answered at once from the last reply before the network
// answers. Least recently used replies go first once the bytes held pass
// the capacity. Safe to use from any thread.

#include "platform/foundation/ThreadAnnotations.h"
#include "platform/net/HTTPResponse.h"

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class HTTPResponseCache {
public:
    static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;

    explicit HTTPResponseCache(std::size_t capacityBytes = kDefaultCapacity) : capacity_(capacityBytes) {}

    std::optional<HTTPResponse> lookup(const std::string& url);
    // A reply larger than the whole capacity is not kept.
    void store(const std::string& url, const HTTPResponse& response);
    // Forgets every reply (for one, when the signed-in user changes).
    void removeAll();
    std::size_t sizeInBytes() const;

private:
    struct Entry {
        std::string url;
        HTTPResponse response;
        std::size_t bytes;
    };
    static std::size_t costOf(const std::string& url, const HTTPResponse& response);
    void removeLocked(std::unordered_map<std::string, std::list<Entry>::iterator>::iterator it) REQUIRES(mutex_);

    mutable Mutex mutex_;
    const std::size_t capacity_;
    std::size_t size_ GUARDED_BY(mutex_) = 0;
    std::list<Entry> entries_ GUARDED_BY(mutex_);  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_ GUARDED_BY(mutex_);
};

}  // namespace platform
