// The group requests, types 30 to 46, through the flat interface to the fake
// service: the fields each one sends, the acting account, the texts of the
// replies and the refusals.

#include <gtest/gtest.h>

#include "ConfirmInviteJoinGroup.pb.h"
#include "ConfirmJoinGroup.pb.h"
#include "CreateGroup.pb.h"
#include "DeleteGroupMember.pb.h"
#include "DismissGroup.pb.h"
#include "ForbidMemberSpeak.pb.h"
#include "GetGroupDetail.pb.h"
#include "GetGroupDetailResp.pb.h"
#include "GetGroupMembers.pb.h"
#include "GetOwnerGroups.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "InviteJoinGroup.pb.h"
#include "JoinGroup.pb.h"
#include "ModifyGroup.pb.h"
#include "ModifyMemberCard.pb.h"
#include "QueryGroupMemberCard.pb.h"
#include "QuitGroup.pb.h"
#include "SearchGroups.pb.h"
#include "SetGroupMessagRule.pb.h"
#include "tests/servicecore/ClientFixture.h"

namespace {

// The names stand in the order the invitation must carry them, and a null ends the list. The count
// given beside it is 2, so both names are read before the null is reached.
const char* const kTwoMembers[] = {"clerk02", "clerk03", nullptr};

// Builds the table shared by the three tests that send, withhold or refuse requests. A row holds a
// label, the request type, a callable that makes the flat call with the client number it is given,
// the expected request body, the callback slot and the text expected there. The body is built
// field by field, so a field without a setter here is one the client must leave out, and a zero or
// empty value with a setter is one it must send.
std::vector<RequestCase> groupCases() {
    std::vector<RequestCase> cases;

    // The call passes an empty text after the province, a null after the scope and an empty text
    // at the end, and none of the three has a setter here: creating a group leaves out empty texts
    // just as it does null ones.
    CreateGroupInner create;
    // The creator is no argument of the call. It is the signed-in account, which the library fills
    // in itself, as it does for the operator, quitor, joiner, acker, invitor, asker and deletor in
    // later rows.
    create.set_creator(kUser);
    create.set_groupname("Night shift");
    create.set_type(1);
    create.set_province("Zhejiang");
    create.set_scope(100);
    create.set_permission(2);
    create.set_mode(1);
    cases.push_back({"create", 30,
                     [](std::uint32_t* n) {
                         return KWBClient::createGroup(n, "Night shift", 1, "Zhejiang", "", 100, nullptr, 2, 1, "");
                     },
                     codec(create), "onCreateGroup", "group-0001"});

    // Two kinds of number are told apart here. The type 0xFFFFFFFF and the mode 0x80000000 have
    // their top bit set, so they are negative when read as signed, and they are left out of the
    // message. The scope 0 and the permission 0 are real values and must be sent.
    CreateGroupInner createBare;
    createBare.set_creator(kUser);
    createBare.set_groupname("No type");
    createBare.set_scope(0);
    createBare.set_permission(0);
    createBare.set_groupdomain("shop");
    cases.push_back({"create without type or mode", 30,
                     [](std::uint32_t* n) {
                         // The null and empty texts in the middle are dropped, while the last
                         // argument, empty in the row before, now arrives as the group domain.
                         return KWBClient::createGroup(n, "No type", 0xFFFFFFFFu, nullptr, nullptr, 0, "", 0,
                                                       0x80000000u, "shop");
                     },
                     codec(createBare), "onCreateGroup", "group-0001"});

    DismissGroupInner dismiss;
    // The trailing underscore comes from the protobuf compiler, which renames a field called
    // operator because that is a C++ keyword.
    dismiss.set_operator_(kUser);
    dismiss.set_groupid("group-0001");
    // The empty last member means that the slot gets no text with the result. The other rows whose
    // reply carries no data expect the same.
    cases.push_back({"dismiss", 31, [](std::uint32_t* n) { return KWBClient::dismissGroup(n, "group-0001"); },
                     codec(dismiss), "onDismissGroup", ""});

    QuitGroupInner quit;
    quit.set_quitor(kUser);
    quit.set_groupid("group-0001");
    cases.push_back({"quit", 32, [](std::uint32_t* n) { return KWBClient::quitGroup(n, "group-0001"); }, codec(quit),
                     "onQuitGroup", ""});

    // The reason is passed as an empty text and the expected message has none, so an empty reason
    // counts as no reason. The invitation below treats its empty declaration the other way.
    JoinGroupInner join;
    join.set_joiner(kUser);
    join.set_groupid("group-0003");
    cases.push_back({"join without a reason", 33,
                     [](std::uint32_t* n) { return KWBClient::joinGroup(n, "group-0003", ""); }, codec(join),
                     "onJoinGroup", ""});

    ConfirmJoinGroupInner confirmJoin;
    confirmJoin.set_acker(kUser);
    confirmJoin.set_groupid("group-0001");
    confirmJoin.set_memberid("clerk04");
    // The answer 0 is set explicitly because it is an answer in itself. If the client skipped
    // zeros, the service could not tell it from a missing field.
    confirmJoin.set_confirm(0);
    cases.push_back({"answer an application", 34,
                     [](std::uint32_t* n) { return KWBClient::replyRequestJoinGroup(n, "group-0001", "clerk04", 0); },
                     codec(confirmJoin), "onReplyRequestJoinGroup", ""});

    InviteJoinGroupInner invite;
    invite.set_invitor(kUser);
    invite.set_groupid("group-0001");
    // The declaration is set to an empty text on purpose: this request passes an empty text on, so
    // the field is present with length 0. Only a null would mean that there is none.
    invite.set_declared("");
    invite.add_members("clerk02");
    invite.add_members("clerk03");
    invite.set_confirm(1);
    cases.push_back(
        {"invite two with an empty declaration", 35,
         [](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "group-0001", "", kTwoMembers, 2, 1); },
         codec(invite), "onInviteJoinGroup", ""});

    // The JSON is written compactly here, although the library's own text has line breaks, as the
    // empty detail further down shows. The remark in it is not a field of the reply by that name
    // but is made from the group domain, which the last test of the suite covers.
    GetGroupDetailInner detail;
    detail.set_asker(kUser);
    detail.set_groupid("group-0001");
    cases.push_back(
        {"detail", 36, [](std::uint32_t* n) { return KWBClient::queryGroupDetail(n, "group-0001"); }, codec(detail),
         "onQueryGroupDetail",
         R"({"createdate":"2026-01-02 03:04:05","declared":"Pharmacists on nights","name":"Night shift",)"
         R"("owner":"clerk01","type":1,"province":"Zhejiang","city":"Hangzhou","remark":"6I2v5bqX","scope":100,)"
         R"("numbers":12,"isNotice":1,"apple":0,"permission":2})"});

    // A null border asks for the first page, so the expected message has the page size 20 but no
    // group id to continue from.
    GetOwnerGroupsInner own;
    own.set_asker(kUser);
    own.set_pagesize(20);
    // The second group of the expected text has nothing but its id. Fields that a stored group
    // lacks are left out of the JSON instead of being filled with zeros or empty texts.
    cases.push_back({"own groups, first page", 37,
                     [](std::uint32_t* n) { return KWBClient::queryOwnGroup(n, nullptr, 20); }, codec(own),
                     "onQueryOwnGroup",
                     R"({"groups":[{"groupId":"group-0001","name":"Night shift","owner":"clerk01","permission":2,)"
                     R"("isNotice":1,"scope":100,"numbers":12,"createdate":"2026-01-02 03:04:05"},)"
                     R"({"groupId":"group-0002"}]})"});

    ForbidMemberSpeakInner forbid;
    forbid.set_operator_(kUser);
    forbid.set_groupid("group-0001");
    forbid.set_member("clerk02");
    forbid.set_forbidstate(2);
    cases.push_back({"forbid", 38,
                     [](std::uint32_t* n) { return KWBClient::forbidMemberSpeakGroup(n, "group-0001", "clerk02", 2); },
                     codec(forbid), "onForbidMemberSpeakGroup", ""});

    // No acting account is set, unlike in the dismissal: this message names only the group and
    // what changes. The empty name is sent as an empty text, while the null province and the null
    // after the scope are left out, so null means leave as it is and empty means a value.
    ModifyGroupInner modify;
    modify.set_groupid("group-0001");
    modify.set_groupname("");
    modify.set_type(2);
    modify.set_city("Ningbo");
    modify.set_scope(50);
    modify.set_permission(1);
    cases.push_back({"modify with an empty name", 39,
                     [](std::uint32_t* n) {
                         return KWBClient::modifyGroup(n, "group-0001", "", 2, nullptr, "Ningbo", 50, nullptr, 1);
                     },
                     codec(modify), "onModifyGroup", ""});

    // The invitor here is the other person, taken from the argument. Putting the signed-in account
    // there would answer the wrong invitation, and the message has no other place where the
    // account is named.
    ConfirmInviteJoinGroupInner confirmInvite;
    confirmInvite.set_groupid("group-0009");
    confirmInvite.set_invitor("clerk09");
    confirmInvite.set_confirm(1);
    cases.push_back({"answer an invitation", 40,
                     [](std::uint32_t* n) { return KWBClient::replyInviteJoinGroup(n, "group-0009", "clerk09", 1); },
                     codec(confirmInvite), "onReplyInviteJoinGroup", ""});

    // The account goes out as the asker, and the reply's group keeps only the fields it came with,
    // so the text has no notice flag or creation date.
    SearchGroupsInner search;
    search.set_asker(kUser);
    search.set_searchtype(2);
    search.set_keywords("shift");
    cases.push_back({"search", 41, [](std::uint32_t* n) { return KWBClient::searchPublicGroups(n, 2, "shift"); },
                     codec(search), "onSearchPublicGroup",
                     R"({"groups":[{"groupId":"group-0003","name":"Day shift","owner":"clerk02","permission":1,)"
                     R"("declared":"Open to all","scope":50,"numbers":3}]})"});

    // The second argument is the member after whom the page starts, and it goes out as memacc. In
    // the expected text the second member has only the account, as absent fields are again left
    // out.
    GetGroupMembersInner members;
    members.set_groupid("group-0001");
    members.set_asker(kUser);
    members.set_memacc("clerk05");
    members.set_pagesize(50);
    cases.push_back({"members after a border", 42,
                     [](std::uint32_t* n) { return KWBClient::queryGroupMembers(n, "group-0001", "clerk05", 50); },
                     codec(members), "onQueryGroupMember",
                     R"({"groupid":"group-0001","members":[{"nickName":"Wang","member":"clerk01","speakState":1,)"
                     R"("role":1,"sex":2},{"member":"clerk02"}]})"});

    DeleteGroupMemberInner remove;
    remove.set_deletor(kUser);
    remove.set_groupid("group-0001");
    // The message holds a list of members, while the flat call takes a single name, so the list
    // has exactly one entry.
    remove.add_member("clerk02");
    cases.push_back({"delete a member", 43,
                     [](std::uint32_t* n) { return KWBClient::deleteGroupMember(n, "group-0001", "clerk02"); },
                     codec(remove), "onDeleteGroupMember", ""});

    // The member goes out as memberid and the group as belong, with no asker. The call takes the
    // group first and the member second, so swapped arguments would still compile and show only in
    // this comparison.
    QueryGroupMemberCardInner card;
    card.set_memberid("clerk02");
    card.set_belong("group-0001");
    cases.push_back({"member card", 44,
                     [](std::uint32_t* n) { return KWBClient::queryGroupMemberCard(n, "group-0001", "clerk02"); },
                     codec(card), "onQueryGroupMemberCard",
                     R"({"display":"Li","groupid":"group-0001","mail":"li@example.com","member":"clerk02",)"
                     R"("phone":"13800000000","remark":"keys","speakState":2,"role":3,"sex":1})"});

    // Here the call takes the member first and the group last, the reverse of the card query
    // above. The empty display name is sent, which lets a name be cleared, and the two nulls
    // between it and the remark are left out.
    ModifyMemberCardInner modifyCard;
    modifyCard.set_belong("group-0001");
    modifyCard.set_member("clerk02");
    modifyCard.set_display("");
    modifyCard.set_remark("night keys");
    cases.push_back({"modify a card", 45,
                     [](std::uint32_t* n) {
                         return KWBClient::modifyGroupMemberCard(n, "clerk02", "", nullptr, nullptr, "night keys",
                                                                 "group-0001");
                     },
                     codec(modifyCard), "onModifyGroupMemberCard", ""});

    // The two switches get different values, 0 and 1, so that a mix-up between them is noticed.
    // The 0 has to be present in the message, since it switches something off.
    SetGroupMessageRuleInner rule;
    rule.set_groupid("group-0001");
    rule.set_isnotice(0);
    rule.set_isapplepush(1);
    cases.push_back({"message rule", 46,
                     [](std::uint32_t* n) { return KWBClient::setGroupMessageRule(n, "group-0001", 0, 1); },
                     codec(rule), "onSetGroupMessageRule", ""});
    return cases;
}

// Adds nothing to the fixture and only gives these tests a suite name of their own. The fake
// service, the recorder of callbacks and the login helper come from the base.
class GroupRequestsTest : public ClientFixture {};

// The login has to be finished first, since the rows expect the service's replies and the
// signed-in account in the messages.
TEST_F(GroupRequestsTest, EachRequestSendsItsFieldsAndReportsItsReply) {
    loginAndWait();
    expectRequestCases(groupCases());
}

// Runs the same rows without a login of its own, leaving the conditions to the helper, so a row
// added to the table is covered here without further work.
TEST_F(GroupRequestsTest, EachRequestGetsOneLocalResultWhenUnsentOrUnanswered) {
    expectOneLocalResultEach(groupCases());
}

TEST_F(GroupRequestsTest, RequestsBeforeInitialisationAnswer171003) { expectNotInitialised(groupCases()); }

TEST_F(GroupRequestsTest, MissingArgumentsAreRefusedBeforeANumberIsTaken) {
    // One name and then a null. It is valid with a count of 1, and the rows below make it wrong by
    // giving the count 0 or 2 or by leaving out the group.
    const char* const oneMember[] = {"clerk02", nullptr};
    // The list pointer itself is valid but its first entry is null, which is a different case from
    // passing no list at all.
    const char* const noMembers[] = {nullptr};
    // Each row leaves out one thing that its request needs, as a null in some rows and as an empty
    // text in others, since both must be refused. The bare zeros stand for null texts or zero
    // numbers. The rows with a local list capture it by reference, which holds because the list
    // outlives the call. The last row ignores the number it is offered and passes null in its
    // place.
    expectRefused({
        {"create without name", [](std::uint32_t* n) { return KWBClient::createGroup(n, "", 1, 0, 0, 0, 0, 0, 0, 0); }},
        {"dismiss without group", [](std::uint32_t* n) { return KWBClient::dismissGroup(n, nullptr); }},
        {"quit without group", [](std::uint32_t* n) { return KWBClient::quitGroup(n, ""); }},
        {"join without group", [](std::uint32_t* n) { return KWBClient::joinGroup(n, "", "please"); }},
        {"answer without member",
         [](std::uint32_t* n) { return KWBClient::replyRequestJoinGroup(n, "group-0001", "", 1); }},
        {"invite nobody",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "group-0001", nullptr, oneMember, 0, 1); }},
        {"invite without a list",
         [](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "group-0001", nullptr, nullptr, 1, 1); }},
        {"invite more than listed",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "group-0001", nullptr, oneMember, 2, 1); }},
        {"invite an empty list",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "group-0001", nullptr, noMembers, 1, 1); }},
        {"invite into no group",
         [&](std::uint32_t* n) { return KWBClient::inviteJoinGroup(n, "", nullptr, oneMember, 1, 1); }},
        {"detail without group", [](std::uint32_t* n) { return KWBClient::queryGroupDetail(n, ""); }},
        {"forbid without member",
         [](std::uint32_t* n) { return KWBClient::forbidMemberSpeakGroup(n, "group-0001", nullptr, 1); }},
        {"modify without group",
         [](std::uint32_t* n) { return KWBClient::modifyGroup(n, nullptr, "x", 1, 0, 0, 0, 0, 0); }},
        {"answer an invitation without inviter",
         [](std::uint32_t* n) { return KWBClient::replyInviteJoinGroup(n, "group-0001", "", 1); }},
        {"members without group", [](std::uint32_t* n) { return KWBClient::queryGroupMembers(n, "", "x", 1); }},
        {"delete without member", [](std::uint32_t* n) { return KWBClient::deleteGroupMember(n, "group-0001", ""); }},
        {"card without group", [](std::uint32_t* n) { return KWBClient::queryGroupMemberCard(n, nullptr, "x"); }},
        {"modify a card without member",
         [](std::uint32_t* n) { return KWBClient::modifyGroupMemberCard(n, "", "d", 0, 0, 0, "group-0001"); }},
        {"modify a card without group",
         [](std::uint32_t* n) { return KWBClient::modifyGroupMemberCard(n, "clerk02", "d", 0, 0, 0, ""); }},
        {"rule without group", [](std::uint32_t* n) { return KWBClient::setGroupMessageRule(n, "", 1, 1); }},
        {"no client number", [](std::uint32_t*) { return KWBClient::dismissGroup(nullptr, "group-0001"); }},
    });
}

// Paging requests without their border still go out; empty lists and
// replies without fields give what the application can tell apart.
TEST_F(GroupRequestsTest, EmptyRepliesGiveEmptyTexts) {
    loginAndWait();
    // A response without any group, scripted as the answer to the next request of type 37.
    fakeim::Reply noGroupsReply;
    noGroupsReply.protodata = codec(GetOwnerGroupsRespInner());
    fake.script(37, {noGroupsReply});
    GetGroupDetailRespInner noFields;
    fakeim::Reply detail;
    detail.protodata = codec(noFields);  // the length prefix 0 alone
    fake.script(36, {detail});
    fakeim::Reply created;
    // The explicit length 1 is needed, because a string built from the literal alone would end at
    // the zero byte and be empty. The body is thus a message of length 0, with no group id in it.
    created.protodata = std::string("\x00", 1);
    fake.script(30, {created});

    // The four requests go out before any reply is awaited, so each result must be found by its
    // own client number and not by its order.
    std::uint32_t own = 0, found = 0, group = 0, createdNo = 0;
    ASSERT_EQ(KWBClient::queryOwnGroup(&own, "", 10), 0);
    // No border, keyword or search type is given and the request is still accepted. Nothing is
    // scripted for it, so the fake gives its usual answer and only the result code is checked.
    ASSERT_EQ(KWBClient::searchPublicGroups(&found, 0, nullptr), 0);
    ASSERT_EQ(KWBClient::queryGroupDetail(&group, "group-0001"), 0);
    ASSERT_EQ(KWBClient::createGroup(&createdNo, "Empty", 1, 0, 0, 0, 0, 0, 0, 0), 0);

    SlotCall noGroups = recorder().waitFor("onQueryOwnGroup", own);
    EXPECT_EQ(noGroups.reason, 200u);
    EXPECT_EQ(noGroups.text, "") << "an empty page is no text, not an empty array";
    // A detail without fields still gives a JSON object, printed as a brace, a line break and a
    // brace, while a missing group id gives an empty text.
    EXPECT_EQ(recorder().waitFor("onQueryGroupDetail", group).text, "{\n}");
    EXPECT_EQ(recorder().waitFor("onCreateGroup", createdNo).text, "");
    EXPECT_EQ(recorder().waitFor("onSearchPublicGroup", found).reason, 200u);

    // Read after the results have arrived, so the request is certain to be in the fake's list.
    GetOwnerGroupsInner sentOwn = parsed<GetOwnerGroupsInner>(requestsOf(37).back().plainData);
    EXPECT_FALSE(sentOwn.has_groupid()) << "no border";
    SearchGroupsInner sentSearch = parsed<SearchGroupsInner>(requestsOf(41).back().plainData);
    EXPECT_EQ(sentSearch.asker(), kUser);
    EXPECT_EQ(sentSearch.searchtype(), 0u);
    EXPECT_FALSE(sentSearch.has_keywords());
}

// The remark is the base64 of the group domain's bytes, however long.
TEST_F(GroupRequestsTest, TheRemarkIsBase64OfTheGroupDomain) {
    loginAndWait();
    struct Case {
        std::string domain;
        std::string remark;
    };
    // The rows cover the three padding cases: one byte ends in two equals signs, two bytes in one,
    // three bytes in none. The bytes 00 FF need their explicit length and give the six-bit values
    // 0, 15 and 60, which are A, P and 8. The last row leaves its remark empty because the loop
    // checks it by size.
    const Case cases[] = {{"", ""},
                          {"a", "YQ=="},
                          {"ab", "YWI="},
                          {"abc", "YWJj"},
                          {std::string("\0\xff", 2), "AP8="},
                          {std::string(3000, 'x'), ""}};
    for (const Case& c : cases) {
        GetGroupDetailRespInner reply;
        reply.set_groupdomain(c.domain);
        fakeim::Reply answer;
        answer.protodata = codec(reply);
        // One reply is scripted per round, just before the query that uses it up.
        fake.script(36, {answer});
        std::uint32_t clientNo = 0;
        ASSERT_EQ(KWBClient::queryGroupDetail(&clientNo, "group-0001"), 0);
        std::string remark = jsonMember(recorder().waitFor("onQueryGroupDetail", clientNo).text, "remark");
        // 3000 bytes are 1000 groups of three, so the text has 4000 characters and no padding. Its
        // first group, xxx, becomes eHh4.
        if (c.domain.size() == 3000) {
            EXPECT_EQ(remark.size(), 4000u);
            EXPECT_EQ(remark.substr(0, 4), "eHh4");
        } else {
            EXPECT_EQ(remark, c.remark);
        }
    }
}

}  // namespace
