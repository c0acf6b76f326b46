#pragma once
// The events message cells raise up the responder chain instead of handling
// their taps (the conversation screen receives them), and their user-info
// keys. The message travels as std::shared_ptr<RVMessage>, the cell as
// std::shared_ptr<ChatViewCell>.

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
inline constexpr const char* KResponderCustomChatViewCellResendEvent = "KResponderCustomChatViewCellResendEvent";

inline constexpr const char* KResponderCustomRVMessageKey = "KResponderCustomRVMessageKey";
inline constexpr const char* KResponderCustomTableCellKey = "KResponderCustomTableCellKey";
