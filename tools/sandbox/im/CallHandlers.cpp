// Calls: the call frames of the call signalling (127) and the call-back
// requests (56). This is where the call routing of the service belongs; until
// it is built both are refused, so that a caller learns at once that no call
// can be placed through the sandbox.

#include "tools/sandbox/im/Handlers.h"

namespace sandbox::im {

void addCallHandlers(Dispatch& dispatch) {
    dispatch.add(127, [](ImRequest& request) { request.reply(code::kCallsNotRouted); });
    dispatch.add(56, [](ImRequest& request) { request.reply(code::kCallsNotRouted); });
}

}  // namespace sandbox::im
