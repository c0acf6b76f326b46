#pragma once
// The custom events the message cells raise up the responder chain
// (UIResponder::dispatchCustomEventWithName) and the conversation screen
// handles, with the keys of their user info.

// User info: the message (std::shared_ptr<RVMessage>) under kResponderMessageKey.
inline constexpr const char* KResponderCustomChatViewCellBubbleViewEvent =
    "KResponderCustomChatViewCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewTextCellBubbleViewEvent =
    "KResponderCustomChatViewTextCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewVoiceCellBubbleViewEvent =
    "KResponderCustomChatViewVoiceCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewImageCellBubbleViewEvent =
    "KResponderCustomChatViewImageCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewFileCellBubbleViewEvent =
    "KResponderCustomChatViewFileCellBubbleViewEvent";
inline constexpr const char* KResponderCustomChatViewVideoCellBubbleViewEvent =
    "KResponderCustomChatViewVideoCellBubbleViewEvent";
inline constexpr const char* KResponderCustomRVMessagePortraitImgKey = "KResponderCustomRVMessagePortraitImgKey";
// User info: the cell (std::shared_ptr<ChatViewCell>) under KResponderCustomTableCellKey.
inline constexpr const char* KResponderCustomChatViewCellResendEvent = "KResponderCustomChatViewCellResendEvent";

inline constexpr const char* KResponderCustomRVMessageKey = "KResponderCustomRVMessageKey";
inline constexpr const char* KResponderCustomTableCellKey = "KResponderCustomTableCellKey";
