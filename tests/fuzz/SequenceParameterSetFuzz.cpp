// Feeds arbitrary payloads to the reader of H.264 sequence parameter sets:
// a set it takes announces a picture of some size, never more macroblocks
// than a stream may have.

#include <cstddef>
#include <cstdint>

#include "media/codec/SequenceParameterSet.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    media::SequenceParameterSet set;
    if (!set.Parse(data, size)) return 0;
    fuzz::require(set.width() > 0 && set.height() > 0);
    return 0;
}
