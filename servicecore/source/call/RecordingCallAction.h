#pragma once
// Stands in for the call state machine until it exists: records every
// operation the core asks of it, as "Operation(arguments)" lines, and makes
// call ids from a counter and the last local IP.

#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallActionInterface.h"

class RecordingCallAction : public CallActionInterface {
public:
    void Start() override;
    void OnIncomingCallFrame(const std::uint8_t* frame, std::size_t length) override;
    void PostCallEvent(const std::string& callId, int event) override;
    void SetLocalAccount(const std::string& userName) override;
    void SetSecondLocalAccount(const std::string& userName) override;
    void SetLocalIp(const std::string& localIp) override;
    void SetMediaTrace(bool enabled, const std::string& mediaLogPath) override;
    std::string NewCallId() override;
    void MakeCall(const std::string& callId, int callType, const std::string& called) override;
    void AlertingCall(const std::string& callId) override;
    void AcceptCall(const std::string& callId) override;
    void ReleaseCall(const std::string& callId) override;
    int SendDTMF(const std::string& callId, char digit) override;

    std::vector<std::string> operations() const;

private:
    void record(std::string line);

    mutable platform::Mutex lock_;
    std::vector<std::string> operations_ GUARDED_BY(lock_);
    std::string localIp_ GUARDED_BY(lock_);
    unsigned callCounter_ GUARDED_BY(lock_) = 0;
};
