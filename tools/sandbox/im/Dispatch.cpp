/*
 * Finds the handler for an envelope's type code and runs it with an ImRequest, through which the
 * handler decodes the payload and replies. Both reply() forms end in answer(), which copies the
 * type and request number so that the client can match the reply, and sets answered_. handle()
 * reads that flag to learn whether a handler that threw still owes a reply.
 */
#include "tools/sandbox/im/Dispatch.h"

#include "platform/foundation/Log.h"
#include "servicecore/source/RVprotobuf/EnvelopePayload.h"

namespace sandbox::im {

ImRequest::ImRequest(Hub& hub, Connection& connection, const MsgLiteInner& envelope)
    : hub(hub), connection(connection), envelope(envelope) {}

bool ImRequest::read(google::protobuf::MessageLite& inner) {
    if (wire::readPayload(envelope, inner, hub.options.payloadKey) == 0) return true;
    hub.close(connection, "payload of type " + std::to_string(envelope.prototype()) + " does not decode");
    // Closing takes the place of a reply, so a handler that throws after this gets no second
    // answer.
    answered_ = true;
    return false;
}

void ImRequest::answer(MsgLiteInner& reply) {
    reply.set_prototype(envelope.prototype());
    reply.set_protoclientno(envelope.protoclientno());
    hub.send(connection, reply);
    answered_ = true;
}

void ImRequest::reply(std::uint32_t code) {
    MsgLiteInner envelope;
    envelope.set_protoerrorcode(code);
    answer(envelope);
}

void ImRequest::reply(const google::protobuf::MessageLite& inner, bool scramble) {
    MsgLiteInner envelope;
    envelope.set_protoerrorcode(code::kOk);
    hub.setPayload(envelope, inner, scramble);
    answer(envelope);
}

void Dispatch::add(std::uint32_t type, Handler handler, bool beforeLogin) {
    routes_[type] = Route{std::move(handler), beforeLogin};
}

const Dispatch::Route* Dispatch::find(std::uint32_t type) const {
    auto it = routes_.find(type);
    return it == routes_.end() ? nullptr : &it->second;
}

void Dispatch::handle(Hub& hub, Connection& connection, const MsgLiteInner& envelope) const {
    ImRequest request(hub, connection, envelope);
    const Route* route = find(envelope.prototype());
    // The type is looked up before the login is checked, so an unknown type gets kUnknownRequest
    // even from a connection not signed in.
    if (!route) return request.reply(code::kUnknownRequest);
    if (!route->beforeLogin && connection.account.empty()) return request.reply(code::kNotSignedIn);
    try {
        route->handler(request);
    } catch (const std::exception& error) {
        platform::Log::error("im: request of type " + std::to_string(envelope.prototype()) +
                             " failed: " + error.what());
        if (!request.answered()) request.reply(code::kUnknownRequest);
    }
}

}  // namespace sandbox::im
