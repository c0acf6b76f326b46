#pragma once
// The one thread starter of the service core, its transport and its call
// layer. Threads ask for round-robin real-time scheduling; where the system
// refuses it (Linux without the privilege) they run with the default policy.

#include <pthread.h>
#include <functional>

class RVThread {
public:
    RVThread() = default;
    RVThread(RVThread&& other) noexcept;
    RVThread& operator=(RVThread&& other) noexcept;
    RVThread(const RVThread&) = delete;
    RVThread& operator=(const RVThread&) = delete;
    ~RVThread();  // joins a thread that was not joined yet

    bool joinable() const { return started_; }
    void join();
    // Lets the thread run on without anyone waiting for it.
    void detach();

private:
    friend RVThread CreateRVThread(std::function<void()> body, int priority);
    pthread_t handle_{};
    bool started_ = false;
};

// Starts body on a new thread; the result is not joinable when no thread
// could be created.
RVThread CreateRVThread(std::function<void()> body, int priority = 0);
