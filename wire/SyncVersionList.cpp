/*
 * Writes a run of versions as comma-joined text for a sync request, giving up as soon as the text
 * outgrows one frame.
 */
#include "wire/SyncVersionList.h"

#include "wire/WireLimits.h"

#include "SyncMsg.pb.h"

namespace wire {

std::optional<std::string> syncVersionList(std::uint64_t first, std::uint64_t last) {
    if (last < first) {
        return std::nullopt;
    }
    std::string text;
    // The exit test sits at the end because with last at the 64-bit maximum, version <= last would
    // never turn false.
    for (std::uint64_t version = first;; ++version) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(version);
        if (text.size() > kFrameLimit) {
            return std::nullopt;
        }
        if (version == last) {
            return text;
        }
    }
}

bool fillSyncMsg(SyncMsgInner& request, std::uint64_t first, std::uint64_t last) {
    auto text = syncVersionList(first, last);
    if (!text) {
        return false;
    }
    request.set_version(std::move(*text));
    return true;
}

}  // namespace wire
