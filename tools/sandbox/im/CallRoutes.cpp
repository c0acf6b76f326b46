#include "tools/sandbox/im/CallRoutes.h"

#include <vector>

#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

constexpr std::uint32_t kCallFrame = 127;
// The callevents the routing reads or makes.
constexpr std::uint32_t kInvite = 1, kOk = 4, kBye = 7, kCancel = 8, kRefuse = 10;
constexpr std::size_t kMaxCallIdLength = 64;

bool ends(std::uint32_t callevent) { return callevent == kBye || callevent == kCancel || callevent == kRefuse; }

}  // namespace

bool CallRoutes::tell(Hub& hub, const std::string& account, const CallEventDataInner& event) {
    return hub.push(account, kCallFrame, event, false);
}

void CallRoutes::refuse(Hub& hub, const std::string& to, const std::string& callId, const char* cause) {
    CallEventDataInner refusal;
    refusal.set_callevent(kRefuse);
    refusal.set_callid(callId);
    refusal.set_cause(cause);
    tell(hub, to, refusal);
}

void CallRoutes::route(Hub& hub, const std::string& from, CallEventDataInner event) {
    const std::string& callId = event.callid();
    if (callId.empty() || callId.size() > kMaxCallIdLength) return;
    event.clear_protoclientno();
    auto call = calls_.find(callId);
    if (event.callevent() == kInvite) {
        // A second invite for a live call is no new call.
        if (call != calls_.end()) return;
        const std::string called = event.called();
        if (called.empty() || !hub.accounts.find(called)) {
            refuse(hub, from, callId, "404");
            return;
        }
        if (called == from || !hub.signedIn(called)) {
            refuse(hub, from, callId, "480");
            return;
        }
        if (calls_.size() >= hub.options.limits.maxCalls) {
            refuse(hub, from, callId, "503");
            return;
        }
        event.set_caller(from);
        calls_[callId] = Call{from, called};
        tell(hub, called, event);
        imLog("call " + callId + " from " + from + " to " + called);
        return;
    }
    // Frames of calls the sender is no party to are dropped.
    if (call == calls_.end()) return;
    if (from != call->second.caller && from != call->second.called) return;
    const std::string to = from == call->second.caller ? call->second.called : call->second.caller;
    if (event.callevent() == kOk) call->second.answered = true;
    if (ends(event.callevent())) calls_.erase(call);
    tell(hub, to, event);
}

void CallRoutes::partyLeft(Hub& hub, const std::string& account) {
    std::vector<std::pair<std::string, CallEventDataInner>> told;
    for (auto it = calls_.begin(); it != calls_.end();) {
        const Call& call = it->second;
        if (call.caller != account && call.called != account) {
            ++it;
            continue;
        }
        const std::string peer = call.caller == account ? call.called : call.caller;
        // A talking call ends with BYE; a ringing one is cancelled by its
        // caller or refused by its callee.
        CallEventDataInner event;
        event.set_callid(it->first);
        event.set_callevent(call.answered ? kBye : call.caller == account ? kCancel : kRefuse);
        if (event.callevent() == kRefuse) event.set_cause("480");
        told.emplace_back(peer, std::move(event));
        it = calls_.erase(it);
    }
    for (const auto& [peer, event] : told) tell(hub, peer, event);
}

}  // namespace sandbox::im
