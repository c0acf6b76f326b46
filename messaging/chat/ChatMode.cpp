/*
 * Builds the value that tells a conversation screen what it was opened for, one factory for each
 * way of opening it. Each factory fills only the fields its mode needs and leaves the rest empty,
 * so readers must test msgTag or the title before relying on the others.
 */
#include "messaging/chat/ChatMode.h"

#include "messaging/chat/ChatSupport.h"
#include "messaging/home/HomeViewController.h"

// The two checks run in order and the later one wins: a member with both "remindMsg" and "summary"
// ends as kSendHJ, one with only "remindMsg" as kPersonalRemind, one with neither as
// kPersonalChart with an empty messageId.
ChatMode ChatMode::withMember(const Dictionary& member) {
    ChatMode mode;
    mode.msgTag = kPersonalChart;
    if (chat::hasKey(member, "remindMsg")) {
        mode.msgTag = kPersonalRemind;
        mode.messageId = chat::textOf(member, "id");
        mode.remindMsg = chat::textOf(member, "remindMsg");
    }
    if (chat::hasKey(member, "summary")) {
        mode.msgTag = kSendHJ;
        mode.messageId = chat::textOf(member, "id");
        mode.remindMsg = chat::textOf(member, "remindMsg");
    }
    mode.titleName = chat::textOf(member, "patientName");
    mode.sessionId = chat::textOf(member, "voipAccount");
    mode.tempD = member;
    return mode;
}

// Every conversation opened by id carries the staff group's title; a caller
// may give the screen a title of its own besides.
ChatMode ChatMode::withSessionId(const std::string& sessionId) {
    ChatMode mode;
    mode.sessionId = sessionId;
    mode.titleName = kStaffGroupTitle;
    return mode;
}

// This title is not kMassTitle, so isMass() is false here although the session is the mass one;
// test msgTag to recognise this mode.
ChatMode ChatMode::withArticle(const Dictionary& article, const std::optional<std::string>& patientType) {
    ChatMode mode;
    mode.msgTag = kMsgHJ;
    mode.titleName = "消息群发";
    mode.sessionId = kMassSessionId;
    mode.tempD = article;
    mode.patientType = patientType;
    mode.messageId = chat::textOf(article, "id");
    return mode;
}

ChatMode ChatMode::withReminder(const Dictionary& reminder) {
    ChatMode mode;
    mode.msgTag = kMsgRemind;
    mode.titleName = kMassTitle;
    mode.sessionId = kMassSessionId;
    mode.tempD = reminder;
    mode.remindMsg = chat::textOf(reminder, "remindMsg");
    mode.patientTag = chat::textOf(reminder, "patientType");
    mode.messageId = chat::textOf(reminder, "messageId");
    return mode;
}

ChatMode ChatMode::withPatientType(const std::string& patientType) {
    ChatMode mode;
    mode.msgTag = kMsgQunfa;
    mode.titleName = kMassTitle;
    mode.sessionId = kMassSessionId;
    mode.patientType = patientType;
    return mode;
}

// An empty id gives false, since starts_with finds no first character to match.
bool ChatMode::isOtherGroup() const {
    return sessionId.starts_with('g') && sessionId != HomeViewController::staffGroupId();
}
