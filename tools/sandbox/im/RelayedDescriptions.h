#pragma once
// The session descriptions of routed calls as the media relay sees them: the
// endpoint a description announces for a stream (0 audio, 1 video), the same
// description pointed at the relay, and the description a demonstration
// member answers or offers with (PCMU alone).

#include <optional>
#include <string>

#include "CallEventData.pb.h"

namespace sandbox::im {

struct Endpoint {
    std::string address;
    int port = 0;
};

// Whether the description has the stream.
bool hasStream(const SessionDesProtocolInner& description, int stream);
// The stream's address (its own connection, else the session's) and port.
std::optional<Endpoint> announcedEndpoint(const SessionDesProtocolInner& description, int stream);
// Names the relay's address for the stream and the session, and its port.
void pointAtRelay(SessionDesProtocolInner& description, int stream, const std::string& address, int port);
// Whether the audio offers PCMU (payload type 0).
bool offersPcmu(const SessionDesProtocolInner& description);
// Audio in PCMU at the address and port.
SessionDesProtocolInner pcmuDescription(const std::string& address, int port);

}  // namespace sandbox::im
