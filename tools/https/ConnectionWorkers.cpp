#include "tools/https/ConnectionWorkers.h"

namespace localhttps {

ConnectionWorkers::ConnectionWorkers(std::size_t maxWorkers) : maxWorkers_(maxWorkers > 0 ? maxWorkers : 1) {}

ConnectionWorkers::~ConnectionWorkers() { shutdown(); }

void ConnectionWorkers::enqueue(std::function<void()> task) {
    platform::MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
    // Each waiting task needs a worker of its own; idle workers take them first.
    if (tasks_.size() > idle_ && workers_.size() < maxWorkers_) {
        ++idle_;  // the new worker counts as idle from now, so that one task starts one worker
        workers_.emplace_back([this] { work(); });
    } else {
        changed_.notify_one();
    }
}

void ConnectionWorkers::shutdown() {
    std::vector<std::thread> workers;
    {
        platform::MutexLock lock(mutex_);
        stopping_ = true;
        workers.swap(workers_);
    }
    changed_.notify_all();
    for (auto& worker : workers) worker.join();
}

void ConnectionWorkers::work() {
    platform::UniqueLock lock(mutex_);
    for (;;) {
        changed_.wait(lock.native(), [this]() REQUIRES(mutex_) { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        --idle_;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.native().unlock();
        task();
        lock.native().lock();
        ++idle_;
    }
}

}  // namespace localhttps
