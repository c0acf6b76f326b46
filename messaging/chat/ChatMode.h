#pragma once
// What a conversation screen was opened for: the mode its initialiser chose
// (msgTag), the session its messages belong to, its title, and the member,
// article or reminder it was opened with. Decided once, before the screen
// loads, and read by every part of the screen; a plain value.

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>

struct ChatMode {
    using Dictionary = platform::PlistValue::Dictionary;

    // The modes.
    static constexpr const char* kPersonalChart = "personalChart";
    static constexpr const char* kPersonalRemind = "personalRemind";
    static constexpr const char* kSendHJ = "sendHJ";
    static constexpr const char* kMsgHJ = "msgHJ";
    static constexpr const char* kMsgRemind = "msgRemind";
    static constexpr const char* kMsgQunfa = "msgQunfa";
    // The titles that change the screen.
    static constexpr const char* kMassTitle = "群发消息";
    static constexpr const char* kStaffGroupTitle = "药师管理组";
    // The local session every mass send is stored in.
    static constexpr const char* kMassSessionId = " ";

    // A member (chat, a reminder for one member, or an article for one
    // member); an IM session by id (the staff group, the desk, a group or a
    // contact); an article for many; a reminder for many; a mass message to
    // picked members.
    static ChatMode withMember(const Dictionary& member);
    static ChatMode withSessionId(const std::string& sessionId);
    static ChatMode withArticle(const Dictionary& article, const std::optional<std::string>& patientType);
    static ChatMode withReminder(const Dictionary& reminder);
    static ChatMode withPatientType(const std::string& patientType);

    bool is(const char* mode) const { return msgTag && *msgTag == mode; }
    // The mass modes' title: no navigation buttons, the mass more panel.
    bool isMass() const { return titleName == kMassTitle; }
    bool isReminder() const { return is(kPersonalRemind) || is(kMsgRemind); }
    // The staff group's title (every conversation opened by id): its buttons
    // open the colleagues and the meeting room.
    bool isStaffGroupTitle() const { return titleName == kStaffGroupTitle; }
    // Another IM group (an id beginning with "g"): its button opens the details.
    bool isOtherGroup() const;

    std::optional<std::string> msgTag;
    std::string sessionId;
    std::string titleName;
    // The dictionary the screen was opened with: a member, an article or a reminder.
    Dictionary tempD;
    // The reminder the screen opened with (reminder modes and articles to one member).
    std::string remindMsg;
    // The member tag of a mass send, or "HJ" for the picked members.
    std::optional<std::string> patientType;
    // The member tag of a mass reminder.
    std::string patientTag;
    // The reminder's or article's id, passed with the mass send.
    std::string messageId;
};
