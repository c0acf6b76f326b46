#pragma once
// The threads this process runs now, for tests that check that work leaves
// no thread behind or starts none before it is needed.

#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <thread>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELTRONA_THREAD_CHECKER 1
#endif
#endif

namespace testsupport {

// The threads /proc lists for this process.
inline std::size_t tasksListed() {
    std::size_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(tasks);
    return count;
}

// What /proc lists once it is down to the count expected, or after the time
// given: a joined thread can still be listed for a moment after its join
// returned, while the kernel finishes its exit, and a busy machine can make
// that moment long.
inline std::size_t tasksListedOnceDownTo(std::size_t expected, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t count = tasksListed();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = tasksListed();
    }
    return count;
}

inline std::size_t threadsOfThisProcess() {
#ifdef VELTRONA_THREAD_CHECKER
    // ThreadSanitizer starts a thread of its own with the program's first
    // thread; one thread started and ended first puts it in every count,
    // once the ended one has left the list (else it would be in the first
    // count only).
    static const bool checkerStarted = [] {
        const std::size_t alone = tasksListed();
        std::thread([] {}).join();
        tasksListedOnceDownTo(alone + 1, 10000);
        return true;
    }();
    (void)checkerStarted;
#endif
    return tasksListed();
}

// The threads this process runs once it is down to the count expected, or
// after the time given (tasksListedOnceDownTo).
inline std::size_t threadsOfThisProcessOnceDownTo(std::size_t expected, int timeoutMs = 10000) {
    threadsOfThisProcess();
    return tasksListedOnceDownTo(expected, timeoutMs);
}

}  // namespace testsupport
