#pragma once
// The session descriptions of routed calls as the media relay sees them: the
// endpoint a description announces for a stream (0 audio, 1 video), the same
// description pointed at the relay, and the description a demonstration
// member answers or offers with (PCMU alone), and the one a meeting room
// answers with (PCMU or PCMA, a video stream declined).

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
// G.711's payload types.
inline constexpr int kPcmu = 0;
inline constexpr int kPcma = 8;

// Whether the audio offers PCMU.
bool offersPcmu(const SessionDesProtocolInner& description);
// The first of PCMU and PCMA that the audio offers.
std::optional<int> offeredG711(const SessionDesProtocolInner& description);
// Audio in PCMU (or PCMA) at the address and port.
SessionDesProtocolInner pcmuDescription(const std::string& address, int port, int payloadType = kPcmu);
// Adds a video stream with port 0: the offered video is declined.
void declineVideo(SessionDesProtocolInner& description);
// Adds an H.264 video stream at the port (a demonstration member's video
// call: the relay receives the picture and sends none).
void offerVideo(SessionDesProtocolInner& description, int port);

}  // namespace sandbox::im
