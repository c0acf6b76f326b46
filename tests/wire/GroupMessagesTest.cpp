// Byte vectors of the group requests and replies.
#include "tests/wire/WireBytes.h"

#include "ConfirmInviteJoinGroup.pb.h"
#include "ConfirmJoinGroup.pb.h"
#include "CreateGroup.pb.h"
#include "CreateGroupResp.pb.h"
#include "DeleteGroupMember.pb.h"
#include "DismissGroup.pb.h"
#include "ForbidMemberSpeak.pb.h"
#include "GetGroupDetailResp.pb.h"
#include "GetGroupMembers.pb.h"
#include "GetGroupMembersResp.pb.h"
#include "GetOwnerGroups.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "InviteJoinGroup.pb.h"
#include "JoinGroup.pb.h"
#include "ModifyGroup.pb.h"
#include "ModifyMemberCard.pb.h"
#include "QueryGroupMemberCard.pb.h"
#include "QueryGroupMemberCardResp.pb.h"
#include "QuitGroup.pb.h"
#include "SearchGroups.pb.h"
#include "SearchGroupsResp.pb.h"
#include "SetGroupMessagRule.pb.h"

#include <gtest/gtest.h>

// Setter order does not matter here. Protobuf writes set fields by ascending number, so the
// creator (tag 0x0A, field 1) comes before the name (tag 0x12, field 2) although it was set last.
// A tag is the field number shifted left by three plus the wire type, which is 2 for texts.
TEST(GroupCreation, CreateModifyAndReply) {
    CreateGroupInner create;
    create.set_groupname("g");
    create.set_creator("u1");
    expectWire(create, bytes({0x0A, 0x02, 'u', '1', 0x12, 0x01, 'g'}));

    ModifyGroupInner modify;
    // Setting an empty text still marks the field as present, so tag 0x2A (field 5) goes out with
    // length 0. An unset province would leave the encoding empty.
    modify.set_province("");
    EXPECT_EQ(hex(encode(modify)), "2A 00");

    CreateGroupRespInner reply;
    reply.set_groupid("g8001");
    expectWire(reply, bytes({0x0A, 0x05, 'g', '8', '0', '0', '1'}));
    // The body takes one tag byte, one length byte and five characters, which gives the prefix 07.
    EXPECT_EQ(hex(lengthPrefixed(reply)), "07 0A 05 67 38 30 30 31");
}

// The setters run in exact reverse of the field numbers, from groupdomain (10) down to creator
// (1). The vector therefore proves both the numbering and the ascending output, and renumbering a
// field in the schema breaks it.
TEST(GroupCreation, EveryCreateFieldHasItsTag) {
    CreateGroupInner create;
    create.set_groupdomain("r");
    create.set_mode(1);
    create.set_permission(2);
    create.set_declared("d");
    create.set_scope(1);
    create.set_city("c");
    create.set_province("p");
    create.set_type(1);
    create.set_groupname("n");
    create.set_creator("u");
    expectWire(create, bytes({0x0A, 0x01, 'u',  0x12, 0x01, 'n', 0x18, 0x01, 0x22, 0x01, 'p',  0x2A, 0x01,
                              'c',  0x30, 0x01, 0x3A, 0x01, 'd', 0x40, 0x02, 0x48, 0x01, 0x52, 0x01, 'r'}));
}

// The bytes 0x10 0x05 are field 2 with value 5, which this reply type does not declare. The parser
// keeps such a field aside and writes it back, so decoding and encoding again loses nothing sent
// by a peer with a newer schema.
TEST(GroupCreation, ReplyKeepsAFieldItDoesNotDefine) {
    CreateGroupRespInner reply;
    const std::string wire = bytes({0x0A, 0x02, 'g', '1', 0x10, 0x05});
    ASSERT_TRUE(reply.ParseFromString(wire));
    EXPECT_EQ(reply.groupid(), "g1");
    EXPECT_EQ(hex(encode(reply)), hex(wire));
}

TEST(GroupSearchQuitRemove, Requests) {
    SearchGroupsInner search;
    search.set_keywords("ab");
    search.set_searchtype(2);
    search.set_asker("u1");
    expectWire(search, bytes({0x0A, 0x02, 'u', '1', 0x10, 0x02, 0x1A, 0x02, 'a', 'b'}));

    // An explicit search type of 0 is written as 10 00. Presence is tracked apart from the value,
    // so the receiver can tell a chosen 0 from a type that was not set.
    SearchGroupsInner typeZero;
    typeZero.set_asker("u1");
    typeZero.set_searchtype(0);
    expectWire(typeZero, bytes({0x0A, 0x02, 'u', '1', 0x10, 0x00}));

    QuitGroupInner quit;
    quit.set_groupid("g1");
    quit.set_quitor("u1");
    expectWire(quit, bytes({0x0A, 0x02, 'u', '1', 0x12, 0x02, 'g', '1'}));
}

// The input mixes the members (tag 0x1A) with the two single fields. Parsing collects a, b and c
// in the order of arrival, and encoding then writes fields 1 and 2 first and the members together
// behind them, each with its own tag, since texts cannot be packed.
TEST(GroupSearchQuitRemove, RemovedMembersKeepWireOrder) {
    DeleteGroupMemberInner removal;
    ASSERT_TRUE(removal.ParseFromString(
        bytes({0x1A, 0x01, 'a', 0x0A, 0x01, 'u', 0x1A, 0x01, 'b', 0x12, 0x01, 'g', 0x1A, 0x01, 'c'})));
    ASSERT_EQ(removal.member_size(), 3);
    EXPECT_EQ(removal.member(0), "a");
    EXPECT_EQ(removal.member(1), "b");
    EXPECT_EQ(removal.member(2), "c");
    EXPECT_EQ(hex(encode(removal)),
              hex(bytes({0x0A, 0x01, 'u', 0x12, 0x01, 'g', 0x1A, 0x01, 'a', 0x1A, 0x01, 'b', 0x1A, 0x01, 'c'})));
    // Clear empties the repeated field and also drops the presence of the single fields, which
    // returns the object to the state of a new one.
    removal.Clear();
    EXPECT_EQ(removal.member_size(), 0);
    EXPECT_FALSE(removal.has_groupid());
}

TEST(GroupJoining, RequestsAndAnswers) {
    JoinGroupInner join;
    join.set_joiner("u1");
    join.set_groupid("g1");
    expectWire(join, bytes({0x0A, 0x02, 'u', '1', 0x12, 0x02, 'g', '1'}));
    // Each two-letter text costs four bytes with tag and length, so the body is 8 bytes long.
    EXPECT_EQ(hex(lengthPrefixed(join)), "08 0A 02 75 31 12 02 67 31");

    ConfirmJoinGroupInner answer;
    answer.set_acker("u1");
    answer.set_groupid("g1");
    answer.set_memberid("m1");
    // The answer 0 has to reach the wire as 20 00; a dropped zero could not be told from a request
    // without an answer, as the last block of this test shows.
    answer.set_confirm(0);
    expectWire(answer, bytes({0x0A, 0x02, 'u', '1', 0x12, 0x02, 'g', '1', 0x1A, 0x02, 'm', '1', 0x20, 0x00}));

    // The numbering differs from the join answer above: here the group is field 1 and the
    // confirmation field 3, while there the group is field 2 and the confirmation field 4. Code
    // shared between the two must not assume equal tags.
    ConfirmInviteJoinGroupInner invitation;
    invitation.set_confirm(2);
    invitation.set_invitor("u2");
    invitation.set_groupid("g1");
    expectWire(invitation, bytes({0x0A, 0x02, 'g', '1', 0x12, 0x02, 'u', '2', 0x18, 0x02}));

    ConfirmJoinGroupInner withoutAnswer;
    ASSERT_TRUE(withoutAnswer.ParseFromString(bytes({0x0A, 0x02, 'u', '1'})));
    EXPECT_FALSE(withoutAnswer.has_confirm());
    // The getter yields 0 for a missing answer, the same as for an explicit 0, so a reader has to
    // ask has_confirm first.
    EXPECT_EQ(withoutAnswer.confirm(), 0u);
}

TEST(GroupMemberCard, QueryAndCard) {
    QueryGroupMemberCardInner query;
    query.set_belong("g1");
    query.set_memberid("m1");
    expectWire(query, bytes({0x0A, 0x02, 'm', '1', 0x12, 0x02, 'g', '1'}));

    // Speak state and role sit at fields 7 (0x38) and 8 (0x40); the unset fields between them and
    // the member leave no trace in the bytes.
    QueryGroupMemberCardRespInner card;
    card.set_member("m1");
    card.set_speakstate(1);
    card.set_role(3);
    expectWire(card, bytes({0x0A, 0x02, 'm', '1', 0x38, 0x01, 0x40, 0x03}));
}

// The schema gives the speak state a default of 1, unlike role and sex, which fall back to 0. A
// reader gets 1 from a card that says nothing about it.
TEST(GroupMemberCard, SpeakStateDefaultsToOne) {
    QueryGroupMemberCardRespInner card;
    ASSERT_TRUE(card.ParseFromString(bytes({0x0A, 0x02, 'm', '1'})));
    EXPECT_FALSE(card.has_speakstate());
    EXPECT_EQ(card.speakstate(), 1u);
    EXPECT_EQ(card.role(), 0u);
    EXPECT_EQ(card.sex(), 0u);
    card.set_speakstate(2);
    // Clear puts back the declared default, so the state goes from 2 to 1 and not to 0.
    card.Clear();
    EXPECT_EQ(card.speakstate(), 1u);
}

TEST(GroupListAndDetail, PagesAndDetail) {
    // A page without groups encodes to no bytes at all, and the length prefix 00 is everything
    // that is sent.
    GetOwnerGroupsRespInner emptyPage;
    EXPECT_EQ(hex(lengthPrefixed(emptyPage)), "00");

    GetOwnerGroupsRespInner page;
    // The returned pointer refers to an element owned by the page, so filling it fills the page,
    // and it must not be deleted or used after the page is gone.
    GroupSimpleInfo* group = page.add_groups();
    group->set_groupid("g1");
    group->set_isnotice(2);
    expectWire(*group, bytes({0x0A, 0x02, 'g', '1', 0x28, 0x02}));
    // The group encodes to 6 bytes, 4 for the id and 2 for the notice flag. Wrapped with tag and
    // length it makes a page of 8 bytes, the prefix checked next.
    expectWire(page, bytes({0x0A, 0x06, 0x0A, 0x02, 'g', '1', 0x28, 0x02}));
    EXPECT_EQ(hex(lengthPrefixed(page)), "08 0A 06 0A 02 67 31 28 02");

    GetGroupDetailRespInner detail;
    detail.set_isapplepush(2);
    detail.set_permission(2);
    detail.set_groupname("ab");
    // Tags 0x58 and 0x68 stand for fields 11 and 13, the last numbers that matter here and still
    // within one byte, because a one-byte tag reaches up to field 15.
    expectWire(detail, bytes({0x12, 0x02, 'a', 'b', 0x58, 0x02, 0x68, 0x02}));
    EXPECT_EQ(lengthPrefixed(detail)[0], 0x08);
}

TEST(GroupRequests, DismissInviteAndPaging) {
    DismissGroupInner dismiss;
    // The trailing underscore comes from the protobuf compiler, since operator is a C++ keyword.
    // It affects the accessor names and not the wire.
    dismiss.set_operator_("u");
    dismiss.set_groupid("g");
    expectWire(dismiss, bytes({0x0A, 0x01, 'u', 0x12, 0x01, 'g'}));

    InviteJoinGroupInner invite;
    invite.set_invitor("u");
    invite.set_groupid("g");
    // An empty declared text is sent as 1A 00 between the group and the members, which repeat tag
    // 0x22 once per name.
    invite.set_declared("");
    invite.add_members("a");
    invite.add_members("b");
    invite.add_members("c");
    invite.set_confirm(1);
    expectWire(invite, bytes({0x0A, 0x01, 'u', 0x12, 0x01, 'g', 0x1A, 0x00, 0x22, 0x01, 'a', 0x22, 0x01, 'b', 0x22,
                              0x01, 'c', 0x28, 0x01}));

    GetOwnerGroupsInner firstPage;
    firstPage.set_asker("u");
    // Page size 0 is sent as 18 00. Field 2 was not set and is skipped.
    firstPage.set_pagesize(0);
    expectWire(firstPage, bytes({0x0A, 0x01, 'u', 0x18, 0x00}));
}

TEST(GroupSearchResult, DeclaredIsATextUnlikeIsNotice) {
    SearchGroupsRespInner result;
    // The outer length 5 covers a text at field 5 (2A 01 d) and a zero at field 6 (30 00). That
    // zero still counts as a present member count.
    ASSERT_TRUE(result.ParseFromString(bytes({0x0A, 0x05, 0x2A, 0x01, 'd', 0x30, 0x00})));
    ASSERT_EQ(result.groups_size(), 1);
    EXPECT_EQ(result.groups(0).declared(), "d");
    EXPECT_TRUE(result.groups(0).has_membercount());

    GroupSimpleInfo simple;
    // In this type field 5 is the number isnotice with tag 0x28. The same number arriving as a
    // text has the wrong wire type, so parsing succeeds, treats it as unknown and leaves isnotice
    // unset.
    ASSERT_TRUE(simple.ParseFromString(bytes({0x2A, 0x01, 'd'})));
    EXPECT_FALSE(simple.has_isnotice());
}

TEST(GroupMemberList, RequestReplyAndDefault) {
    GetGroupMembersInner request;
    request.set_pagesize(20);
    request.set_asker("u");
    request.set_groupid("g");
    expectWire(request, bytes({0x0A, 0x01, 'g', 0x12, 0x01, 'u', 0x20, 0x14}));
    EXPECT_EQ(hex(lengthPrefixed(request)), "08 0A 01 67 12 01 75 20 14");

    GetGroupMembersRespInner reply;
    reply.set_groupid("g");
    GroupMemberInner* member = reply.add_members();
    member->set_member("a");
    member->set_speakstate(2);
    member->set_role(3);
    // The member takes 3 + 2 + 2 = 7 bytes. With the group id (3) and the member's own tag and
    // length (2) the reply is 12 bytes long, hence the prefix 0x0C below.
    expectWire(reply, bytes({0x0A, 0x01, 'g', 0x12, 0x07, 0x0A, 0x01, 'a', 0x18, 0x02, 0x20, 0x03}));
    EXPECT_EQ(lengthPrefixed(reply)[0], 0x0C);

    GroupMemberInner speaking;
    // A value equal to the default is still written once it is set, as 18 01. A peer that omits it
    // means the same state, and the getter below returns 1 for it.
    speaking.set_speakstate(1);
    EXPECT_EQ(hex(encode(speaking)), "18 01");
    GroupMemberInner decoded;
    ASSERT_TRUE(decoded.ParseFromString(bytes({0x0A, 0x01, 'a'})));
    EXPECT_FALSE(decoded.has_speakstate());
    EXPECT_EQ(decoded.speakstate(), 1u);
}

// Fields may arrive in any order. The group id between the two members does not end the list, and
// the second member is appended to the first.
TEST(GroupMemberList, GroupIdMayComeBetweenMembers) {
    GetGroupMembersRespInner reply;
    ASSERT_TRUE(
        reply.ParseFromString(bytes({0x12, 0x03, 0x0A, 0x01, 'a', 0x0A, 0x01, 'g', 0x12, 0x03, 0x0A, 0x01, 'b'})));
    EXPECT_EQ(reply.groupid(), "g");
    ASSERT_EQ(reply.members_size(), 2);
    EXPECT_EQ(reply.members(1).member(), "b");
}

TEST(GroupMemberStanding, CardSpeakingRightAndRule) {
    ModifyMemberCardInner card;
    card.set_belong("g");
    card.set_member("a");
    // An empty display name travels as 1A 00, which keeps it distinct from a request that leaves
    // the display name out.
    card.set_display("");
    expectWire(card, bytes({0x0A, 0x01, 'g', 0x12, 0x01, 'a', 0x1A, 0x00}));

    ForbidMemberSpeakInner forbid;
    forbid.set_operator_("u");
    forbid.set_member("a");
    forbid.set_groupid("g");
    forbid.set_forbidstate(2);
    expectWire(forbid, bytes({0x0A, 0x01, 'u', 0x12, 0x01, 'g', 0x1A, 0x01, 'a', 0x20, 0x02}));
    EXPECT_TRUE(forbid.has_operator_());

    SetGroupMessageRuleInner rule;
    rule.set_groupid("g");
    rule.set_isnotice(2);
    rule.set_isapplepush(1);
    expectWire(rule, bytes({0x0A, 0x01, 'g', 0x10, 0x02, 0x18, 0x01}));

    // A rule without the notice field still parses; the absence is visible through has_isnotice
    // alone.
    SetGroupMessageRuleInner withoutNotice;
    ASSERT_TRUE(withoutNotice.ParseFromString(bytes({0x0A, 0x01, 'g'})));
    EXPECT_FALSE(withoutNotice.has_isnotice());
    // The type name carries no package prefix, so code that looks up messages by name has to use
    // this bare form.
    EXPECT_EQ(withoutNotice.GetTypeName(), "SetGroupMessageRuleInner");
}
