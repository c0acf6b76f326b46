#pragma once
// The two shapes of reply handler that the profile, group and meeting
// requests share. A result-only reply passes its client number and code to
// its slot; its payload is not read. A reply with a message has it read as it
// came (only with code 200 and a payload; 171132 when it does not decode)
// and turned into the slot's text, or none. Every reply, local answers
// (time-out, failed send) included, reaches its slot once.

#include <cstdint>
#include <optional>
#include <string>

#include "MsgLite.pb.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/ResultSlots.h"
#include "servicecore/source/ServiceEvents.h"

struct ResultReply {
    std::uint32_t type;
    ResultSlot slot;
    const char* traceName;
};

void register_result_reply(RVserviceManage& manage, ServiceEvents& events, const ResultReply& reply);
void trace_reply(const char* traceName, const MsgLiteInner& envelope, std::uint32_t code);

template <typename Reply>
using ReplyText = std::optional<std::string> (*)(const Reply&);

template <typename Reply>
void register_text_reply(RVserviceManage& manage, ServiceEvents& events, std::uint32_t type, TextResultSlot slot,
                         ReplyText<Reply> text, const char* traceName) {
    manage.SetReplyHandler(type, [&events, slot, text, traceName](RVserviceManage&, const MsgLiteInner& envelope) {
        Reply reply;
        const ReplyOutcome outcome = read_reply(envelope, reply);
        std::optional<std::string> printed;
        if (outcome.decoded) printed = text(reply);
        trace_reply(traceName, envelope, outcome.code);
        events.onTextResult(slot, envelope.protoclientno(), outcome.code, printed ? printed->c_str() : nullptr);
    });
}
