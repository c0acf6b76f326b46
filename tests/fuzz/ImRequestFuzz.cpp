// Feeds arbitrary requests to the sandbox IM service's handlers, over a
// database with the demonstration data: the first byte is the request's
// type, the second says whether the connection is signed in (as the
// demonstration staff member) and whether the payload comes scrambled; the
// rest is the payload. Whatever comes, the request is answered or its
// connection closed, and nothing escapes the handlers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "MsgLite.pb.h"
#include "tests/fuzz/ImServiceFuzzSupport.h"
#include "wire/EnvelopePayload.h"

using namespace sandbox::im;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ImService service;
    if (size < 2) return 0;
    Hub& hub = *service.hub;
    MsgLiteInner envelope;
    envelope.set_prototype(data[0]);
    envelope.set_protoclientno(7);
    const std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);
    if ((data[1] & 2) && !payload.empty()) {
        wire::setScrambledPayload(envelope, payload, hub.options.payloadKey);
    } else {
        envelope.set_protodata(payload);
    }
    Connection& connection = hub.add(-1);
    if (data[1] & 1) hub.signIn(connection, "810001");
    service.database.transaction([&] {
        service.dispatch.handle(hub, connection, envelope);
        hub.runTimers();
        hub.messages.saveVersions();
    });
    fuzz::require(!connection.out.empty() || connection.closing);
    fuzz::removeEveryConnection(hub);
    return 0;
}
