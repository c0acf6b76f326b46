// Feeds arbitrary bytes as the payload of a sync reply (the codec frame of
// the reply message) through its handler, plainly, scrambled and under a
// service error, so that stored messages are read and their bodies inflated.
// Each delivery gives exactly one result for the request's number: the
// service's code, 171142 when a body did not inflate, or 171132 (and no text)
// for a payload that cannot be read or holds more text than a reply may.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/MessageRequests.h"
#include "tests/fuzz/ServiceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    for (fuzz::Delivery delivery : fuzz::kDeliveries) {
        const MsgLiteInner envelope = fuzz::envelopeOf(kSyncMsgType, data, size, delivery, true);
        fuzz::RecordingEvents events;
        const int result = onAsynSyncMessage(events, envelope);

        require(events.syncs.size() == 1 && events.outcomes() == 1);
        const auto& sync = events.syncs.front();
        require(sync.clientNo == fuzz::kClientNo && static_cast<int>(sync.reason) == result);
        if (delivery == fuzz::Delivery::ServiceError) {
            require(sync.reason == fuzz::kServiceError && !sync.withJson);
        } else if (sync.reason == rvcode::MESSAGE_CODEC_ERROR) {
            require(!sync.withJson);
        } else {
            require(sync.reason == rvcode::OK || (sync.withJson && sync.reason == rvcode::SYNC_BODY_UNCOMPRESS_FAILED));
        }
    }
    return 0;
}
