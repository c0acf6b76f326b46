#pragma once

#include <cstddef>

namespace wire {

// Largest frame the connector link accepts; a length a peer declares beyond
// it is never used to size a buffer.
inline constexpr std::size_t kFrameLimit = 1048576;

// Text one reply may hand to the application: the inflated bodies and the
// other texts of all its messages together. A frame within the frame limit can
// announce far more than this in compressed bodies.
inline constexpr std::size_t kReplyTextLimit = 8 * kFrameLimit;

}  // namespace wire
