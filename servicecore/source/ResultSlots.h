#pragma once
// The application slots that a reply reaches without a step of the core in
// between, by the shape of their arguments: (client number, reason) and
// (client number, reason, text). The core passes each result on to the slot
// of the same name in the application's table.

#include <cstddef>

enum class ResultSlot : std::size_t {
    ReportDevice,
    DismissGroup,
    QuitGroup,
    JoinGroup,
    ReplyRequestJoinGroup,
    InviteJoinGroup,
    ReplyInviteJoinGroup,
    ModifyGroup,
    DeleteGroupMember,
    ModifyGroupMemberCard,
    ForbidMemberSpeakGroup,
    SetGroupMessageRule,
    SendZkqMessage,
    MakeCallBack,
    DismissMultiMediaMeeting,
    DeleteMemberMultiMediaMeeting,
    InviteJoinVoiceMultiMediaMeeting,
};
inline constexpr std::size_t kResultSlotCount = 17;

enum class TextResultSlot : std::size_t {
    GetPersonInfo,
    CreateGroup,
    QueryOwnGroup,
    QueryGroupDetail,
    SearchPublicGroup,
    QueryGroupMember,
    QueryGroupMemberCard,
    CreateMultimediaMeeting,
    QueryMeetingMembers,
    QueryMultiMediaMeetings,
    CreateInterphoneMeeting,
    ControlInterphoneMic,
};
inline constexpr std::size_t kTextResultSlotCount = 12;

constexpr std::size_t slotIndex(ResultSlot slot) { return static_cast<std::size_t>(slot); }
constexpr std::size_t slotIndex(TextResultSlot slot) { return static_cast<std::size_t>(slot); }
