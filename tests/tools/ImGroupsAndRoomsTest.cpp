// The IM service's groups with their notices, its meeting and intercom
// rooms with theirs, and the customer-service desk, over bare connections
// with the requests the client library's builders encode.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ConfirmInviteJoinGroup.pb.h"
#include "ConfirmJoinGroup.pb.h"
#include "ControlInterphoneMic.pb.h"
#include "ControlInterphoneMicResp.pb.h"
#include "CreateGroup.pb.h"
#include "CreateGroupResp.pb.h"
#include "CreateInterphone.pb.h"
#include "CreateInterphoneResp.pb.h"
#include "CreateMultimediaMeeting.pb.h"
#include "CreateMultimediaMeetingResp.pb.h"
#include "DeleteGroupMember.pb.h"
#include "DeleteMultimediaMeetingMember.pb.h"
#include "DismissGroup.pb.h"
#include "DismissMultimediaMeeting.pb.h"
#include "ForbidMemberSpeak.pb.h"
#include "GetGroupDetail.pb.h"
#include "GetGroupDetailResp.pb.h"
#include "GetGroupMembers.pb.h"
#include "GetGroupMembersResp.pb.h"
#include "GetInterphoneMembers.pb.h"
#include "GetInterphoneMembersResp.pb.h"
#include "GetMeetingList.pb.h"
#include "GetMeetingListResp.pb.h"
#include "GetMeetingMembers.pb.h"
#include "GetMeetingMembersResp.pb.h"
#include "GetOwnerGroups.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "InviteJoinChatRoom.pb.h"
#include "InviteJoinGroup.pb.h"
#include "JoinGroup.pb.h"
#include "ModifyGroup.pb.h"
#include "ModifyMemberCard.pb.h"
#include "PushMsg.pb.h"
#include "QueryGroupMemberCard.pb.h"
#include "QueryGroupMemberCardResp.pb.h"
#include "QuitGroup.pb.h"
#include "SearchGroups.pb.h"
#include "SearchGroupsResp.pb.h"
#include "SendMsg.pb.h"
#include "SetGroupMessagRule.pb.h"
#include "SipMessageCmdData.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "ZKQEventData.pb.h"
#include "platform/foundation/Base64.h"
#include "tests/tools/ImServiceFixture.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/RoomPresence.h"

namespace imtest {
namespace {

// Envelope type 19 carries group notices and chat texts alike as PushMsgInner, while 129 carries
// room notices as SipMessageCmdDataInner. That is why the group helpers below filter by msgtype
// and roomNotices does not.
constexpr std::uint32_t kPush = 19;
constexpr std::uint32_t kRoomNotice = 129;

// Each helper reads the whole history of pushes, not only the new ones. A test that has already
// seen one notice asks for 2 and looks at index 1, so an added step that causes a push shifts the
// counts and indexes of the steps after it.
class ImGroupsAndRoomsTest : public ImServiceFixture {
protected:
    // The group notices pushed to the client so far, waiting for count of them.
    std::vector<nlohmann::json> notices(WireClient& client, std::size_t count) {
        // The count covers pushes of type 19, but only those with msgtype 9 are returned, so the
        // result can be shorter than count. Three notices and one text need a count of 4 and give
        // 3 entries. The notice itself is JSON in base64 inside msgdomain.
        std::vector<nlohmann::json> found;
        for (const auto& envelope : client.pushes(kPush, count)) {
            auto push = WireClient::payload<PushMsgInner>(envelope, key());
            if (!push || push->msgtype() != 9) continue;
            found.push_back(nlohmann::json::parse(*platform::base64Decode(push->msgdomain())));
        }
        return found;
    }
    // The texts of group messages pushed to the client, waiting for count pushes.
    std::vector<std::string> groupTexts(WireClient& client, std::size_t count) {
        // As in notices, count includes the pushes that are filtered out. A client that got one
        // notice before the text must ask for 2 to be sure the text has arrived.
        std::vector<std::string> texts;
        for (const auto& envelope : client.pushes(kPush, count)) {
            auto push = WireClient::payload<PushMsgInner>(envelope, key());
            if (push && push->msgtype() == 1) texts.push_back(push->msgcontent());
        }
        return texts;
    }
    // Sends one request and gives the result code of its reply. A missing reply becomes 0, which
    // differs from 200 and from the error codes the tests expect, so silence fails the comparison
    // instead of passing unnoticed.
    std::uint32_t code(WireClient& client, std::uint32_t type, const google::protobuf::MessageLite& request) {
        auto reply = client.call(type, request);
        return reply ? reply->protoerrorcode() : 0;
    }
    // Room notices have their own envelope type, so every push counted here is returned and the
    // index of a notice is its place in the order of arrival.
    std::vector<SipMessageCmdDataInner> roomNotices(WireClient& client, std::size_t count) {
        std::vector<SipMessageCmdDataInner> found;
        for (const auto& envelope : client.pushes(kRoomNotice, count)) {
            found.push_back(*WireClient::payload<SipMessageCmdDataInner>(envelope, key()));
        }
        return found;
    }
};

// Only the receiver and the content are filled in. The message still reaches the members with
// msgtype 1, which is what groupTexts selects.
SendMsgInner groupText(const std::string& group, const std::string& content) {
    SendMsgInner message;
    message.set_msgreceiver(group);
    message.set_msgcontent(content);
    return message;
}

// One group is followed through its whole life, and the steps depend on each other: membership,
// pending requests and push counts carry over from one block to the next. The bare numbers given
// to call and code are request types, for example 30 to create a group and 31 to dismiss it.
TEST_F(ImGroupsAndRoomsTest, AGroupFromCreationToDismissal) {
    start();
    auto owner = signedIn(kStaffA);
    auto invited = signedIn(kStaffB);
    auto applicant = signedIn(kStaffC);

    CreateGroupInner create;
    // A false creator is sent on purpose. The invitation notice and the group detail later name
    // kStaffA, so the account comes from the signed-in connection and not from this field.
    create.set_creator("someone else");
    create.set_groupname("慢病随访群");
    create.set_permission(2);
    create.set_declared("每周一随访");
    auto made = WireClient::payload<CreateGroupRespInner>(*owner->call(30, create), key());
    ASSERT_TRUE(made);
    const std::string group = made->groupid();
    // The seeded groups g8000 and g8001 come first, so the first group created gets g8002. Seeding
    // another group in that numbering would change this value.
    EXPECT_EQ(group, "g8002");

    // No confirm value is set here, so the member is added at once and the notice says confirm 0.
    // With confirm 2 the invited account would have to answer first.
    InviteJoinGroupInner invite;
    invite.set_groupid(group);
    invite.add_members(kStaffB);
    EXPECT_EQ(code(*owner, 35, invite), 200u);
    auto told = notices(*invited, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["messageType"], 1);
    EXPECT_EQ(told[0]["confirm"], 0) << "added without asking";
    EXPECT_EQ(told[0]["admin"], kStaffA);
    EXPECT_EQ(told[0]["groupName"], "慢病随访群");

    JoinGroupInner join;
    join.set_groupid(group);
    join.set_declared("我想加入");
    EXPECT_EQ(code(*applicant, 33, join), 200u);
    // The first request is still pending, so a second one from the same applicant is refused. It
    // must come before the owner answers, since the answer uses the request up.
    EXPECT_EQ(code(*applicant, 33, join), 560005u) << "asked already";
    auto asked = notices(*owner, 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0]["messageType"], 2);
    EXPECT_EQ(asked[0]["proposer"], kStaffC);
    EXPECT_EQ(asked[0]["declared"], "我想加入");
    ConfirmJoinGroupInner agree;
    agree.set_groupid(group);
    agree.set_memberid(kStaffC);
    agree.set_confirm(2);
    // The plain member tries first, while the request is still open. The owner's success on the
    // next line shows that the refused attempt did not consume it.
    EXPECT_EQ(code(*invited, 34, agree), 560003u) << "only the owner or an administrator answers";
    EXPECT_EQ(code(*owner, 34, agree), 200u);
    EXPECT_EQ(code(*owner, 34, agree), 560005u) << "answered already";
    auto answered = notices(*applicant, 1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]["messageType"], 7);
    EXPECT_EQ(answered[0]["confirm"], 2);
    // Index 0 is the earlier invitation and index 1 the news that the applicant joined, which goes
    // to members who had no part in the approval.
    auto joined = notices(*invited, 2);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[1]["messageType"], 3);
    EXPECT_EQ(joined[1]["member"], kStaffC);

    // A message to the group reaches every other member once.
    EXPECT_EQ(code(*applicant, 29, groupText(group, "大家好")), 200u);
    // The owner has had two pushes, the request to join and this text. The invited member has had
    // three: the invitation, the joining notice and the text. The sender's own client is not
    // checked.
    EXPECT_EQ(groupTexts(*owner, 2), std::vector<std::string>{"大家好"});
    EXPECT_EQ(groupTexts(*invited, 3), std::vector<std::string>{"大家好"});

    ForbidMemberSpeakInner forbid;
    forbid.set_groupid(group);
    forbid.set_member(kStaffC);
    // State 2 silences the member, and the next message from that account gets 560073. The same
    // request aimed at the owner is refused, even though the owner sends it.
    forbid.set_forbidstate(2);
    EXPECT_EQ(code(*owner, 38, forbid), 200u);
    EXPECT_EQ(code(*applicant, 29, groupText(group, "还能说话吗")), 560073u);
    forbid.set_member(kStaffA);
    EXPECT_EQ(code(*owner, 38, forbid), 560003u) << "not the owner";

    // This request is used again after the dismissal, where the same group id must give 560004.
    GetGroupDetailInner detail;
    detail.set_groupid(group);
    auto shown = WireClient::payload<GetGroupDetailRespInner>(*invited->call(36, detail), key());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->creator(), kStaffA);
    // The three are the owner, the invited member and the applicant, whose request was agreed to.
    EXPECT_EQ(shown->numbers(), 3u);
    EXPECT_EQ(shown->permission(), 2u);
    EXPECT_EQ(shown->declared(), "每周一随访");

    ModifyGroupInner modify;
    modify.set_groupid(group);
    modify.set_groupname("慢病随访一群");
    // The permission sent equals the stored one, so it is no change. The notice must therefore
    // list the new name and leave the permission out.
    modify.set_permission(2);
    EXPECT_EQ(code(*invited, 39, modify), 560003u);
    EXPECT_EQ(code(*owner, 39, modify), 200u);
    // Four pushes have reached this member: invitation, joining notice, text and this change. The
    // text is filtered out, which leaves three notices with the change at index 2.
    auto modified = notices(*invited, 4);
    ASSERT_EQ(modified.size(), 3u);
    EXPECT_EQ(modified[2]["messageType"], 8);
    EXPECT_EQ(modified[2]["modifyDic"], (nlohmann::json{{"name", "慢病随访一群"}})) << "the changes alone";

    QuitGroupInner quit;
    quit.set_groupid(group);
    EXPECT_EQ(code(*owner, 32, quit), 560003u) << "the owner dismisses instead";
    EXPECT_EQ(code(*invited, 32, quit), 200u);
    DeleteGroupMemberInner remove;
    remove.set_groupid(group);
    remove.add_member(kStaffC);
    EXPECT_EQ(code(*owner, 43, remove), 200u);
    // Four pushes are awaited, but only the last notice is examined, the one of kind 5 that tells
    // the removed member. The number has to follow if an earlier step begins or stops pushing to
    // the applicant.
    auto removed = notices(*applicant, 4);
    EXPECT_EQ(removed.back()["messageType"], 5);

    DismissGroupInner dismiss;
    dismiss.set_groupid(group);
    EXPECT_EQ(code(*owner, 31, dismiss), 200u);
    EXPECT_EQ(code(*owner, 36, detail), 560004u) << "gone";
    EXPECT_EQ(code(*owner, 29, groupText(group, "x")), 560004u);
}

// An invitation with confirm 2 stays pending: the invited account is asked with confirm 1 in the
// notice, and becomes a member only once it agrees and names the account that invited it.
TEST_F(ImGroupsAndRoomsTest, InvitationsThatNeedConsentWaitForTheAnswer) {
    start();
    auto owner = signedIn(kStaffA);
    auto guest = signedIn(kStaffB);
    InviteJoinGroupInner invite;
    invite.set_groupid("g8000");
    invite.add_members(kStaffB);
    invite.set_confirm(2);
    invite.set_declared("欢迎");
    EXPECT_EQ(code(*owner, 35, invite), 200u);
    auto asked = notices(*guest, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["confirm"], 1);
    GetGroupMembersInner members;
    members.set_groupid("g8000");
    EXPECT_EQ(code(*guest, 42, members), 560003u) << "not a member before the answer";

    ConfirmInviteJoinGroupInner answer;
    answer.set_groupid("g8000");
    // An answer that names the wrong inviter finds no matching invitation and gets 560005. The
    // real one stays pending, so the corrected answer below still succeeds.
    answer.set_invitor(kStaffC);
    answer.set_confirm(2);
    EXPECT_EQ(code(*guest, 40, answer), 560005u) << "not the inviter";
    answer.set_invitor(kStaffA);
    EXPECT_EQ(code(*guest, 40, answer), 200u);
    auto told = notices(*owner, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["messageType"], 6);
    EXPECT_EQ(told[0]["member"], kStaffB);

    // The same request failed with 560003 before the consent. Now it succeeds, which proves the
    // membership as well as the paging.
    members.set_pagesize(2);
    auto page = WireClient::payload<GetGroupMembersRespInner>(*guest->call(42, members), key());
    ASSERT_EQ(page->members_size(), 2) << "paged by the size asked";
    EXPECT_EQ(page->members(0).member(), kStaffA);
    EXPECT_EQ(page->members(0).role(), 1u);
    EXPECT_EQ(page->members(0).nickname(), "王演示");
    // The last member of one page is the border for the next, which starts after it. Two pages of
    // 2 therefore need at least four members in the seeded group.
    members.set_memacc(page->members(1).member());
    auto rest = WireClient::payload<GetGroupMembersRespInner>(*guest->call(42, members), key());
    ASSERT_EQ(rest->members_size(), 2) << "after the border member";

    EXPECT_EQ(code(*owner, 35, invite), 200u) << "a member is not invited again";
    // The copy still names kStaffB, who alone would be accepted, so the one unknown account is
    // enough to fail the whole request.
    InviteJoinGroupInner unknown = invite;
    unknown.add_members("899999");
    EXPECT_EQ(code(*owner, 35, unknown), 560002u);
}

TEST_F(ImGroupsAndRoomsTest, OwnGroupsSearchCardsAndMessageRules) {
    start();
    auto owner = signedIn(kStaffA);
    for (const char* name : {"甲群", "乙群", "丙群"}) {
        CreateGroupInner create;
        create.set_groupname(name);
        ASSERT_EQ(code(*owner, 30, create), 200u);
    }
    // The owner now has five groups, two seeded and three created. With 3 to a page the pages hold
    // 3, then 2, then none, and each request passes the last group id of the page before it.
    GetOwnerGroupsInner own;
    own.set_pagesize(3);
    auto first = WireClient::payload<GetOwnerGroupsRespInner>(*owner->call(37, own), key());
    ASSERT_EQ(first->groups_size(), 3);
    // The seeded groups, the members' and the staff group, hold their owner
    // and the store's members or its staff.
    for (int i = 0; i < 2; ++i) {
        const std::string id = first->groups(i).groupid();
        EXPECT_EQ(id, i == 0 ? "g8000" : "g8001");
        // The expected count is read from the table, so it follows the seed data. The check for
        // more than 1 below it keeps a group holding nobody but its owner from passing.
        const auto seeded = database->query("SELECT count(*) AS n FROM im_group_members WHERE group_id = ?1", {id});
        EXPECT_EQ(first->groups(i).membercount(), static_cast<std::uint32_t>(seeded[0].integer("n"))) << id;
        EXPECT_GT(first->groups(i).membercount(), 1u) << id;
    }
    own.set_groupid(first->groups(2).groupid());
    auto second = WireClient::payload<GetOwnerGroupsRespInner>(*owner->call(37, own), key());
    ASSERT_EQ(second->groups_size(), 2);
    own.set_groupid(second->groups(1).groupid());
    EXPECT_EQ(WireClient::payload<GetOwnerGroupsRespInner>(*owner->call(37, own), key())->groups_size(), 0);

    SearchGroupsInner search;
    // Type 2 searches names and matches a part of them, as one character finds the group here.
    // Type 1 below searches by id.
    search.set_searchtype(2);
    search.set_keywords("乙");
    auto found = WireClient::payload<SearchGroupsRespInner>(*owner->call(41, search), key());
    ASSERT_EQ(found->groups_size(), 1);
    EXPECT_EQ(found->groups(0).name(), "乙群");
    // Passed unescaped to an SQL LIKE, this character would match every name. An empty result
    // shows that it is compared literally.
    search.set_keywords("%");
    EXPECT_EQ(WireClient::payload<SearchGroupsRespInner>(*owner->call(41, search), key())->groups_size(), 0)
        << "a wildcard is a plain character";
    search.set_searchtype(1);
    search.set_keywords("g8000");
    EXPECT_EQ(WireClient::payload<SearchGroupsRespInner>(*owner->call(41, search), key())->groups(0).name(),
              "滨江店会员群");

    ModifyMemberCardInner card;
    card.set_belong("g8000");
    card.set_member(kMember);
    card.set_display("陈阿姨");
    card.set_remark("糖尿病");
    EXPECT_EQ(code(*owner, 45, card), 200u) << "the owner edits members' cards";
    QueryGroupMemberCardInner query;
    query.set_belong("g8000");
    query.set_memberid(kMember);
    auto shown = WireClient::payload<QueryGroupMemberCardRespInner>(*owner->call(44, query), key());
    EXPECT_EQ(shown->display(), "陈阿姨");
    EXPECT_EQ(shown->remark(), "糖尿病");
    // Role 3 is an ordinary member and role 1 the owner, so editing the card has left the member's
    // role as it was.
    EXPECT_EQ(shown->role(), 3u);

    // The rule has no reply data to check, so it is read back through the group detail of the same
    // account.
    SetGroupMessageRuleInner rule;
    rule.set_groupid("g8000");
    rule.set_isnotice(2);
    rule.set_isapplepush(2);
    EXPECT_EQ(code(*owner, 46, rule), 200u);
    GetGroupDetailInner detail;
    detail.set_groupid("g8000");
    auto after = WireClient::payload<GetGroupDetailRespInner>(*owner->call(36, detail), key());
    EXPECT_EQ(after->isnotice(), 2u);
    EXPECT_EQ(after->isapplepush(), 2u);
}

// A meeting room is created, found, entered, cleared of a member and dissolved. Creating a room
// does not put its creator in it, so the list shows nobody joined until the entries are reported.
TEST_F(ImGroupsAndRoomsTest, MeetingRoomsListMembersAndNotices) {
    start();
    auto creator = signedIn(kStaffA);
    auto guest = signedIn(kStaffB);
    CreateMultimediaMeetingInner create;
    create.set_meetingtype(1);
    create.set_roomname("早班会");
    create.set_pwd("secret");
    create.set_square(8);
    create.set_keywords("早会");
    auto made = WireClient::payload<CreateMultimediaMeetingRespInner>(*creator->call(47, create), key());
    ASSERT_TRUE(made);
    const std::string room = made->meetingid();
    // The length tells the two cases apart: the password as typed has 6 characters, the stored
    // value 64.
    const std::string digest =
        database->query("SELECT password_hash FROM im_rooms WHERE room_id = ?1", {room})[0].text("password_hash");
    EXPECT_EQ(digest.size(), 64u) << "the password is kept as a digest";

    GetMeetingListInner list;
    list.set_meetingtype(1);
    list.set_keywords("早");
    auto listed = WireClient::payload<GetMeetingListRespInner>(*guest->call(50, list), key());
    ASSERT_EQ(listed->roomsinner_size(), 1);
    EXPECT_EQ(listed->roomsinner(0).validate(), 2u) << "a password is asked for";
    EXPECT_EQ(listed->roomsinner(0).joined(), 0u);

    // Entering is a call: the call routing reports it.
    service->run([&](sandbox::im::Hub& hub) {
        sandbox::im::roomEntered(hub, room, kStaffA);
        sandbox::im::roomEntered(hub, room, kStaffB);
    });
    auto entered = roomNotices(*creator, 2);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[1].var(), 301u);
    EXPECT_EQ(entered[1].chatroomid(), room);
    EXPECT_EQ(entered[1].who(), kStaffB);
    GetMeetingMembersInner members;
    members.set_roomid(room);
    EXPECT_EQ(WireClient::payload<GetMeetingMembersRespInner>(*guest->call(51, members), key())->memberinner_size(), 2);

    // The guest did not create the room and may still invite. The invited account has no
    // connection in this test, and the request succeeds all the same.
    InviteJoinChatRoomInner invite;
    invite.set_roomid(room);
    invite.add_members()->set_member(kStaffC);
    invite.mutable_members(0)->set_type(2);
    EXPECT_EQ(code(*guest, 52, invite), 200u);

    DeleteMultimediaMeetingMemberInner remove;
    remove.set_meeting(room);
    remove.set_member(kStaffB);
    // The guest may not remove a member, even when that member is the guest itself. The refusal
    // comes first so that the creator's removal still finds the guest in the room.
    EXPECT_EQ(code(*guest, 48, remove), 560003u);
    EXPECT_EQ(code(*creator, 48, remove), 200u);
    // The removed member is told of its own removal. It is the second room notice on this
    // connection, so index 1 is the one to read.
    auto removed = roomNotices(*guest, 2);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1].var(), 304u);
    EXPECT_EQ(removed[1].who(), kStaffB);

    DismissMultimediaMeetingInner dismiss;
    dismiss.set_meetingid(room);
    EXPECT_EQ(code(*guest, 49, dismiss), 110095u) << "only the creator dissolves a room";
    EXPECT_EQ(code(*creator, 49, dismiss), 200u);
    // The same filter found the room earlier, so an empty list now can only come from the
    // dissolution.
    EXPECT_EQ(WireClient::payload<GetMeetingListRespInner>(*guest->call(50, list), key())->roomsinner_size(), 0);
}

// The microphone has one holder at a time. It is taken with iscontrol 1 and given back with 2, and
// the members learn of each by notices 205 and 206.
TEST_F(ImGroupsAndRoomsTest, AnIntercomInvitesItsMembersAndPassesTheMicrophone) {
    start();
    auto creator = signedIn(kStaffA);
    auto member = signedIn(kStaffB);
    CreateInterphoneInner create;
    create.add_members(kStaffB);
    create.add_members(kStaffC);
    auto made = WireClient::payload<CreateInterphoneRespInner>(*creator->call(53, create), key());
    ASSERT_TRUE(made);
    const std::string room = made->interphoneid();
    auto invited = roomNotices(*member, 1);
    ASSERT_EQ(invited.size(), 1u);
    EXPECT_EQ(invited[0].var(), 201u);
    EXPECT_EQ(invited[0].interphoneid(), room);
    EXPECT_EQ(invited[0].from(), kStaffA);

    ControlInterphoneMicInner take;
    take.set_interphoneid(room);
    take.set_iscontrol(1);
    auto taken = WireClient::payload<ControlInterphoneMicRespInner>(*creator->call(54, take), key());
    EXPECT_EQ(taken->controller(), kStaffA);
    EXPECT_EQ(code(*member, 54, take), 560006u) << "one speaker at a time";
    auto told = roomNotices(*member, 2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].var(), 205u);
    EXPECT_EQ(told[1].who(), kStaffA);

    GetInterphoneMembersInner members;
    members.set_roomid(room);
    auto listed = WireClient::payload<GetInterphoneMembersRespInner>(*member->call(55, members), key());
    // Two members were named at creation. The creator is added without being named and is listed
    // first, which makes three.
    ASSERT_EQ(listed->memberinner_size(), 3);
    EXPECT_EQ(listed->memberinner(0).member(), kStaffA);
    // A mic value of 2 marks the current holder and 1 a member who is not speaking.
    EXPECT_EQ(listed->memberinner(0).mic(), 2u);
    EXPECT_EQ(listed->memberinner(1).mic(), 1u);

    // Working on a copy keeps take unchanged, because the member and the outsider both send it
    // again below.
    ControlInterphoneMicInner release = take;
    release.set_iscontrol(2);
    EXPECT_EQ(code(*creator, 54, release), 200u);
    EXPECT_EQ(roomNotices(*member, 3).back().var(), 206u);
    EXPECT_EQ(code(*member, 54, take), 200u);

    auto outsider = signedIn("810004");
    // The member holds the microphone at this point, yet the outsider gets 560003 and not 560006.
    // Belonging to the intercom is therefore decided before the question of who is speaking.
    EXPECT_EQ(code(*outsider, 54, take), 560003u);
    EXPECT_EQ(code(*outsider, 55, members), 560003u);
}

TEST_F(ImGroupsAndRoomsTest, TheDeskAnswersAConsultation) {
    start();
    auto user = signedIn(kStaffA);
    // Requests to the desk and its pushes share type 126, so the reply is looked up by what send
    // returned for this request. Events 1 and 2 open and end the consultation and carry no body,
    // while event 3 carries the question as text.
    auto deskEvent = [&](std::uint32_t event, const std::string& content) {
        ZKQDataInner request;
        request.set_zkqevent(event);
        request.set_osunityaccount("80000");
        if (!content.empty()) {
            MSGDataInner* body = request.add_msgdata();
            body->set_msgtype(1);
            body->set_msgcontent(content);
        }
        return user->reply(user->send(126, request, key()))->protoerrorcode();
    };
    EXPECT_EQ(deskEvent(1, ""), 200u);
    EXPECT_EQ(deskEvent(3, "我的药什么时候吃？"), 200u);
    EXPECT_EQ(deskEvent(2, ""), 200u);
    // The four pushes are two commands and two desk messages with event 53. They are sorted into
    // separate lists, so the order within each list is checked but not how the two interleave.
    auto pushed = user->pushes(126, 4);
    ASSERT_EQ(pushed.size(), 4u);
    std::vector<std::uint32_t> commands;
    std::vector<std::uint64_t> answers;
    for (const auto& envelope : pushed) {
        auto push = WireClient::payload<ZKQDataInner>(envelope, key());
        ASSERT_TRUE(push);
        if (push->zkqevent() != 53) {
            commands.push_back(push->zkqevent());
            continue;
        }
        // The desk's messages are numbered 1 and 2 for this user. The sync below asks for that
        // same range and must return both.
        answers.push_back(push->version());
        EXPECT_EQ(push->osunityaccount(), "80000");
        EXPECT_FALSE(push->msgdata(0).msgcontent().empty());
    }
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{1, 2})) << "an agent takes the consultation, then it ends";
    EXPECT_EQ(answers, (std::vector<std::uint64_t>{1, 2})) << "the greeting and the answer";

    SyncMsgInner sync;
    sync.set_version("1,2");
    auto stored = WireClient::payload<SyncMsgRespInner>(*user->call(27, sync), key());
    ASSERT_EQ(stored->syncmessages_size(), 2) << "the desk's messages are kept like any other";
    EXPECT_EQ(stored->syncmessages(0).zkqevent(), 53u);

    ZKQDataInner wrongDesk;
    wrongDesk.set_zkqevent(1);
    wrongDesk.set_osunityaccount("80001");
    EXPECT_EQ(code(*user, 126, wrongDesk), 560002u);
}

// The groups seeded to try the group screens on: the own groups of the first
// store's last staff member over two pages, each store's public and verification
// groups found by name and by id, and the colleagues' group.
TEST_F(ImGroupsAndRoomsTest, TheSeededGroupsFillTwoPagesAndAreFoundByNameAndId) {
    start();
    auto staff = signedIn("810006");
    std::vector<std::string> own;
    GetOwnerGroupsInner page;
    // Full pages of 20 split the 29 groups into 20 and 9, and a third request then comes back
    // empty and ends the loop. The limit of three passes keeps the test finite should a border id
    // ever be ignored.
    page.set_pagesize(20);
    for (int pages = 0; pages < 3; ++pages) {
        auto reply = WireClient::payload<GetOwnerGroupsRespInner>(*staff->call(37, page), key());
        ASSERT_TRUE(reply);
        if (reply->groups_size() == 0) break;
        EXPECT_LE(reply->groups_size(), 20);
        for (const auto& group : reply->groups()) own.push_back(group.name());
        page.set_groupid(reply->groups(reply->groups_size() - 1).groupid());
    }
    EXPECT_EQ(own.size(), 29u) << "the store's three groups, its staff group and 25 more";
    for (const char* name :
         {"滨江店同事群", "滨江店健康交流群", "滨江店慢病关爱群", "滨江店药师管理组", "演示群01", "演示群25"})
        EXPECT_NE(std::find(own.begin(), own.end(), name), own.end()) << name;

    struct Search {
        std::uint32_t type;
        const char* keywords;
        std::vector<std::string> ids;
    };
    // A name search matches part of a name across stores, and adding the store narrows it to one
    // group. An id must match in full, so the prefix g7 finds nothing although several ids begin
    // with it.
    const Search searches[] = {
        {2, "健康交流群", {"g7102", "g7202"}},
        {2, "城西店慢病", {"g7203"}},
        {1, "g7103", {"g7103"}},
        {1, "g7", {}},
    };
    for (const Search& search : searches) {
        SearchGroupsInner asked;
        asked.set_searchtype(search.type);
        asked.set_keywords(search.keywords);
        auto found = WireClient::payload<SearchGroupsRespInner>(*staff->call(41, asked), key());
        ASSERT_TRUE(found) << search.keywords;
        std::vector<std::string> ids;
        for (const auto& group : found->groups()) ids.push_back(group.groupid());
        // Sorting makes the check independent of the order in which the service returns matches,
        // so the expected ids above must be written in ascending order.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, search.ids) << search.keywords;
    }

    GetGroupMembersInner members;
    members.set_groupid("g7101");
    auto colleagues = WireClient::payload<GetGroupMembersRespInner>(*staff->call(42, members), key());
    ASSERT_TRUE(colleagues);
    std::vector<std::string> accounts;
    for (const auto& member : colleagues->members()) {
        accounts.push_back(member.member());
        EXPECT_EQ(member.role(), member.member() == "810006" ? 1u : 3u) << member.member();
    }
    // This list is not sorted first, so the order of the reply counts too: ascending by account,
    // with the owner 810006 in its place and not at the front.
    EXPECT_EQ(accounts, (std::vector<std::string>{"810002", "810003", "810004", "810005", "810006", "920001"}))
        << "the colleagues but the demonstration staff member, and one member";
}

// A request to join refused, asked again and agreed: the applicant is told
// each answer by a notice of kind 7 and is a member only after the agreement.
TEST_F(ImGroupsAndRoomsTest, ARefusedRequestLeavesTheApplicantOutAndAnAgreedOneLetsItIn) {
    start();
    auto owner = signedIn("810006");
    auto applicant = signedIn(kStaffB);
    JoinGroupInner join;
    join.set_groupid("g7103");
    join.set_declared("同店药师");
    GetGroupDetailInner detail;
    detail.set_groupid("g7103");
    // Answer 1 refuses and 2 agrees. The refusal has to come first, since a member can no longer
    // ask to join.
    const std::uint32_t answers[] = {1, 2};
    std::size_t told = 0;
    for (std::uint32_t answer : answers) {
        // In the second pass this succeeds only because the refusal closed the first request. A
        // request still pending would give 560005.
        ASSERT_EQ(code(*applicant, 33, join), 200u);
        ConfirmJoinGroupInner reply;
        reply.set_groupid("g7103");
        reply.set_memberid(kStaffB);
        reply.set_confirm(answer);
        ASSERT_EQ(code(*owner, 34, reply), 200u);
        // Pushes accumulate, so each pass awaits one notice more than the last: 1 after the
        // refusal, 2 after the agreement.
        auto notes = notices(*applicant, ++told);
        ASSERT_EQ(notes.size(), told);
        EXPECT_EQ(notes.back()["messageType"], 7);
        EXPECT_EQ(notes.back()["confirm"], answer);
        auto shown = WireClient::payload<GetGroupDetailRespInner>(*owner->call(36, detail), key());
        ASSERT_TRUE(shown);
        // The owner is alone in the group after the refusal, which gives 1, and the agreement
        // raises it to 2.
        EXPECT_EQ(shown->numbers(), answer == 2 ? 2u : 1u) << "after answer " << answer;
    }
    EXPECT_EQ(code(*applicant, 33, join), 590017u) << "a member already";
}

}  // namespace
}  // namespace imtest
