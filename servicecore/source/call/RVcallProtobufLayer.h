#pragma once
// The translator between call messages and call frames. Inbound, one
// received frame (an envelope of type 127 carrying a CallEventDataInner)
// becomes one call message, its structured session description a
// SdpSession. Outbound, one call message of a session becomes a
// CallEventDataInner in a type-127 envelope numbered with a client number,
// framed into a request record for the request queue. A layer serves one
// frame and holds nothing between frames.

#include <cstddef>
#include <cstdint>
#include <string>

#include "servicecore/source/ReqMessage.h"
#include "servicecore/source/call/CallMsg.h"

class SdpSession;
class SessionDesProtocolInner;

class RVcallProtobufLayer {
public:
    // Result codes.
    static constexpr int kSdpNotExpressible = 171500;
    static constexpr int kCodecFailed = 171501;
    static constexpr int kSdpNotConverted = 171502;
    static constexpr int kEnvelopeNotWritten = 171132;

    // One received frame (length prefix and envelope): 0, or 171501 when the
    // envelope or its payload cannot be read. The call message is filled
    // only for a call event this layer knows; HasEvent() tells whether it
    // was.
    int DecodeCallFrame(const std::uint8_t* bytes, std::size_t length);
    bool HasEvent() const { return hasEvent_; }

    // Builds the frame of a session's message into the request record: 0,
    // 171501 (the payload cannot be written), 171502 (the description cannot
    // be converted) or 171132 (the envelope cannot be written). An event
    // without a frame (no row in the table) gives 0 and an empty record;
    // HasFrame() tells whether a frame was made.
    int EncodeCallMsg(std::uint32_t clientNo, const CallMsg& message);
    bool HasFrame() const { return m_ReqMessage.dataLength() > 0; }
    int PackCallFrame(std::uint32_t clientNo, std::uint32_t type, const std::uint8_t* payload, std::size_t length,
                      const std::string& callId);

    // The session description carriage: 0, or 171500 when the description
    // cannot be expressed (no session connection, no audio media).
    static int SdpToProtobuf(const SdpSession* description, SessionDesProtocolInner* target);
    static int ProtobufToSdp(const SessionDesProtocolInner& source, SdpSession& description);

    CallMsg m_CallMsg{0, 0};
    ReqMessage m_ReqMessage;
    std::uint32_t m_ClientNo = 0;

private:
    bool hasEvent_ = false;
};
