/*
 * Joins the call layer to the core by plain forwarding, holding nothing but three references.
 * Requests go to RVserviceManage and TransportBlock, and their results come back unchanged. Events
 * go the other way: each is logged first, then passed to its entry in the callback table if that
 * entry is set.
 */
#include "servicecore/source/CallCallbackDispatcher.h"

#include "servicecore/source/CoreCallbacks.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/transport_qpr.h"

// Only references are kept, so the table, the manager and the transport must outlive this object.
CallCallbackDispatcher::CallCallbackDispatcher(const DravikCoreCallbacks& callbacks, RVserviceManage& manage,
                                               TransportBlock& transport)
    : callbacks_(callbacks), manage_(manage), transport_(transport) {}

// The automatic re-login in CoreConnection takes its number from the same method, so call frames
// and re-logins share one source of numbers.
std::uint32_t CallCallbackDispatcher::GetClientNo() { return manage_.GetClientNo(); }

int CallCallbackDispatcher::PutReqMessage(const ReqMessage& record) { return manage_.PutReqMessage(record); }

int CallCallbackDispatcher::tool_call_select(long seconds, long microseconds) {
    return transport_.tool_call_select(seconds, microseconds);
}

void CallCallbackDispatcher::tool_call_wakeup() { transport_.tool_call_wakeup(); }

void CallCallbackDispatcher::onIncomingCallReceived(int callType, const std::string& callId,
                                                    const std::string& caller) {
    RV_TRACE("onIncomingCallReceived,callType=%d,callid=%s,caller=%s", callType, callId.c_str(), caller.c_str());
    // Calling an empty std::function throws std::bad_function_call, hence the test. The char
    // pointers belong to the caller's strings, so a callback that needs the text after it returns
    // must copy it.
    if (callbacks_.onIncomingCallReceived) callbacks_.onIncomingCallReceived(callType, callId.c_str(), caller.c_str());
}

void CallCallbackDispatcher::onCallProceeding(const std::string& callId) {
    RV_TRACE("onCallProceeding,callid=%s", callId.c_str());
    if (callbacks_.onCallProceeding) callbacks_.onCallProceeding(callId.c_str());
}

void CallCallbackDispatcher::onCallAlerting(const std::string& callId) {
    RV_TRACE("onCallAlerting,callid=%s", callId.c_str());
    if (callbacks_.onCallAlerting) callbacks_.onCallAlerting(callId.c_str());
}

void CallCallbackDispatcher::onCallAnswered(const std::string& callId) {
    RV_TRACE("onCallAnswered,callid=%s", callId.c_str());
    if (callbacks_.onCallAnswered) callbacks_.onCallAnswered(callId.c_str());
}

void CallCallbackDispatcher::onCallReleased(const std::string& callId, std::uint32_t reason) {
    RV_TRACE("onCallReleased,callid=%s,reason=%d", callId.c_str(), static_cast<int>(reason));
    if (callbacks_.onCallReleased) callbacks_.onCallReleased(callId.c_str(), reason);
}

void CallCallbackDispatcher::onDtmfReceived(const std::string& callId, char digit) {
    // The digit is logged as its character code: '5' appears as 53.
    RV_TRACE("call_dtmfReceived,callid=%s,dtmf=%d", callId.c_str(), digit);
    if (callbacks_.onDtmfReceived) callbacks_.onDtmfReceived(callId.c_str(), digit);
}
