#pragma once
// Instant messages: send, fetch stored messages, confirm received versions,
// and the replies and pushes that carry them to the application. Builders
// take the request manager; handlers hand their results to the events.

#include <cstdint>

class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kConfirmMsgType = 15;
inline constexpr std::uint32_t kPushMsgNotifyType = 18;
inline constexpr std::uint32_t kPushMsgType = 19;
inline constexpr std::uint32_t kSyncMsgType = 27;
inline constexpr std::uint32_t kSendMsgType = 29;

// 0 queued, 171130 no receiver, 171132 not serialisable.
// scramble: the payload goes scrambled under the payload key.
int AsyncSendMessage(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t msgType, const char* content,
                     const char* receiver, const char* userData, const char* fileName, bool scramble);
// versions: comma-separated decimal numbers. 0, 171130 or 171132.
int AsynSyncMessage(RVserviceManage& manage, std::uint32_t& clientNo, const char* versions);
int AsynConfirmPushMessageVer(RVserviceManage& manage, std::uint32_t& clientNo, std::uint64_t version);

// A sync reply whose messages hold more text than one reply may hand out
// (their bodies inflated) is reported with 171132 and no text.
int onAsyncSendMessage(ServiceEvents& events, const MsgLiteInner& envelope);
int onAsynSyncMessage(ServiceEvents& events, const MsgLiteInner& envelope);
int onPushMessageVer(ServiceEvents& events, const MsgLiteInner& envelope);
int onPushMessage(ServiceEvents& events, const MsgLiteInner& envelope);

void register_message_handlers(RVserviceManage& manage, ServiceEvents& events);
