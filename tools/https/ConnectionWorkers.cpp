/*
 * Runs queued connection tasks on threads started on demand, while one more thread cuts
 * connections whose deadline has passed. A task passes from enqueue() through the queue to work(),
 * which keeps a slot for its thread; the static callbacks, running inside the task, find that slot
 * through a thread-local pointer and record the socket and deadline that watch() scans. One mutex
 * guards the queue, the counters and the slots, and it is released while a task runs, since the
 * callbacks lock it themselves.
 */
#include "tools/https/ConnectionWorkers.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

namespace localhttps {

namespace {

// The slot of the calling worker thread; its fields are guarded by its owner's mutex.
struct CurrentSlot {
    // Untyped because Slot is private to ConnectionWorkers; the members cast it back. It is null
    // on threads that are not workers.
    void* slot = nullptr;
};
thread_local CurrentSlot tCurrent;

}  // namespace

// A ceiling of 0 becomes 1, since otherwise enqueue() would find no room until the server stops.
ConnectionWorkers::ConnectionWorkers(std::size_t maxWorkers, ConnectionDeadlines deadlines)
    : maxWorkers_(maxWorkers > 0 ? maxWorkers : 1), deadlines_(deadlines) {
    watchdog_ = std::thread([this] { watch(); });
}

ConnectionWorkers::~ConnectionWorkers() { shutdown(); }

void ConnectionWorkers::enqueue(std::function<void()> task) {
    platform::UniqueLock lock(mutex_);
    // Queued tasks count as well as running ones: with a ceiling of 2, one running and one queued
    // task already make the caller wait.
    workerFreed_.wait(lock.native(),
                      [this]() REQUIRES(mutex_) { return stopping_ || busy_ + tasks_.size() < maxWorkers_; });
    tasks_.push_back(std::move(task));
    // Each waiting task needs a worker of its own; idle workers take them first.
    if (tasks_.size() > idle_ && workers_.size() < maxWorkers_) {
        ++idle_;  // the new worker counts as idle from now, so that one task starts one worker
        workers_.emplace_back([this] { work(); });
    } else {
        changed_.notify_one();
    }
}

void ConnectionWorkers::stop() {
    {
        platform::MutexLock lock(mutex_);
        stopping_ = true;
        for (Slot& slot : slots_) {
            // Only shuts the socket down and leaves closing to its owner. Holding the mutex keeps
            // sessionFreed() from returning meanwhile, so the number cannot yet belong to another
            // connection.
            if (slot.socket >= 0) ::shutdown(slot.socket, SHUT_RDWR);
        }
    }
    workerFreed_.notify_all();
}

void ConnectionWorkers::shutdown() {
    std::vector<std::thread> workers;
    {
        platform::MutexLock lock(mutex_);
        stopping_ = true;
        shutDown_ = true;
        // The threads are moved out so that they are joined without the mutex, which they need to
        // finish. A repeated call finds none left to join.
        workers.swap(workers_);
    }
    changed_.notify_all();
    workerFreed_.notify_all();
    watchdogWake_.notify_all();
    for (auto& worker : workers) worker.join();
    if (watchdog_.joinable()) watchdog_.join();
}

void ConnectionWorkers::work() {
    platform::UniqueLock lock(mutex_);
    // The list never moves its elements, so this reference and the thread-local pointer hold while
    // other workers add slots.
    slots_.push_back(Slot{this});
    Slot& slot = slots_.back();
    tCurrent.slot = &slot;
    for (;;) {
        changed_.wait(lock.native(), [this]() REQUIRES(mutex_) { return shutDown_ || !tasks_.empty(); });
        // Leaves only when the queue is empty, so tasks queued before the shutdown still run.
        if (tasks_.empty()) break;
        --idle_;
        // Taking a task moves it from queued to busy, so the sum enqueue() checks is unchanged;
        // only finishing a task makes room.
        ++busy_;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // The deadline runs from here, but the watchdog skips the slot until the handshake gives
        // it a socket.
        slot.deadline = Clock::now() + deadlines_.head;
        lock.native().unlock();
        task();
        lock.native().lock();
        slot.socket = -1;
        slot.session = nullptr;
        slot.deadline = Clock::time_point::max();
        --busy_;
        ++idle_;
        workerFreed_.notify_one();
    }
    tCurrent.slot = nullptr;
}

void ConnectionWorkers::watch() {
    platform::UniqueLock lock(mutex_);
    while (!shutDown_) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (Slot& slot : slots_) {
            if (slot.socket < 0) continue;
            if (slot.deadline <= now) {
                // The worker's reads and writes fail from here; it ends the connection.
                ::shutdown(slot.socket, SHUT_RDWR);
                // Forgetting the socket keeps the next pass from cutting and counting the same
                // connection again.
                slot.socket = -1;
                ++cut_;
            } else if (slot.deadline < next) {
                next = slot.deadline;
            }
        }
        if (next == Clock::time_point::max()) {
            watchdogWake_.wait(lock.native());
        } else {
            // After any wake-up the loop scans all slots afresh, so an early or spurious one does
            // no harm.
            watchdogWake_.wait_until(lock.native(), next);
        }
    }
}

void ConnectionWorkers::setDeadline(Slot& slot, std::chrono::milliseconds fromNow) {
    {
        platform::MutexLock lock(mutex_);
        slot.deadline = Clock::now() + fromNow;
    }
    // The new deadline may be the earlier one, as when a reply replaces a 60 s body deadline by a
    // 10 s head deadline; without the wake-up the watchdog would sleep past it.
    watchdogWake_.notify_one();
}

void ConnectionWorkers::handshakeStarted(ssl_st* ssl) {
    auto* slot = static_cast<Slot*>(tCurrent.slot);
    if (!slot) return;
    ConnectionWorkers& owner = *slot->owner;
    {
        platform::MutexLock lock(owner.mutex_);
        // The deadline set in work() is kept, so a further handshake gains the client no time.
        slot->session = ssl;
        slot->socket = SSL_get_fd(ssl);
        // A connection taken while the server stops ends at once.
        if (owner.stopping_) slot->deadline = Clock::now();
    }
    owner.watchdogWake_.notify_one();
}

void ConnectionWorkers::sessionFreed(ssl_st* ssl) {
    auto* slot = static_cast<Slot*>(tCurrent.slot);
    if (!slot) return;
    platform::MutexLock lock(slot->owner->mutex_);
    // Another session freed on this thread must not clear the socket being watched.
    if (slot->session != ssl) return;
    slot->session = nullptr;
    slot->socket = -1;
}

void ConnectionWorkers::headRead() {
    auto* slot = static_cast<Slot*>(tCurrent.slot);
    if (slot) slot->owner->setDeadline(*slot, slot->owner->deadlines_.body);
}

void ConnectionWorkers::replied() {
    auto* slot = static_cast<Slot*>(tCurrent.slot);
    if (slot) slot->owner->setDeadline(*slot, slot->owner->deadlines_.head);
}

std::size_t ConnectionWorkers::connectionsCut() const {
    platform::MutexLock lock(mutex_);
    return cut_;
}

std::size_t ConnectionWorkers::busyWorkers() const {
    platform::MutexLock lock(mutex_);
    return busy_;
}

}  // namespace localhttps
