// Calls: the call frames of the call signalling (127), acknowledged with the
// client's request number and routed to the other party of the call
// (CallRoutes); a call-back request (56) is accepted and logged, nobody is
// rung.

#include "CallBackAction.pb.h"
#include "CallEventData.pb.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

void addCallHandlers(Dispatch& dispatch) {
    dispatch.add(127, [](ImRequest& request) {
        CallEventDataInner event;
        if (!request.read(event)) return;
        request.reply(code::kOk);
        request.hub.calls.route(request.hub, request.account(), std::move(event));
    });
    dispatch.add(56, [](ImRequest& request) {
        CallBackActionInner asked;
        if (!request.read(asked)) return;
        request.reply(code::kOk);
        imLog("call-back from " + request.account() + " between two numbers accepted; nobody is rung");
    });
}

}  // namespace sandbox::im
