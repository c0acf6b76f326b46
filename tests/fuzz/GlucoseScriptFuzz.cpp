// Feeds arbitrary text as the simulated glucose meter's script: a script
// that reads has its steps at finite times, in time order.

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <string>

#include "app/devices/SimulatedGlucoseMeter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    std::string error;
    const auto script = devices::MeterScript::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!script) {
        fuzz::require(!error.empty());
        return 0;
    }
    double previous = 0;
    for (const auto& step : script->steps) {
        fuzz::require(std::isfinite(step.at) && step.at >= previous);
        previous = step.at;
    }
    return 0;
}
