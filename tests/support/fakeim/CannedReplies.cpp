/*
 * Builds fixed protobuf replies and hands them to a FakeImService, so a client can be tested
 * against known field values. A small builder function fills one response message and encodes it
 * through codec(), and replies() maps request type numbers to these builders.
 * installCannedReplies() runs the builders once and stores their bytes as scripts, while
 * cannedReply() runs a single builder on demand, so a test can compare against the same bytes. The
 * builders share ids such as group-0001, room-0047 and clerk01, so values that recur in several
 * replies have to be changed together.
 */
#include "tests/support/fakeim/CannedReplies.h"

#include <functional>
#include <map>

#include "ControlInterphoneMicResp.pb.h"
#include "CreateGroupResp.pb.h"
#include "CreateInterphoneResp.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "GetGroupDetailResp.pb.h"
#include "GetGroupMembersResp.pb.h"
#include "GetInterphoneMembersResp.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembersResp.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "PersonInfoResp.pb.h"
#include "QueryGroupMemberCardResp.pb.h"
#include "SearchGroupsResp.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/support/fakeim/FakeImService.h"

namespace fakeim {
namespace {

// Goes through the same buffer class as the service code, so the bytes carry the length prefix
// that Reply::protodata expects. A plain protobuf serialization would lack it.
std::string codec(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &message);
    return buffer.str();
}

// The version is 1152921504606846985, beyond the 2^53 up to which a double holds every integer. A
// client that passes it through a double ends up with 1152921504606846976, so the rounding shows.
std::string personSet() {
    PersonInfoRespInner reply;
    reply.set_version((1ull << 60) + 9);
    return codec(reply);
}

// The nickname is not ASCII, so text that gets mangled on its way through the client shows up in a
// comparison.
std::string personFound() {
    PersonInfoRespInner reply;
    reply.set_version(7);
    reply.set_nickname("店员小王");
    reply.set_sex(2);
    reply.set_birth("1990-05-01");
    reply.set_sign("on duty");
    return codec(reply);
}

std::string groupCreated() {
    CreateGroupRespInner reply;
    reply.set_groupid("group-0001");
    return codec(reply);
}

// Describes the same group as the first entry of ownGroups(): name, owner, date, scope 100 and 12
// members agree. Change both together.
std::string groupDetail() {
    GetGroupDetailRespInner reply;
    reply.set_creator("clerk01");
    reply.set_groupname("Night shift");
    reply.set_type(1);
    reply.set_province("Zhejiang");
    reply.set_city("Hangzhou");
    reply.set_scope(100);
    reply.set_declared("Pharmacists on nights");
    reply.set_datecreated("2026-01-02 03:04:05");
    reply.set_numbers(12);
    reply.set_isnotice(1);
    reply.set_permission(2);
    reply.set_groupdomain("药店");
    reply.set_isapplepush(0);
    return codec(reply);
}

// The first entry has its fields filled in; the second carries an id alone, so the client also has
// to cope with an entry whose other fields are unset.
std::string ownGroups() {
    GetOwnerGroupsRespInner reply;
    GroupSimpleInfo* full = reply.add_groups();
    full->set_groupid("group-0001");
    full->set_name("Night shift");
    full->set_owner("clerk01");
    full->set_permission(2);
    full->set_isnotice(1);
    full->set_membercount(12);
    full->set_scope(100);
    full->set_datecreated("2026-01-02 03:04:05");
    reply.add_groups()->set_groupid("group-0002");
    return codec(reply);
}

// group-0003 is in none of the other replies, so a search result can't be mistaken for one of the
// owner's groups.
std::string foundGroups() {
    SearchGroupsRespInner reply;
    GroupSearchInfo* found = reply.add_groups();
    found->set_groupid("group-0003");
    found->set_name("Day shift");
    found->set_owner("clerk02");
    found->set_permission(1);
    found->set_declared("Open to all");
    found->set_membercount(3);
    found->set_scope(50);
    return codec(reply);
}

// As in ownGroups(), a filled entry is followed by a bare one. The member counts of 12 elsewhere
// are fixed numbers and do not follow from this list.
std::string groupMembers() {
    GetGroupMembersRespInner reply;
    reply.set_groupid("group-0001");
    GroupMemberInner* first = reply.add_members();
    first->set_member("clerk01");
    first->set_nickname("Wang");
    first->set_speakstate(1);
    first->set_role(1);
    first->set_sex(2);
    reply.add_members()->set_member("clerk02");
    return codec(reply);
}

// This is the card of clerk02, the member that groupMembers() lists without details.
std::string memberCard() {
    QueryGroupMemberCardRespInner reply;
    reply.set_member("clerk02");
    reply.set_groupid("group-0001");
    reply.set_display("Li");
    reply.set_phone("13800000000");
    reply.set_mail("li@example.com");
    reply.set_remark("keys");
    reply.set_speakstate(2);
    reply.set_role(3);
    reply.set_sex(1);
    return codec(reply);
}

std::string meetingCreated() {
    CreateMultimediaMeetingRespInner reply;
    reply.set_meetingid("room-0047");
    return codec(reply);
}

// The first room has the id that meetingCreated() returns, so creating and then listing fit
// together. The second has a name but no id.
std::string meetingList() {
    GetMeetingListRespInner reply;
    MeetingRoomInner* room = reply.add_roomsinner();
    room->set_roomid("room-0047");
    room->set_roomname("Morning briefing");
    room->set_creator("clerk01");
    room->set_square(8);
    room->set_validate(1);
    room->set_keywords("briefing");
    room->set_joined(3);
    reply.add_roomsinner()->set_roomname("Unnamed");
    return codec(reply);
}

// The second member is a phone number instead of an account name, and has no type set.
std::string meetingMembers() {
    GetMeetingMembersRespInner reply;
    MeetingMemberInner* member = reply.add_memberinner();
    member->set_member("clerk01");
    member->set_type(1);
    reply.add_memberinner()->set_member("13800000000");
    return codec(reply);
}

std::string interphoneCreated() {
    CreateInterphoneRespInner reply;
    reply.set_interphoneid("talk-0053");
    return codec(reply);
}

std::string micHolder() {
    ControlInterphoneMicRespInner reply;
    reply.set_controller("clerk01");
    return codec(reply);
}

// clerk01 is the member with the mic field set, which agrees with the controller that micHolder()
// names.
std::string interphoneMembers() {
    GetInterphoneMembersRespInner reply;
    InterphoneMemberInner* member = reply.add_memberinner();
    member->set_member("clerk01");
    member->set_type(1);
    member->set_mic(1);
    member->set_online(1);
    reply.add_memberinner()->set_member("clerk02");
    return codec(reply);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// and its iterators stay valid between calls. It holds functions, so a message is built only when
// its entry is called.
const std::map<std::uint32_t, std::function<std::string()>>& replies() {
    static const std::map<std::uint32_t, std::function<std::string()>> byType{
        {23, personSet},      {24, personFound},       {30, groupCreated}, {36, groupDetail},       {37, ownGroups},
        {41, foundGroups},    {42, groupMembers},      {44, memberCard},   {47, meetingCreated},    {50, meetingList},
        {51, meetingMembers}, {53, interphoneCreated}, {54, micHolder},    {55, interphoneMembers},
    };
    return byType;
}

}  // namespace

// Each call replaces the scripts these types had before, so a test that wants its own reply for
// one of them must script it afterwards. A responder for the type still wins over the canned
// reply.
void installCannedReplies(FakeImService& service) {
    for (const auto& [type, reply] : replies()) {
        Reply answer;
        answer.protodata = reply();
        service.script(type, {answer});
    }
}

// For example, type 30 yields the encoded reply with group-0001, while type 20 is not in the table
// and yields an empty string.
std::string cannedReply(std::uint32_t type) {
    auto it = replies().find(type);
    return it == replies().end() ? std::string() : it->second();
}

}  // namespace fakeim
