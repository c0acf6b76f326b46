#pragma once
// Building and reading call frames in the call tests: events as the service
// pushes them, structured descriptions of a peer, and the events of the
// frames a client queued.

#include <cstdint>
#include <string>
#include <vector>

#include "CallEventData.pb.h"

class ReqMessage;

namespace calltest {

// An event with its callevent and call id.
CallEventDataInner event(std::uint32_t callevent, const std::string& callId);
// The frame of a pushed call event: an envelope of type 127 without a client
// number around the event (with its length prefix).
std::string pushedFrame(const CallEventDataInner& event);
// The same around any payload bytes.
std::string pushedFrameOfPayload(const std::string& payload);
// The payload (length prefix and message) of an event.
std::string payloadOf(const CallEventDataInner& event);
// The same for an event that lacks required fields.
std::string partialPayloadOf(const CallEventDataInner& event);
// The call event a queued call frame carries; callevent 0 when unreadable.
CallEventDataInner eventOf(const ReqMessage& record);

// A peer's description: the session connection at address, an audio block
// on audioPort with the formats and "name/rate" rtpmaps ("PT name/rate"),
// and a video block on videoPort when it is not negative.
struct PeerMedia {
    std::string address = "10.0.0.2";
    int audioPort = 40000;
    std::vector<std::string> audioFormats = {"0", "8", "18", "106"};
    std::vector<std::string> audioMaps = {"0 PCMU/8000", "8 PCMA/8000", "18 G729/8000", "106 telephone-event/8000"};
    std::vector<std::string> audioAttributes = {"sendrecv"};
    int videoPort = -1;
    std::vector<std::string> videoFormats = {"96"};
    std::vector<std::string> videoMaps = {"96 H264/90000"};
};
SessionDesProtocolInner peerDescription(const PeerMedia& media = {});

}  // namespace calltest
