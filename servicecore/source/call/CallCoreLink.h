#pragma once
// What the call layer needs of the service core: client numbers and the
// request queue for its call frames, the wait and wake-up of its call event
// thread, and the hooks that reach the application's call callbacks.

#include <cstdint>
#include <string>

class ReqMessage;

class CallCoreLink {
public:
    virtual ~CallCoreLink() = default;

    virtual std::uint32_t GetClientNo() = 0;
    // 0 when queued.
    virtual int PutReqMessage(const ReqMessage& record) = 0;

    // The call event thread's wait: 0 time ran out, above 0 woken, below 0
    // failed. Seconds of -1 wait until woken.
    virtual int tool_call_select(long seconds, long microseconds) = 0;
    virtual void tool_call_wakeup() = 0;

    // The application's call callbacks, raised on the call event thread
    // (DTMF on the media engine's thread).
    virtual void onIncomingCallReceived(int callType, const std::string& callId, const std::string& caller) = 0;
    virtual void onCallProceeding(const std::string& callId) = 0;
    virtual void onCallAlerting(const std::string& callId) = 0;
    virtual void onCallAnswered(const std::string& callId) = 0;
    virtual void onCallReleased(const std::string& callId, std::uint32_t reason) = 0;
    virtual void onDtmfReceived(const std::string& callId, char digit) = 0;
};
