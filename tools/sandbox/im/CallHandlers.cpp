// Calls: the call frames of the call signalling (127), acknowledged with the
// client's request number and routed to the other party of the call
// (CallRoutes); the call-back requests (56) are not served by the sandbox.

#include "CallEventData.pb.h"
#include "tools/sandbox/im/Handlers.h"

namespace sandbox::im {

void addCallHandlers(Dispatch& dispatch) {
    dispatch.add(127, [](ImRequest& request) {
        CallEventDataInner event;
        if (!request.read(event)) return;
        request.reply(code::kOk);
        request.hub.calls.route(request.hub, request.account(), std::move(event));
    });
    dispatch.add(56, [](ImRequest& request) { request.reply(code::kCallsNotRouted); });
}

}  // namespace sandbox::im
