#pragma once
// Drives the library through its flat interface against the fake IM service,
// as the facade does: one callback table whose slots record every call, and
// waits on what they recorded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/KWBCallbackInterface.h"

struct SlotCall {
    std::string slot;
    std::uint32_t clientNo = 0;
    std::uint32_t reason = 0;
    std::uint64_t version = 0;
    std::string text;
};

// The one recorder behind the plain callback functions.
class SlotRecorder {
public:
    static SlotRecorder& shared();
    static KWBCallbackInterface table();

    void record(SlotCall call);
    void clear();
    std::vector<SlotCall> calls() const;
    // Waits until a call matches; the matching call, or an empty slot name.
    SlotCall waitFor(const std::function<bool(const SlotCall&)>& match, int timeoutMs = 5000);
    SlotCall waitFor(const std::string& slot, std::uint32_t clientNo, int timeoutMs = 5000);
    std::size_t count(const std::string& slot) const;
    // Trace lines handed to onPrintLog that contain the text.
    std::size_t traceLinesWith(const std::string& text) const;
    // Waits until a trace line contains the text; false when none came.
    bool waitForTraceLine(const std::string& text, int timeoutMs = 5000);
    void recordTrace(const char* line);

    // What onGetMessageVersion hands out.
    std::atomic<std::uint64_t> storedVersion{0};

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<SlotCall> calls_;
    std::vector<std::string> traceLines_;
};
