#pragma once
// Meeting rooms, intercoms with one microphone, and the server call-back
// between two numbers, types 47 to 56; and the pushed meeting, intercom and
// chat-room notice, type 129. Numbers (meeting type, voice mode, square...)
// are the service's and pass through unchanged; two-valued switches are
// sent as 1 or 2.
//
// Every builder returns 0 when queued, 171130 for a missing required text
// (or a member array without members) and 171132 when a message cannot be
// encoded.

#include <cstdint>

class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kCreateMeetingType = 47;
inline constexpr std::uint32_t kDeleteMeetingMemberType = 48;
inline constexpr std::uint32_t kDismissMeetingType = 49;
inline constexpr std::uint32_t kGetMeetingListType = 50;
inline constexpr std::uint32_t kGetMeetingMembersType = 51;
inline constexpr std::uint32_t kInviteJoinChatRoomType = 52;
inline constexpr std::uint32_t kCreateInterphoneType = 53;
inline constexpr std::uint32_t kControlInterphoneMicType = 54;
inline constexpr std::uint32_t kGetInterphoneMembersType = 55;
inline constexpr std::uint32_t kCallBackActionType = 56;
inline constexpr std::uint32_t kMeetingNoticeType = 129;

// The meeting type whose members are an intercom's.
inline constexpr std::uint32_t kInterphoneMeeting = 3;

// Room name required; password and keywords only when not empty; autoclose
// 1 when autoClose, else 2; autodelete 2 when autoDelete, else 1.
int AsynCreateMultimediaMeeting(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                const char* roomName, const char* password, const char* keywords,
                                std::uint32_t voiceMode, std::uint32_t square, bool autoClose, bool autoDelete);
// The member is a VoIP account (type 2) or a telephone number (type 1).
int AsynDeleteMultimediaMeetingMember(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                      const char* meetingId, const char* member, bool voipAccount);
int AsynDismissMultimediaMeeting(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                 const char* meetingId);
// Keywords only when not empty.
int AsynGetMeetingList(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                       const char* keywords);
int AsynGetMeetingMembers(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                          const char* roomId);
int AsynGetInterphoneMembers(RVserviceManage& manage, std::uint32_t& clientNo, const char* roomId);
// Always meeting type 1. members: count entries followed by a null pointer,
// each invited as a telephone number (type 1) when landLine, else as a VoIP
// account (2); speak and listen are sent as 2 when set, else 1; the display
// number only when not empty.
int AsynInviteJoinChatRoom(RVserviceManage& manage, std::uint32_t& clientNo, const char* roomId, bool landLine,
                           const char* const* members, int count, bool speak, bool listen, const char* displayNumber);
int AsynCreateInterphone(RVserviceManage& manage, std::uint32_t& clientNo, const char* const* members, int count);
// iscontrol 1 takes the microphone, 2 gives it back.
int AsynControlInterphoneMic(RVserviceManage& manage, std::uint32_t& clientNo, bool take, const char* interphoneId);
// Caller and called required; display numbers only when not empty.
int AsynCallBackAction(RVserviceManage& manage, std::uint32_t& clientNo, const char* caller, const char* called,
                       const char* callerDisplay, const char* calledDisplay);

// Push 129: a notice with code 200 that decodes reaches
// onReceiveMultimediaMeetingMessage with its kind; any other reaches nothing.
int onSipMessageCmdData(ServiceEvents& events, const MsgLiteInner& envelope);

void register_meeting_handlers(RVserviceManage& manage, ServiceEvents& events);
