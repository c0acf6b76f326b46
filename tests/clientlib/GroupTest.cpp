// The group calls: each call against the fake's canned replies, the
// refusals with their texts, the cuts and defaults before sending, and the
// own groups gathered over pages of 20.

#include "CreateGroup.pb.h"
#include "GetOwnerGroups.pb.h"
#include "GetOwnerGroupsResp.pb.h"
#include "SearchGroups.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/clientlib/FacadeFixture.h"

namespace {

// Signs a device in before each test, then drives its group calls and checks both ends: what the
// completion hands back and what the fake service received. An Outcome records a completion's
// arguments, so a test has to wait for it before reading them. Requests are found by their type
// number and parsed back into the message they were built from. Canned replies answer unless a
// test sets its own responder for a type, as the paging test does for 37.
class GroupTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        signIn();
        groups = device->messageManager();
    }
    template <typename Message>
    Message lastRequest(std::uint32_t type) {
        // The caller has to pair the message with the type number it travels under, as nothing
        // here ties them together. At least one request of that type must already be recorded,
        // because back() is taken without a check; the tests therefore call this after the
        // completion has come. Parse returns 0 on success.
        Message message;
        EXPECT_EQ(MsgLiteBuffer::Parse(&message, requestsOf(type).back().plainData), 0);
        return message;
    }
    std::shared_ptr<RVMessageManagerImplement> groups;
};

TEST_F(GroupTest, RefusesEmptyArgumentsWithTheirTextsBeforeAnyRequest) {
    using Id = Outcome<std::string>;
    using Member = Outcome<std::string, std::string>;
    Outcome<std::shared_ptr<RVGroup>> create, modify, detail;
    Outcome<std::vector<RVGroup>> search;
    Id quit, join, dismiss, option, ackInvite;
    Member remove, ackJoin, forbid;
    Outcome<std::shared_ptr<RVGroupMember>> card;
    Outcome<std::string, std::vector<RVGroupMember>> members;
    Outcome<std::string, std::vector<std::string>> invite;
    // Counted after SetUp has signed in, so the requests of the sign-in are not held against the
    // refusals.
    const std::size_t before = fake.requests().size();
    groups->createGroup(std::make_shared<RVGroup>(), create.completion());
    // With an id but no name, the group passes the first half of the check and is refused by the
    // second.
    auto unnamed = std::make_shared<RVGroup>();
    unnamed->groupId = "g1";
    groups->modifyGroup(unnamed, modify.completion());
    groups->getGroupDetail("", detail.completion());
    groups->searchPublicGroups({}, search.completion());
    groups->quitGroup("", quit.completion());
    groups->joinGroup("", "reason", join.completion());
    groups->deleteGroup("", dismiss.completion());
    groups->setGroupMessageOption({}, option.completion());
    groups->ackInviteJoinGroupRequest("g1", "", 1, ackInvite.completion());
    groups->deleteGroupMember("g1", "", remove.completion());
    groups->ackJoinGroupRequest("", "m1", 1, ackJoin.completion());
    groups->forbidMemberSpeakStatus("g1", "", 2, forbid.completion());
    groups->queryMemberCard("m1", "", card.completion());
    groups->queryGroupMembers("", members.completion());
    groups->inviteJoinGroup("g1", "come", {}, 1, invite.completion());
    ASSERT_TRUE(waitUntil([&] { return invite.calls && members.calls && card.calls && create.calls; }));
    struct Expected {
        const char* name;
        const RVError& error;
        const char* text;
    };
    // All fifteen refusals share the code 170002, so only the text tells one reason from another.
    const Expected expected[] = {
        {"create", create.error(), "群组名称为空"},
        {"modify", modify.error(), "群组ID或名字为空"},
        {"detail", detail.error(), "群组ID为空"},
        {"search", search.error(), "检索内容为空"},
        {"quit", quit.error(), "群组ID为空"},
        {"join", join.error(), "群组ID为空"},
        {"dismiss", dismiss.error(), "群组ID为空"},
        {"option", option.error(), "群组ID为空"},
        {"ack invite", ackInvite.error(), "群组ID或邀请者为空"},
        {"remove", remove.error(), "群组ID或成员为空"},
        {"ack join", ackJoin.error(), "群组ID或成员为空"},
        {"forbid", forbid.error(), "群组ID或成员为空"},
        {"card", card.error(), "群组ID或成员为空"},
        {"members", members.error(), "群组ID为空"},
        {"invite", invite.error(), "群组ID或成员为空"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.error.errorCode, 170002);
        EXPECT_EQ(e.error.errorDescription, e.text);
    }
    // An unchanged count shows that the refusals are made on the device and not by the service.
    EXPECT_EQ(fake.requests().size(), before);
    // A refusal hands back nothing but the error, not what was given.
    EXPECT_FALSE(create.arg<0>());
    // A group with the id "g1" went in, yet the completion's pointer is null.
    EXPECT_FALSE(modify.arg<0>());
    EXPECT_EQ(ackInvite.arg<0>(), "");
    EXPECT_EQ(remove.arg<0>(), "");
    EXPECT_EQ(forbid.arg<0>(), "");
    EXPECT_EQ(invite.arg<0>(), "");
}

TEST_F(GroupTest, CreatesAGroupWithItsCutsAndDefaults) {
    auto group = std::make_shared<RVGroup>();
    std::string name;
    // The character takes three bytes in UTF-8, so the name is 60 characters but 180 bytes long. A
    // cut counted in bytes would give another size than the 150 expected below.
    for (int i = 0; i < 60; ++i) name += "群";
    group->name = name;
    group->declared = std::string(250, 'd');
    group->remark = "备注";
    Outcome<std::shared_ptr<RVGroup>> created;
    groups->createGroup(group, created.completion());
    ASSERT_TRUE(waitFor(created));
    EXPECT_EQ(created.error().errorCode, 200);
    // The completion hands back the very object passed in. The new id and the cut texts are
    // written into it, which is why the checks below read them from group.
    EXPECT_EQ(created.arg<0>(), group);
    EXPECT_EQ(group->groupId, "group-0001");
    EXPECT_EQ(group->declared.size(), 200u);
    EXPECT_EQ(group->name.size(), 50u * 3) << "50 characters of three bytes";
    auto sent = lastRequest<CreateGroupInner>(30);
    EXPECT_EQ(sent.groupname(), group->name);
    // The test leaves type, scope and permission unset, so these three ones are the defaults
    // filled in before sending.
    EXPECT_EQ(sent.type(), 1u);
    EXPECT_EQ(sent.scope(), 1u);
    EXPECT_EQ(sent.permission(), 1u);
    EXPECT_EQ(sent.groupdomain(), "备注") << "the remark as it was written";
}

TEST_F(GroupTest, AnswersEachCallFromTheServicesReply) {
    Outcome<std::shared_ptr<RVGroup>> detail;
    groups->getGroupDetail("g9", detail.completion());
    Outcome<std::vector<RVGroup>> found;
    groups->searchPublicGroups({0, "shift"}, found.completion());
    Outcome<std::shared_ptr<RVGroupMember>> card;
    groups->queryMemberCard("clerk02", "g9", card.completion());
    Outcome<std::string, std::vector<RVGroupMember>> members;
    groups->queryGroupMembers("g9", members.completion());
    Outcome<std::string> quit;
    groups->quitGroup("g9", quit.completion());
    Outcome<std::string, std::string> acked;
    groups->ackJoinGroupRequest("g9", "m1", 2, acked.completion());
    // The six calls are started without waiting in between, so the wait names every outcome and
    // relies on no order among the replies.
    ASSERT_TRUE(waitUntil(
        [&] { return detail.calls && found.calls && card.calls && members.calls && quit.calls && acked.calls; }));
    EXPECT_EQ(detail.error().errorCode, 200);
    EXPECT_EQ(detail.arg<0>()->groupId, "g9");
    // Neither the name nor the owner was passed in, so they can only come from the service's
    // reply.
    EXPECT_EQ(detail.arg<0>()->name, "Night shift");
    EXPECT_EQ(detail.arg<0>()->owner, "clerk01");
    EXPECT_EQ(lastRequest<SearchGroupsInner>(41).searchtype(), 2u) << "0 becomes 2";
    EXPECT_FALSE(found.arg<0>().empty());
    EXPECT_EQ(card.arg<0>()->memberId, "clerk02");
    EXPECT_FALSE(members.arg<1>().empty());
    EXPECT_EQ(quit.arg<0>(), "g9");
    EXPECT_EQ(acked.arg<1>(), "m1");
}

TEST_F(GroupTest, GathersTheOwnGroupsOverThreePagesOfTwenty) {
    // Makes a reply of count groups numbered upward from from: page(20, 20) holds g1020 to g1039.
    // Odd numbers get the notice value 2 and even ones 1, so that both settings occur.
    auto page = [](int from, int count) {
        GetOwnerGroupsRespInner reply;
        for (int i = from; i < from + count; ++i) {
            GroupSimpleInfo* group = reply.add_groups();
            group->set_groupid("g" + std::to_string(1000 + i));
            group->set_name("group " + std::to_string(i));
            group->set_isnotice(i % 2 ? 2 : 1);
        }
        fakeim::Reply answer;
        answer.protodata = codec(reply);
        return answer;
    };
    // Answers the nth request with the nth reply and repeats the last one after that: with four
    // replies a fifth request takes index min(4, 3) = 3. The counter sits behind a shared pointer
    // so that copies of the responder count together and the lambda needs no mutable. The list
    // must not be empty, or size() - 1 would wrap around.
    auto pages = [](std::vector<fakeim::Reply> replies) {
        return [replies, next = std::make_shared<std::size_t>(0)](const fakeim::Received&) {
            return std::vector<fakeim::Reply>{replies.at(std::min((*next)++, replies.size() - 1))};
        };
    };
    // The pages add up to 20 + 20 + 5 + 0 = 45 groups. The third is short, yet a fourth request is
    // expected below: an empty page ends the gathering, a short one does not.
    fake.respond(37, pages({page(0, 20), page(20, 20), page(40, 5), page(45, 0)}));
    Outcome<std::vector<RVGroup>> own;
    groups->queryOwnGroups(own.completion());
    ASSERT_TRUE(waitFor(own));
    EXPECT_EQ(own.error().errorCode, 200);
    ASSERT_EQ(own.arg<0>().size(), 45u);
    EXPECT_EQ(own.arg<0>()[44].groupId, "g1044");
    // Group 1 is odd and was sent with the notice value 2, which reads as false.
    EXPECT_FALSE(own.arg<0>()[1].isNotice);
    const auto asked = requestsOf(37);
    ASSERT_EQ(asked.size(), 4u);
    // Each request names the last group of the page before it, and the first names none. Groups 0
    // to 19 end at g1019, the next twenty at g1039 and the last five at g1044.
    const char* borders[] = {"", "g1019", "g1039", "g1044"};
    for (std::size_t i = 0; i < asked.size(); ++i) {
        GetOwnerGroupsInner request;
        ASSERT_EQ(MsgLiteBuffer::Parse(&request, asked[i].plainData), 0);
        EXPECT_EQ(request.groupid(), borders[i]);
        EXPECT_EQ(request.pagesize(), 20u);
    }

    fakeim::Reply failed;
    failed.code = 590001;
    // This responder has a counter of its own, so the second gathering starts from the first page
    // again and meets the failure on its second request.
    fake.respond(37, pages({page(0, 20), failed}));
    Outcome<std::vector<RVGroup>> broken;
    groups->queryOwnGroups(broken.completion());
    ASSERT_TRUE(waitFor(broken));
    EXPECT_EQ(broken.error().errorCode, 590001);
    // The error arrives together with the groups already gathered, so a caller cannot take a
    // filled list as a sign of success.
    EXPECT_EQ(broken.arg<0>().size(), 20u) << "what came before the failure";
}

}  // namespace
