#pragma once
// A serial dispatch queue: blocks run one after another on the queue's own
// thread, in the order they were added. Destroying the queue runs what was
// already added, then ends the thread.

#include "platform/foundation/ThreadAnnotations.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class DispatchQueue {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<DispatchQueue> create(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    // Something the queue keeps alive until it is destroyed (its finalizer's context).
    void setContext(std::shared_ptr<void> context) { context_ = std::move(context); }
    void async(Block block);
    // Runs the block on the queue and waits for it (not from the queue itself).
    void sync(const Block& block);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Blocks added and not yet finished.
    std::size_t pendingCount() const;

private:
    // Shared with the thread, which may outlive the queue object when the
    // last reference to the queue goes away inside one of its blocks.
    struct State {
        Mutex mutex;
        std::condition_variable wake;
        std::deque<Block> blocks GUARDED_BY(mutex);
        std::size_t running GUARDED_BY(mutex) = 0;
        bool stopping GUARDED_BY(mutex) = false;
    };

    explicit DispatchQueue(std::string label);
    static void run(const std::shared_ptr<State>& state);

    std::string label_;
    std::shared_ptr<void> context_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace platform
