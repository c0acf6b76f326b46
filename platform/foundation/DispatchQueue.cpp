/*
 * Runs blocks one at a time on a thread of the queue's own. async adds to a deque under the mutex
 * and wakes the thread, which takes the whole deque and runs it outside the lock, so that blocks
 * may add further ones. The thread works on the shared State and not on the queue object, which
 * can be gone while it still runs.
 */
#include "platform/foundation/DispatchQueue.h"

#include <future>

namespace platform {

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(std::move(label)));
}

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([state = state_] { run(state); });
}

DispatchQueue::~DispatchQueue() {
    {
        MutexLock lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the thread ends after this block, on its own copy of the state
    } else {
        thread_.join();
    }
}

void DispatchQueue::async(Block block) {
    {
        MutexLock lock(state_->mutex);
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

void DispatchQueue::sync(const Block& block) {
    std::promise<void> done;
    // The captures by reference hold because this call waits for the block; on the queue's own
    // thread it would wait for itself forever.
    async([&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

std::size_t DispatchQueue::pendingCount() const {
    MutexLock lock(state_->mutex);
    return state_->blocks.size() + state_->running;
}

// Each wake-up takes every block added so far and runs them in order.
void DispatchQueue::run(const std::shared_ptr<State>& state) {
    std::deque<Block> taken;
    for (;;) {
        {
            UniqueLock lock(state->mutex);
            state->wake.wait(lock.native(),
                             [&]() NO_THREAD_SAFETY_ANALYSIS { return state->stopping || !state->blocks.empty(); });
            // Empty here means stopping, so blocks added before the stop have all been run.
            if (state->blocks.empty()) return;
            taken.swap(state->blocks);
            state->running = taken.size();
        }
        while (!taken.empty()) {
            Block block = std::move(taken.front());
            taken.pop_front();
            block();
            // Destroys the captures before the lock is taken, since they may call into the queue
            // or hold its last reference.
            block = nullptr;
            MutexLock lock(state->mutex);
            --state->running;
        }
    }
}

}  // namespace platform
