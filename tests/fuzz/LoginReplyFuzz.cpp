// Feeds arbitrary bytes as the payload of a login reply (the codec frame of
// the reply message) through the login reply handler, plainly, scrambled and
// under a service error. Each delivery gives exactly one login result, for the
// request's number: the service's code or 171132 for a payload that cannot
// be read; only a read reply carries a text, and only it sets the session
// and hands on the speed tests of its policy.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/ReqMessage.h"
#include "tests/fuzz/ServiceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    for (fuzz::Delivery delivery : fuzz::kDeliveries) {
        const MsgLiteInner envelope = fuzz::envelopeOf(kLoginType, data, size, delivery, true);
        LoginSession session;
        fuzz::RecordingEvents events;
        const int result = onAsynlogin(session, events, envelope);

        require(events.connects.size() == 1 && events.outcomes() == 1);
        const auto& login = events.connects.front();
        require(login.clientNo == fuzz::kClientNo && static_cast<int>(login.reason) == result);
        const bool read = login.reason == rvcode::OK && size > 0;
        if (delivery == fuzz::Delivery::ServiceError) {
            require(login.reason == fuzz::kServiceError);
        } else {
            require(login.reason == rvcode::OK || (size > 0 && login.reason == rvcode::MESSAGE_CODEC_ERROR));
        }
        require(login.withJson == read);
        if (!read) {
            require(session.token().empty() && session.connectorId().empty());
            require(events.traceOrders == 0 && events.confirmCounts == 0 && events.orders == 0);
        }
    }
    return 0;
}
