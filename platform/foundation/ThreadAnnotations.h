#pragma once
// Clang's thread-safety analysis (-Wthread-safety): a mutex type the analysis
// understands, scoped locks, and the annotations that say which lock guards
// which field. Under GCC the annotations expand to nothing.
//
//     platform::Mutex mutex_;
//     int count_ GUARDED_BY(mutex_) = 0;
//     void bump() REQUIRES(mutex_);
//     { platform::MutexLock lock(mutex_); ++count_; }
//
// Condition variables wait through platform::UniqueLock, whose native() is
// the std::unique_lock a std::condition_variable takes.

#include <mutex>

#if defined(__clang__)
#define VELTRONA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VELTRONA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VELTRONA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VELTRONA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VELTRONA_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) VELTRONA_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) VELTRONA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) VELTRONA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) VELTRONA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VELTRONA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VELTRONA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) VELTRONA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) VELTRONA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VELTRONA_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VELTRONA_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace platform {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    std::mutex& native() RETURN_CAPABILITY(this) { return mutex_; }

private:
    std::mutex mutex_;
};

class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// A scoped lock that a condition variable can wait on (it unlocks and relocks
// inside the wait; the analysis sees the lock held for the whole scope).
class SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.native()) {}
    ~UniqueLock() RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;
    std::unique_lock<std::mutex>& native() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
