#pragma once
// Instant messages: send, fetch stored messages, confirm received versions,
// and the replies and pushes that carry them to the application.

#include <cstdint>

class DravikCore;
class MsgLiteInner;

inline constexpr std::uint32_t kConfirmMsgType = 15;
inline constexpr std::uint32_t kPushMsgNotifyType = 18;
inline constexpr std::uint32_t kPushMsgType = 19;
inline constexpr std::uint32_t kSyncMsgType = 27;
inline constexpr std::uint32_t kSendMsgType = 29;

// 0 queued, 171130 no receiver, 171132 not serialisable.
int AsyncSendMessage(DravikCore& core, std::uint32_t& clientNo, std::uint32_t msgType, const char* content,
                     const char* receiver, const char* userData, const char* fileName);
// versions: comma-separated decimal numbers. 0, 171130 or 171132.
int AsynSyncMessage(DravikCore& core, std::uint32_t& clientNo, const char* versions);
int AsynConfirmPushMessageVer(DravikCore& core, std::uint32_t& clientNo, std::uint64_t version);

int onAsyncSendMessage(DravikCore& core, const MsgLiteInner& envelope);
int onAsynSyncMessage(DravikCore& core, const MsgLiteInner& envelope);
int onPushMessageVer(DravikCore& core, const MsgLiteInner& envelope);
int onPushMessage(DravikCore& core, const MsgLiteInner& envelope);

void register_message_handlers(DravikCore& core);
