/*
 * Runs a function on a new POSIX thread and returns a move-only handle that joins it on
 * destruction. The function travels on the heap and is freed by the new thread when it ends.
 * started_ alone says whether a handle has a thread: joining, detaching and moving from it clear
 * it, so no thread is joined twice.
 */
#include "tcp/exosip/source/os_thread.h"

#include <sched.h>
#include <memory>
#include <utility>

namespace {
void* runBody(void* arg) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

bool startRealTime(pthread_t* handle, std::function<void()>* body, int priority) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    sched_param param{};
    // A priority below the policy's minimum is raised to it: on Linux, where the minimum is 1, the
    // default 0 becomes 1.
    param.sched_priority = priority < sched_get_priority_min(SCHED_RR) ? sched_get_priority_min(SCHED_RR) : priority;
    // Without the explicit setting the new thread would inherit its creator's scheduling and
    // ignore the policy and priority set here.
    bool ok = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
              pthread_attr_setschedpolicy(&attr, SCHED_RR) == 0 && pthread_attr_setschedparam(&attr, &param) == 0 &&
              pthread_create(handle, &attr, runBody, body) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}
}  // namespace

RVThread::RVThread(RVThread&& other) noexcept
    : handle_(other.handle_), started_(std::exchange(other.started_, false)) {}

RVThread& RVThread::operator=(RVThread&& other) noexcept {
    if (this != &other) {
        // The thread held so far is waited for first, otherwise its handle would be lost; the
        // assignment can therefore block.
        join();
        handle_ = other.handle_;
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

RVThread::~RVThread() { join(); }

void RVThread::join() {
    if (!started_) return;
    started_ = false;
    pthread_join(handle_, nullptr);
}

void RVThread::detach() {
    if (!started_) return;
    started_ = false;
    pthread_detach(handle_);
}

RVThread CreateRVThread(std::function<void()> body, int priority) {
    RVThread thread;
    auto* owned = new std::function<void()>(std::move(body));
    if (startRealTime(&thread.handle_, owned, priority)) {
        thread.started_ = true;
        return thread;
    }
    // Real-time scheduling refused: the default policy instead.
    if (pthread_create(&thread.handle_, nullptr, runBody, owned) == 0) {
        thread.started_ = true;
        return thread;
    }
    // No thread took the function over, so it is still owned here.
    delete owned;
    return thread;
}
