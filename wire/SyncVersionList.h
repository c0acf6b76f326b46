#pragma once

#include <cstdint>
#include <optional>
#include <string>

class SyncMsgInner;

namespace wire {

// The version text of a sync request for the run first..last (both included):
// decimal numbers joined by commas, e.g. "7,8,9". Empty when last < first or
// when the text would not fit in one frame.
std::optional<std::string> syncVersionList(std::uint64_t first, std::uint64_t last);

// Fills the request for the run first..last; false (and nothing set) when the
// run has no text.
bool fillSyncMsg(SyncMsgInner& request, std::uint64_t first, std::uint64_t last);

}  // namespace wire
