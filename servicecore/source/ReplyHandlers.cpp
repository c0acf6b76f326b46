/*
 * Registers handlers that trace a result-only reply, then hand its number and code to the events
 * object on the response thread.
 */
#include "servicecore/source/ReplyHandlers.h"

#include "servicecore/source/dravikinterface.h"

void trace_reply(const char* traceName, const MsgLiteInner& envelope, std::uint32_t code) {
    RV_TRACE("%s,errcode=%u,protoclientno=%u \n", traceName, code, envelope.protoclientno());
}

void register_result_reply(RVserviceManage& manage, ServiceEvents& events, const ResultReply& reply) {
    // The handler copies reply, but only the pointer traceName, and refers to events: both must
    // outlive the handler.
    manage.SetReplyHandler(reply.type, [&events, reply](RVserviceManage&, const MsgLiteInner& envelope) {
        trace_reply(reply.traceName, envelope, envelope.protoerrorcode());
        events.onResult(reply.slot, envelope.protoclientno(), envelope.protoerrorcode());
    });
}
