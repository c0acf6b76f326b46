/*
 * Gives log lines a readable name for an event id by using the id as the index into a fixed table.
 * The entries must therefore stand in the order of CallEvent_MSG, and a new code needs its entry
 * at the same position.
 */
#include "servicecore/source/call/CallMsg.h"

#include <array>
#include <cstdio>

namespace {
// Codes 14 and 28 have no name.
constexpr std::array<const char*, 36> kNames = {
    "CallMsg_ProtoBuf_Invite",
    "CallMsg_ProtoBuf_100Try",
    "CallMsg_ProtoBuf_180Ring",
    "CallMsg_ProtoBuf_183Processing",
    "CallMsg_ProtoBuf_200OK",
    "CallMsg_ProtoBuf_202Accept",
    "CallMsg_ProtoBuf_ACK",
    "CallMsg_ProtoBuf_BYE",
    "CallMsg_ProtoBuf_Cancel",
    "CallMsg_ProtoBuf_Refer",
    "CallMsg_ProtoBuf_Refuse",
    "CallMsg_ProtoBuf_Info",
    "CallMsg_ProtoBuf_Message",
    "CallMsg_ProtoBuf_Reg",
    nullptr,
    "CallMsg_User_Invite",
    "CallMsg_User_100Try",
    "CallMsg_User_180Ring",
    "CallMsg_User_183Processing",
    "CallMsg_User_200OK",
    "CallMsg_User_202Accept",
    "CallMsg_User_ACK",
    "CallMsg_User_BYE",
    "CallMsg_User_Cancel",
    "CallMsg_User_Refer",
    "CallMsg_User_Refuse",
    "CallMsg_User_Info",
    "CallMsg_User_Message",
    nullptr,
    "CallMsg_Connector_Resp200",
    "CallMsg_Connector_Err",
    "CallMsg_Connector_Expired",
    "CallSessionEvt_InternalEvent",
    "CallSessionTimer_Expired",
    "CallSessionEvt_InterError",
    "CallSessionEvt_Undefine",
};
}  // namespace

// Code 7 gives "CallMsg_ProtoBuf_BYE"; 14 has a null entry and gives "Msg_Undefined id(0xe)", and
// 36, past the end, gives 0x24. The longest text, with 16 hex digits, takes 37 bytes with its
// terminator and fits.
std::string callEventName(std::uint64_t eventId) {
    if (eventId < kNames.size() && kNames[eventId]) return kNames[eventId];
    char text[48];
    std::snprintf(text, sizeof text, "Msg_Undefined id(0x%llx)", static_cast<unsigned long long>(eventId));
    return text;
}
