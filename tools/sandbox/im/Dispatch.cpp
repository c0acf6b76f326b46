#include "tools/sandbox/im/Dispatch.h"

#include "servicecore/source/RVprotobuf/EnvelopePayload.h"

namespace sandbox::im {

ImRequest::ImRequest(Hub& hub, Connection& connection, const MsgLiteInner& envelope)
    : hub(hub), connection(connection), envelope(envelope) {}

bool ImRequest::read(google::protobuf::MessageLite& inner) {
    if (wire::readPayload(envelope, inner, hub.options.payloadKey) == 0) return true;
    hub.close(connection, "payload of type " + std::to_string(envelope.prototype()) + " does not decode");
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

}  // namespace sandbox::im
