#include "platform/foundation/MemoryPolicy.h"

#include <malloc.h>

namespace platform {

bool keepFreedMemoryForReuse() {
    // Blocks up to 64 MiB come from the heap and stay there once freed.
    constexpr int kLimit = 64 << 20;
    return mallopt(M_MMAP_THRESHOLD, kLimit) == 1 && mallopt(M_TRIM_THRESHOLD, kLimit) == 1;
}

}  // namespace platform
