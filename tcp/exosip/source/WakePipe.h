#pragma once
// A wake-up pipe: one thread sleeps on it, any thread wakes it with one byte.
// Held by shared pointer, so that a wait in progress keeps its descriptors
// open while the transport drops the pipe.

#include <memory>

class WakePipe {
public:
    static std::shared_ptr<WakePipe> create();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int readEnd() const { return read_; }
    void wake();
    // Reads what is in the pipe.
    void drain();
    // poll result; name is the wait's name in the log lines.
    int wait(long seconds, long microseconds, const char* name);

private:
    WakePipe(int read, int write) : read_(read), write_(write) {}
    int read_;
    int write_;
};

// Milliseconds for poll from a seconds and microseconds pair; -1 waits
// without limit.
int pollTimeoutMs(long seconds, long microseconds);
