#include "tcp/exosip/source/os_time.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {
std::mutex g_clockLock;
std::shared_ptr<const std::function<std::int64_t()>> g_clock;
}  // namespace

std::int64_t os_get_time_ms() {
    std::shared_ptr<const std::function<std::int64_t()>> source;
    {
        std::lock_guard lock(g_clockLock);
        source = g_clock;
    }
    if (source) return (*source)();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void os_set_clock(std::function<std::int64_t()> source) {
    auto next = source ? std::make_shared<const std::function<std::int64_t()>>(std::move(source)) : nullptr;
    std::lock_guard lock(g_clockLock);
    g_clock = std::move(next);
}

void os_usleep(std::int64_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }
