#pragma once
// Wakes the main loop when the display server has something for the window
// (input, exposure): a thread waits on the display connection and posts the
// window's pump to the main loop, then waits until the pump has read what
// came before it watches again. The wake descriptor becomes readable with
// each post, for a terminal that waits on its input meanwhile.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::window {

class DisplayWatch {
public:
    // Watches the connection descriptor; pump runs on the main loop.
    DisplayWatch(int connection, std::function<void()> pump);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // Main thread, at the end of a pump: watch again.
    void rearm();
    int wakeDescriptor() const { return wake_; }

private:
    void watch();

    int connection_;
    std::function<void()> pump_;
    int stop_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::condition_variable armed_;
    bool watching_ = true;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform::window
