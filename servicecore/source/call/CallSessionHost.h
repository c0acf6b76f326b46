#pragma once
// What a call session reaches of the machine that runs it: its one timer,
// messages to itself, call frames to the peer through the core, the local
// ports, the media layer with the codecs, cameras and settings to use, the
// media callbacks to register, and the notifications to the application.
// The call state machine is the one host.
//
// Thread rule: called by sessions on the call event thread; the host keeps
// its own thread rules behind each operation.

#include <cstdint>
#include <optional>
#include <string>

#include "media/MediaLayer.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallConfiguration.h"
#include "servicecore/source/call/CallMsg.h"

class ReqMessage;

class CallSessionHost {
public:
    // Reasons of the end of a call.
    static constexpr std::int64_t kReasonNoAnswer = 171504;
    static constexpr std::int64_t kReasonInternalError = 171505;
    static constexpr std::int64_t kReasonNotSent = 171506;

    virtual ~CallSessionHost() = default;

    virtual int StartTimer(const std::string& callId, std::int64_t milliseconds) = 0;
    virtual void StopTimer(int timerId) = 0;
    virtual void PutCallMsg(const CallMsg& message) = 0;
    virtual std::uint32_t GetClientNo() = 0;
    // 0 when queued.
    virtual int PutReqMessage(const ReqMessage& record) = 0;
    // The RTP port of a local pair (RTCP on the port + 1).
    virtual int GetNextLocalPort() = 0;

    virtual MediaLayer& media() = 0;
    virtual std::optional<CodecInst> FindAudioCodec(int payloadType) const = 0;
    // The host's own record: bit rates written into it stay for later calls.
    virtual VideoCodec* FindVideoCodec(int payloadType) = 0;
    virtual std::optional<CameraInfo> GetCurrentCamera() const = 0;
    virtual std::optional<CameraCapability> GetCurrentCapability() const = 0;
    virtual CallSettings settings() const = 0;
    virtual SdpLocalSide localSide() const = 0;
    // Held while a session starts or stops its capture.
    virtual platform::Mutex& captureLock() = 0;
    // The bit rates of a video codec record for a picture.
    virtual void applyBitRate(VideoCodec& codec, int width, int height) const = 0;

    // The media callbacks a talking call registers.
    virtual DtmfCallback dtmfCallback() = 0;
    virtual PacketTimeoutCallback packetTimeoutCallback() = 0;
    virtual FrameSizeCallback frameSizeCallback() = 0;

    virtual void FireIncomingCall(int callType, const std::string& callId, const std::string& caller) = 0;
    virtual void FireCallProceeding(const std::string& callId) = 0;
    virtual void FireCallAlerting(const std::string& callId) = 0;
    virtual void FireCallAnswered(const std::string& callId) = 0;
    virtual void FireCallReleased(const std::string& callId) = 0;
    // Reasons from 1 to 999 (refusal causes) reach the application raised by 175000.
    virtual void FireCallReleasedWithReason(const std::string& callId, std::int64_t reason) = 0;
};
