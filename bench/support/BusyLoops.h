#pragma once
// Threads that keep a processor busy each, from the object's making until it
// stops or goes: a loaded machine beside a benchmark case, where every
// hand-off between threads waits for a processor. The loops run in the
// benchmark's own process; stop() tells the processor time they used, so
// that a case can leave it out of its own.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class BusyLoops {
public:
    explicit BusyLoops(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                std::uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
                timespec used{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
                std::uint64_t ns = static_cast<std::uint64_t>(used.tv_sec) * 1000000000u +
                                   static_cast<std::uint64_t>(used.tv_nsec);
                cpuNs_.fetch_add(ns);
            });
        }
    }
    ~BusyLoops() { stop(); }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

    // Ends and joins the loops: the processor seconds they used together.
    double stop() {
        stop_ = true;
        for (auto& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
        return static_cast<double>(cpuNs_.load()) / 1e9;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> cpuNs_{0};
    std::vector<std::thread> threads_;
};

// Processor seconds of the whole process so far.
inline double processCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}
