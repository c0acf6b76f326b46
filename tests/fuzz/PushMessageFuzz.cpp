// Feeds arbitrary bytes as the payload of push 19, one pushed instant
// message, through its handler, plainly, scrambled and under a service error,
// so that the message is read and its body inflated. A message that reads
// and has a version is handed out once, with that version in its text; any
// other push hands out nothing.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/MessageRequests.h"
#include "tests/fuzz/ServiceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    for (fuzz::Delivery delivery : fuzz::kDeliveries) {
        const MsgLiteInner envelope = fuzz::envelopeOf(kPushMsgType, data, size, delivery, false);
        fuzz::RecordingEvents events;
        const int result = onPushMessage(events, envelope);

        require(events.outcomes() == events.messages.size() && events.messages.size() <= 1);
        if (delivery == fuzz::Delivery::ServiceError || size == 0) require(events.messages.empty());
        if (result != static_cast<int>(rvcode::OK)) require(events.messages.empty());
    }
    return 0;
}
