/*
 * Pairs a list ordered by last use with an index of iterators into it, both under one mutex.
 * Lookups and stores move a reply to the front; eviction takes from the back.
 */
#include "platform/net/HTTPResponseCache.h"

namespace platform {

// Counts text only: a 20-byte URL, a 100-byte body and the header "ETag" with value "abc" cost
// 127.
std::size_t HTTPResponseCache::costOf(const std::string& url, const HTTPResponse& response) {
    std::size_t bytes = url.size() + response.body.size();
    for (const auto& [name, value] : response.headers) bytes += name.size() + value.size();
    return bytes;
}

std::optional<HTTPResponse> HTTPResponseCache::lookup(const std::string& url) {
    MutexLock lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator in the index stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    HTTPResponse response = it->second->response;
    response.fromCache = true;
    return response;
}

void HTTPResponseCache::store(const std::string& url, const HTTPResponse& response) {
    std::size_t bytes = costOf(url, response);
    MutexLock lock(mutex_);
    // The old reply goes even when the new one is too large to keep, so no outdated reply stays
    // behind.
    if (auto it = index_.find(url); it != index_.end()) removeLocked(it);
    if (bytes > capacity_) return;
    entries_.push_front(Entry{url, response, bytes});
    entries_.front().response.fromCache = false;
    index_[url] = entries_.begin();
    // The new entry fits by itself, so eviction stops before reaching it.
    size_ += bytes;
    while (size_ > capacity_) removeLocked(index_.find(entries_.back().url));
}

void HTTPResponseCache::removeAll() {
    MutexLock lock(mutex_);
    entries_.clear();
    index_.clear();
    size_ = 0;
}

std::size_t HTTPResponseCache::sizeInBytes() const {
    MutexLock lock(mutex_);
    return size_;
}

void HTTPResponseCache::removeLocked(std::unordered_map<std::string, std::list<Entry>::iterator>::iterator it) {
    size_ -= it->second->bytes;
    entries_.erase(it->second);
    index_.erase(it);
}

}  // namespace platform
