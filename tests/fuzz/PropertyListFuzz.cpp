// Feeds arbitrary bytes to the property-list reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

// The log is silenced once per process, through the static's initializer. The parse result is
// dropped, so every input that returns counts as passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    platform::PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
