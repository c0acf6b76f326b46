#pragma once
// The task queue of a local HTTPS server: one worker thread per open
// connection, started when a connection arrives and no worker is free, up to
// a ceiling; beyond it connections wait for a free worker. A connection keeps
// its worker until it ends, so an idle or slow client holds one worker and
// never the others.

#include "platform/foundation/ThreadAnnotations.h"

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace localhttps {

class ConnectionWorkers : public httplib::TaskQueue {
public:
    explicit ConnectionWorkers(std::size_t maxWorkers);
    ~ConnectionWorkers() override;
    ConnectionWorkers(const ConnectionWorkers&) = delete;
    ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

    void enqueue(std::function<void()> task) override;
    // Runs what is queued, then joins every worker.
    void shutdown() override;

private:
    void work();

    const std::size_t maxWorkers_;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
    std::vector<std::thread> workers_ GUARDED_BY(mutex_);
    std::size_t idle_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace localhttps
