#pragma once
// One conversation of the local IM database as the conversation lists show
// it: its id (an account, a group id beginning with "g", or "系统通知" for
// the group notices), the body type of its last message (100 for the group
// notices), the summary text, the time of the last message and the unread
// count.

#include <cstdint>
#include <string>

struct RVSession {
    static constexpr std::int32_t kGroupNoticeType = 100;

    std::string sessionId;
    std::int32_t type = 0;
    std::string text;
    std::int64_t dateTime = 0;  // milliseconds since 1970
    std::int64_t unreadCount = 0;

    void setUnreadCount(std::int64_t count) { unreadCount = count; }
};
