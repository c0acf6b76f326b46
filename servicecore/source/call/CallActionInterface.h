#pragma once
// The call control interface of the call state machine, through which the
// service core drives calls over the connector link (frames of type 127).

#include <cstdint>
#include <string>

class CallActionInterface {
public:
    virtual ~CallActionInterface() = default;

    // Begins the machine's work; called once by initialize().
    virtual void Start() = 0;
    // A call frame (length prefix included) that arrived without a request number.
    virtual void OnIncomingCallFrame(const std::uint8_t* frame, std::size_t length) = 0;
    // Call events of the request pipeline: 30 Connector_Err, 31 Connector_Expired.
    virtual void PostCallEvent(const std::string& callId, int event) = 0;
    // The logged-in account, given by each login that keeps its data.
    virtual void SetLocalAccount(const std::string& userName) = 0;
    virtual void SetSecondLocalAccount(const std::string& userName) = 0;
    // The local IP of the current connection; call ids end with it.
    virtual void SetLocalIp(const std::string& localIp) = 0;
    virtual void SetMediaTrace(bool enabled, const std::string& mediaLogPath) = 0;

    virtual std::string NewCallId() = 0;
    virtual void MakeCall(const std::string& callId, int callType, const std::string& called) = 0;
    virtual void AlertingCall(const std::string& callId) = 0;
    virtual void AcceptCall(const std::string& callId) = 0;
    virtual void ReleaseCall(const std::string& callId) = 0;
    virtual int SendDTMF(const std::string& callId, char digit) = 0;
};
