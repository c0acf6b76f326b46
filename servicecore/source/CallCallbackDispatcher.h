#pragma once
// What the call layer reaches of the service core: client numbers and the
// request queue for its call frames, the wait and wake-up of its call event
// thread on the transport, and the application's call callbacks, each
// logged and passed on from the core's callback table.
//
// Thread rule: any thread; the dispatcher holds nothing that changes (its
// table is filled before the core is made). The callbacks run on the call
// event thread, DTMF on the media engine's thread.

#include "servicecore/source/call/CallCoreLink.h"

class RVserviceManage;
class TransportBlock;
struct DravikCoreCallbacks;

class CallCallbackDispatcher : public CallCoreLink {
public:
    CallCallbackDispatcher(const DravikCoreCallbacks& callbacks, RVserviceManage& manage, TransportBlock& transport);

    std::uint32_t GetClientNo() override;
    int PutReqMessage(const ReqMessage& record) override;
    int tool_call_select(long seconds, long microseconds) override;
    void tool_call_wakeup() override;
    void onIncomingCallReceived(int callType, const std::string& callId, const std::string& caller) override;
    void onCallProceeding(const std::string& callId) override;
    void onCallAlerting(const std::string& callId) override;
    void onCallAnswered(const std::string& callId) override;
    void onCallReleased(const std::string& callId, std::uint32_t reason) override;
    void onDtmfReceived(const std::string& callId, char digit) override;

private:
    const DravikCoreCallbacks& callbacks_;
    RVserviceManage& manage_;
    TransportBlock& transport_;
};
