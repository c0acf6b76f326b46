/*
 * Supplies milliseconds for measuring intervals, a sleep and a printable local time.
 * os_get_time_ms asks the source installed by os_set_clock and otherwise reads the steady clock.
 * The sleep and the printed time do not consult that source and follow the system's clocks.
 */
#include "tcp/exosip/source/os_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "tcp/exosip/source/HookSlot.h"

namespace {
using ClockSource = std::function<std::int64_t()>;

// Never destroyed: the core's threads may still read the clock while the
// process exits.
HookSlot<ClockSource>& replacedClock() {
    static HookSlot<ClockSource>& slot = *new HookSlot<ClockSource>;
    return slot;
}
}  // namespace

std::int64_t os_get_time_ms() {
    // The shared pointer keeps the source alive during the call, even if another thread replaces
    // it meanwhile.
    if (std::shared_ptr<const ClockSource> replaced = replacedClock().get()) return (*replaced)();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void os_set_clock(std::function<std::int64_t()> source) { replacedClock().set(std::move(source)); }

void os_usleep(std::int64_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }

void os_timestamp_string(char* out) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Each field kept within its digits: always 14 of them.
    auto field = [](int value, unsigned digits) { return static_cast<unsigned>(value) % digits; };
    // tm_mon counts from 0, so March is 2 and prints as 03. The 14 digits and the NUL fill the 15
    // bytes exactly.
    std::snprintf(out, 15, "%04u%02u%02u%02u%02u%02u", field(local.tm_year + 1900, 10000), field(local.tm_mon + 1, 100),
                  field(local.tm_mday, 100), field(local.tm_hour, 100), field(local.tm_min, 100),
                  field(local.tm_sec, 100));
}
