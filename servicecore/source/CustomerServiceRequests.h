#pragma once
// The customer-service channel (the desk), type 126 both ways: the request
// that starts or finishes a consultation or sends the desk a text, its reply,
// and the desk's pushed messages and commands. The payload is scrambled like
// the send-message payload when the encrypt switch is on.

#include <cstdint>

class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kZkqType = 126;

// Events of a request.
inline constexpr std::uint32_t kZkqStartConsultation = 1;
inline constexpr std::uint32_t kZkqFinishConsultation = 2;
inline constexpr std::uint32_t kZkqText = 3;

// 0 queued; 171130 no account, an event other than 1, 2 or 3, or a text
// (event 3) without content; 171132 not serialisable.
int AsynSendZkqMessage(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t event, const char* account,
                       const char* content, bool scramble);

int onAsynSendZkqMessage(ServiceEvents& events, const MsgLiteInner& envelope);
// A message event (3, 4, 5, 53) with a body reaches onReceiveZkqMessage,
// any other event onReceiveZkqCmdMessage; a push that is not 200, is empty,
// does not decode or is a message without body reaches nothing.
int onPushZkqMessage(ServiceEvents& events, const MsgLiteInner& envelope);

void register_customer_service_handlers(RVserviceManage& manage, ServiceEvents& events);
