#pragma once

#include <cstddef>

namespace wire {

// Largest frame the connector link accepts; a length a peer declares beyond
// it is never used to size a buffer.
inline constexpr std::size_t kFrameLimit = 1048576;

}  // namespace wire
