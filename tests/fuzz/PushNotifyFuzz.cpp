// Feeds arbitrary bytes as the payload of push 18, the announcement of a
// newer stored message version, through its handler, plainly, scrambled and
// under a service error: a payload that reads gives exactly one version, any
// other none.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/MessageRequests.h"
#include "tests/fuzz/ServiceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    for (fuzz::Delivery delivery : fuzz::kDeliveries) {
        const MsgLiteInner envelope = fuzz::envelopeOf(kPushMsgNotifyType, data, size, delivery, false);
        fuzz::RecordingEvents events;
        const int result = onPushMessageVer(events, envelope);

        require(events.outcomes() == events.versions.size());
        if (delivery == fuzz::Delivery::ServiceError || size == 0) {
            require(events.versions.empty());
        } else {
            require(result == static_cast<int>(rvcode::OK)
                        ? events.versions.size() == 1
                        : result == static_cast<int>(rvcode::MESSAGE_CODEC_ERROR) && events.versions.empty());
        }
    }
    return 0;
}
