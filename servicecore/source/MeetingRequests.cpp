/*
 * Builds the requests for meeting rooms, intercoms and call-backs, and turns their replies into
 * text for the application. Each Asyn function checks any required arguments, fills one protobuf
 * request and passes it to send_request under its type number; a refused call returns before
 * clientNo is touched. The answer comes back through the handler that register_meeting_handlers
 * tied to the same number, as a bare result or as text made by one of the converters at the top.
 * Pushed notices go through onSipMessageCmdData instead. The handlers refer to the ServiceEvents
 * given at registration, so it must outlive them.
 */
#include "servicecore/source/MeetingRequests.h"

#include "CallBackAction.pb.h"
#include "ControlInterphoneMic.pb.h"
#include "ControlInterphoneMicResp.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateInterphoneResp.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "DismissMultimediaMeeting.pb.h"
#include "GetInterphoneMembers.pb.h"
#include "GetInterphoneMembersResp.pb.h"
#include "GetMeetingList.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembers.pb.h"
#include "GetMeetingMembersResp.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "SipMessageCmdData.pb.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/ReplyHandlers.h"
#include "servicecore/source/ReplyTexts.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/RequestFrames.h"

namespace {

// The invitation call has no meeting type parameter; this value is sent in its place.
constexpr std::uint32_t kChatRoomMeeting = 1;
// Member kinds on the wire. Removing a member and inviting one both use this pair, so the same
// person is described the same way in both requests.
constexpr std::uint32_t kTelephoneNumber = 1;
constexpr std::uint32_t kVoipAccount = 2;

// A refusal found here, before anything is queued, so no reply event follows it.
int bad_argument() { return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT); }

// The reply to a room creation is reduced to the new room's id as plain text, not JSON. field_text
// gets both the has_ test and the getter, so an id that was not sent can be told from an empty
// one.
std::optional<std::string> createdMeetingText(const CreateMultimediaMeetingRespInner& reply) {
    using M = CreateMultimediaMeetingRespInner;
    return field_text(reply, &M::has_meetingid, &M::meetingid);
}

// Same shape as createdMeetingText, but the id is read from interphoneid; the two replies are
// distinct protobuf types with no common field name.
std::optional<std::string> createdInterphoneText(const CreateInterphoneRespInner& reply) {
    using M = CreateInterphoneRespInner;
    return field_text(reply, &M::has_interphoneid, &M::interphoneid);
}

// The text is the controller named by the reply, passed on for a request to take the microphone
// and for one to give it back alike.
std::optional<std::string> micHolderText(const ControlInterphoneMicRespInner& reply) {
    using M = ControlInterphoneMicRespInner;
    return field_text(reply, &M::has_controller, &M::controller);
}

// Turns the rooms of the reply into a list under the key "meetings", with one table describing how
// a room becomes an object.
std::optional<std::string> meetingListText(const GetMeetingListRespInner& reply) {
    using M = MeetingRoomInner;
    // The keys are what the application reads and differ from the protobuf names in places: roomid
    // is published as "meetingid" and roomname as "name". Renaming a key here changes the text the
    // application gets. The table is static, so it is built on the first call and reused
    // afterwards.
    static const JsonMembers<M> members{
        textMember("meetingid", &M::has_roomid, &M::roomid),
        textMember("name", &M::has_roomname, &M::roomname),
        textMember("creator", &M::has_creator, &M::creator),
        numberMember("square", &M::has_square, &M::square),
        numberMember("validate", &M::has_validate, &M::validate),
        textMember("keywords", &M::has_keywords, &M::keywords),
        numberMember("joined", &M::has_joined, &M::joined),
    };
    return list_text("meetings", reply.roomsinner(), members);
}

// Members of an ordinary meeting: an account or number and its type. The list key is the same
// "members" that interphoneMembersText uses.
std::optional<std::string> meetingMembersText(const GetMeetingMembersRespInner& reply) {
    using M = MeetingMemberInner;
    static const JsonMembers<M> members{
        textMember("member", &M::has_member, &M::member),
        numberMember("type", &M::has_type, &M::type),
    };
    return list_text("members", reply.memberinner(), members);
}

// Intercom members carry "mic" and "online" on top of the two keys of meetingMembersText. Both
// texts reach the application through the same result slot, so these extra keys are what sets an
// intercom list apart.
std::optional<std::string> interphoneMembersText(const GetInterphoneMembersRespInner& reply) {
    using M = InterphoneMemberInner;
    static const JsonMembers<M> members{
        textMember("member", &M::has_member, &M::member),
        numberMember("mic", &M::has_mic, &M::mic),
        numberMember("online", &M::has_online, &M::online),
        numberMember("type", &M::has_type, &M::type),
    };
    return list_text("members", reply.memberinner(), members);
}

// One table serves the different kinds of notice, with var telling them apart. The result is a
// plain string, not an optional, because the notice is delivered whichever of these fields it has.
std::string noticeText(const SipMessageCmdDataInner& notice) {
    using M = SipMessageCmdDataInner;
    // Each entry pairs a has_ test with its getter, so a number that was sent as 0 can be told
    // from one that was not sent. A new notice field stays invisible to the application until it
    // gets an entry here.
    static const JsonMembers<M> members{
        numberMember("var", &M::has_var, &M::var),
        textMember("sender", &M::has_sender, &M::sender),
        textMember("receiver", &M::has_receiver, &M::receiver),
        textMember("interphoneid", &M::has_interphoneid, &M::interphoneid),
        textMember("datecreated", &M::has_datecreated, &M::datecreated),
        textMember("from", &M::has_from, &M::from),
        textMember("who", &M::has_who, &M::who),
        textMember("chatroomid", &M::has_chatroomid, &M::chatroomid),
        numberMember("forbid", &M::has_forbid, &M::forbid),
        textMember("roomid", &M::has_roomid, &M::roomid),
        numberMember("videostate", &M::has_videostate, &M::videostate),
        textMember("videosource", &M::has_videosource, &M::videosource),
        textMember("userdata", &M::has_userdata, &M::userdata),
        textMember("callid", &M::has_callid, &M::callid),
        textMember("agentid", &M::has_agentid, &M::agentid),
        numberMember("type", &M::has_type, &M::type),
    };
    return object_text(notice, members);
}

}  // namespace

// Only the room name can cause a refusal. Meeting type, voice mode and square go out as given,
// with no range check here.
int AsynCreateMultimediaMeeting(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                const char* roomName, const char* password, const char* keywords,
                                std::uint32_t voiceMode, std::uint32_t square, bool autoClose, bool autoDelete) {
    if (!present(roomName)) return bad_argument();
    CreateMultimediaMeetingInner request;
    request.set_meetingtype(meetingType);
    request.set_roomname(roomName);
    // An optional text is left unset rather than sent empty.
    if (present(password)) request.set_pwd(password);
    if (present(keywords)) request.set_keywords(keywords);
    request.set_voicemode(voiceMode);
    request.set_square(square);
    // The two switches run in opposite directions: with autoClose and autoDelete both true,
    // autoclose is sent as 1 and autodelete as 2; with both false, 2 and 1. They cannot share one
    // conversion.
    request.set_autoclose(autoClose ? 1 : 2);
    request.set_autodelete(autoDelete ? 2 : 1);
    return send_request(manage, clientNo, request, kCreateMeetingType, "AsynCreateMultimediaMeeting");
}

// Both the meeting and the member are required; if either is missing nothing is queued. The reply
// carries only a result code to the application.
int AsynDeleteMultimediaMeetingMember(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                      const char* meetingId, const char* member, bool voipAccount) {
    if (!present(meetingId) || !present(member)) return bad_argument();
    DeleteMultimediaMeetingMemberInner request;
    request.set_meetingtype(meetingType);
    request.set_meeting(meetingId);
    request.set_member(member);
    // The flag here is true for a VoIP account, the reverse of landLine in AsynInviteJoinChatRoom,
    // so the two arguments must not be swapped when code is copied between them.
    request.set_type(voipAccount ? kVoipAccount : kTelephoneNumber);
    return send_request(manage, clientNo, request, kDeleteMeetingMemberType, "AsynDeleteMultimediaMeetingMember");
}

// Needs the meeting id only; the meeting type is forwarded unchecked beside it.
int AsynDismissMultimediaMeeting(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                                 const char* meetingId) {
    if (!present(meetingId)) return bad_argument();
    DismissMultimediaMeetingInner request;
    request.set_meetingtype(meetingType);
    request.set_meetingid(meetingId);
    return send_request(manage, clientNo, request, kDismissMeetingType, "AsynDismissMultimediaMeeting");
}

// There is no required text, so this call cannot be refused for a bad argument. Without keywords
// the field stays unset and the request names only the meeting type.
int AsynGetMeetingList(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                       const char* keywords) {
    GetMeetingListInner request;
    request.set_meetingtype(meetingType);
    if (present(keywords)) request.set_keywords(keywords);
    return send_request(manage, clientNo, request, kGetMeetingListType, "AsynGetMeetingList");
}

// The room id is required, and the answer is turned into text by meetingMembersText.
int AsynGetMeetingMembers(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t meetingType,
                          const char* roomId) {
    if (!present(roomId)) return bad_argument();
    GetMeetingMembersInner request;
    request.set_meetingtype(meetingType);
    request.set_roomid(roomId);
    return send_request(manage, clientNo, request, kGetMeetingMembersType, "AsynGetMeetingMembers");
}

// Takes no meeting type, unlike AsynGetMeetingMembers, and has its own type number, since its
// reply is a different protobuf message. The answers of both end in the same result slot.
int AsynGetInterphoneMembers(RVserviceManage& manage, std::uint32_t& clientNo, const char* roomId) {
    if (!present(roomId)) return bad_argument();
    GetInterphoneMembersInner request;
    request.set_roomid(roomId);
    return send_request(manage, clientNo, request, kGetInterphoneMembersType, "AsynGetInterphoneMembers");
}

// Invites a whole list in one request. The speak, listen and landLine settings apply to the
// request as a whole; they cannot differ between members of one call.
int AsynInviteJoinChatRoom(RVserviceManage& manage, std::uint32_t& clientNo, const char* roomId, bool landLine,
                           const char* const* members, int count, bool speak, bool listen, const char* displayNumber) {
    // The array is copied into strings before anything is filled, so a bad array or a missing room
    // id leaves no half-built request behind.
    std::optional<std::vector<std::string>> invited = member_list(members, count);
    if (!present(roomId) || !invited) return bad_argument();
    InviteJoinChatRoomInner request;
    request.set_meetingtype(kChatRoomMeeting);
    request.set_roomid(roomId);
    // These switches use 2 for on and 1 for off, the opposite of iscontrol in
    // AsynControlInterphoneMic: speak true with listen false is sent as 2 and 1.
    request.set_speak(speak ? 2 : 1);
    request.set_listen(listen ? 2 : 1);
    if (present(displayNumber)) request.set_disnumber(displayNumber);
    for (const std::string& member : *invited) {
        // add_members returns an entry owned by the request, so it must not be deleted and is
        // valid only while the request lives.
        InviteMemberInner* entry = request.add_members();
        entry->set_member(member);
        // With landLine true, an array of two members gives two entries of type 1; to mix numbers
        // and accounts takes two calls.
        entry->set_type(landLine ? kTelephoneNumber : kVoipAccount);
    }
    return send_request(manage, clientNo, request, kInviteJoinChatRoomType, "AsynInviteJoinChatRoom");
}

// Members are added as bare strings with no type, unlike the entries of a chat-room invitation.
// The id of the new intercom comes back through createdInterphoneText.
int AsynCreateInterphone(RVserviceManage& manage, std::uint32_t& clientNo, const char* const* members, int count) {
    std::optional<std::vector<std::string>> invited = member_list(members, count);
    if (!invited) return bad_argument();
    CreateInterphoneInner request;
    for (const std::string& member : *invited) request.add_members(member);
    return send_request(manage, clientNo, request, kCreateInterphoneType, "AsynCreateInterphone");
}

// Taking and releasing the microphone share one request and one reply type; only iscontrol
// differs.
int AsynControlInterphoneMic(RVserviceManage& manage, std::uint32_t& clientNo, bool take, const char* interphoneId) {
    if (!present(interphoneId)) return bad_argument();
    ControlInterphoneMicInner request;
    request.set_interphoneid(interphoneId);
    request.set_iscontrol(take ? 1 : 2);
    return send_request(manage, clientNo, request, kControlInterphoneMicType, "AsynControlInterphoneMic");
}

// Both numbers are required, since the call-back connects the two. The display numbers are
// independent: either one may be given without the other.
int AsynCallBackAction(RVserviceManage& manage, std::uint32_t& clientNo, const char* caller, const char* called,
                       const char* callerDisplay, const char* calledDisplay) {
    if (!present(caller) || !present(called)) return bad_argument();
    CallBackActionInner request;
    request.set_called(called);
    request.set_caller(caller);
    if (present(callerDisplay)) request.set_callerdisplay(callerDisplay);
    if (present(calledDisplay)) request.set_calleddisplay(calledDisplay);
    return send_request(manage, clientNo, request, kCallBackActionType, "AsynCallBackAction");
}

// Handles a push, so there is no request number to report; the event gets only the kind and the
// JSON text.
int onSipMessageCmdData(ServiceEvents& events, const MsgLiteInner& envelope) {
    SipMessageCmdDataInner notice;
    const ReplyOutcome outcome = read_reply(envelope, notice);
    // Stops before the event, so the application never sees a notice whose fields could not be
    // read.
    if (!outcome.decoded) return static_cast<int>(outcome.code);
    const std::string text = noticeText(notice);
    RV_TRACE("onSipMessageCmdData,var=%u,errcode=%d,jsonstr=%s \n", notice.var(), static_cast<int>(outcome.code),
             text.c_str());
    // The text is a local string, so the pointer is valid only during this call; a receiver that
    // needs it later must copy it.
    events.onReceiveMultimediaMeetingMessage(notice.var(), text.c_str());
    return static_cast<int>(outcome.code);
}

// Ties each request type above to the way its reply is delivered. The same type constant is used
// for sending and for registration, which is what joins an answer to its request.
void register_meeting_handlers(RVserviceManage& manage, ServiceEvents& events) {
    // Requests whose reply is only a result code. A further one of this sort needs just a row
    // here: type, slot and trace name.
    static constexpr ResultReply kResultReplies[] = {
        {kDeleteMeetingMemberType, ResultSlot::DeleteMemberMultiMediaMeeting, "onAsynDeleteMultimediaMeetingMember"},
        {kDismissMeetingType, ResultSlot::DismissMultiMediaMeeting, "onAsynDismissMultimediaMeeting"},
        {kInviteJoinChatRoomType, ResultSlot::InviteJoinVoiceMultiMediaMeeting, "onAsynInviteJoinChatRoom"},
        {kCallBackActionType, ResultSlot::MakeCallBack, "onAsynCallBackAction"},
    };
    for (const ResultReply& reply : kResultReplies) register_result_reply(manage, events, reply);
    // Replies with content name their protobuf type and a converter. The type argument has to
    // match the parameter of the converter.
    register_text_reply<CreateMultimediaMeetingRespInner>(manage, events, kCreateMeetingType,
                                                          TextResultSlot::CreateMultimediaMeeting, createdMeetingText,
                                                          "onAsynCreateMultimediaMeeting");
    register_text_reply<GetMeetingListRespInner>(manage, events, kGetMeetingListType,
                                                 TextResultSlot::QueryMultiMediaMeetings, meetingListText,
                                                 "onAsynGetMeetingList");
    register_text_reply<GetMeetingMembersRespInner>(manage, events, kGetMeetingMembersType,
                                                    TextResultSlot::QueryMeetingMembers, meetingMembersText,
                                                    "onAsynGetMeetingMembers");
    // Shares the QueryMeetingMembers slot with the registration above, though the request type,
    // reply message and converter are its own.
    register_text_reply<GetInterphoneMembersRespInner>(manage, events, kGetInterphoneMembersType,
                                                       TextResultSlot::QueryMeetingMembers, interphoneMembersText,
                                                       "onAsynGetInterphoneMembers");
    register_text_reply<CreateInterphoneRespInner>(manage, events, kCreateInterphoneType,
                                                   TextResultSlot::CreateInterphoneMeeting, createdInterphoneText,
                                                   "onAsynCreateInterphone");
    register_text_reply<ControlInterphoneMicRespInner>(manage, events, kControlInterphoneMicType,
                                                       TextResultSlot::ControlInterphoneMic, micHolderText,
                                                       "onAsynControlInterphoneMic");
    // Notices answer no request, so they are registered as a push. The lambda holds events by
    // reference and drops the returned code.
    manage.SetPushHandler(kMeetingNoticeType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onSipMessageCmdData(events, e); });
}
