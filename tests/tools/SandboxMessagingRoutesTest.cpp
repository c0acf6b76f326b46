// The sandbox's member-messaging paths: members by tag and their counts, the
// store's member pages, the reminder texts, the articles and their pages, and
// the mass send as the messaging client sends it (everything in the form)
// with the text messages it costs.

#include "tests/support/HTTPSFixtureServer.h"
#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

// Collects one field of every entry in list order, so callers can check the order as well as the
// content.
std::vector<std::string> texts(const JsonValue& list, const std::string& key) {
    std::vector<std::string> values;
    for (const JsonValue& entry : list.arrayElements()) values.push_back(entry[key].stringValue());
    return values;
}

// Wraps the two request shapes used here: get() sends the session along with a query, massSend()
// posts a form. Tests of requests that name only a store or only an employee call client->send
// directly, without a session.
class SandboxMessagingRoutesTest : public SandboxServerFixture {
protected:
    Reply get(const std::string& pathAndQuery, const Session& session) {
        return client->send(HTTPMethod::GET, pathAndQuery, {}, session);
    }
    // A mass send as the messaging client posts it: no query, the form
    // carrying the common parameters and the staff member's ids.
    Reply massSend(const Session& session, platform::QueryItems form) {
        // The form is taken by value, so what is added here does not shift the positions in the
        // caller's copy, which some tests edit by index.
        form.insert(form.begin(), {{"branchStoreId", session.branchStoreId}, {"employeeUserId", session.userId}});
        for (const auto& item : SandboxClient::commonParameters()) form.push_back(item);
        platform::HTTPRequest request;
        request.method = HTTPMethod::POST;
        request.url = server->baseURL() + "/messages/patients/group";
        request.setFormBody(form);
        // The request goes straight to perform(), so the client certificate is set by hand.
        request.clientCertificate = testsupport::HTTPSFixtureServer::clientCertificate();
        return client->perform(std::move(request));
    }
    // Tests rely on the order of the items: the address is first, then messageId at index 1 and
    // type at index 2. Member ids are written with a comma on both sides, as in ",20001,20002,",
    // while a tag is a bare number.
    static platform::QueryItems textSend(const std::string& addressKey, const std::string& address,
                                         const std::string& sendSMS = "0") {
        return {{addressKey, address}, {"messageId", "501"},
                {"type", "1"},         {"sendSMS", sendSMS},
                {"sendBM", "1"},       {"userData", R"({"user_data": {"user_id": "10001", "isHuanJiao": false}})"}};
    }
    // Names the employee in the query and sends no session. The check is an EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value; after a failed
    // reply the caller's comparison still runs.
    std::int64_t leftCount(const Session& session) {
        Reply reply =
            client->send(HTTPMethod::GET, "/messages/patients/group/leftCount?employeeUserId=" + session.userId);
        EXPECT_TRUE(succeeded(reply)) << reply.body;
        return reply.json["leftCount"].integerValue();
    }
};

TEST_F(SandboxMessagingRoutesTest, TagGroupsAndTheirMembersOfTheOwnStoreOnly) {
    const Session session = demo();
    Reply groups = get("/friends/patients/tags/init", session);
    ASSERT_TRUE(succeeded(groups)) << groups.body;
    const auto types = groups.json["largeTagTypeList"].arrayElements();
    EXPECT_THAT(texts(groups.json["largeTagTypeList"], "content"),
                testing::ElementsAre("会员分组", "慢病标签", "活动标签", "店内同事"));
    EXPECT_THAT(texts(types[0]["tagList"], "type"), testing::ElementsAre("100", "101"));
    // A group without tags is still listed, with an empty array.
    EXPECT_TRUE(types[2]["tagList"].arrayElements().empty());

    Reply diabetes = get("/friends/patients/tags?patientTagType=201", session);
    ASSERT_TRUE(succeeded(diabetes)) << diabetes.body;
    // 20003 belongs to another store, as the mass send's refusals show, and must not turn up here.
    EXPECT_THAT(texts(diabetes.json["patientList"], "userId"), testing::ElementsAre("20001", "20002", "20004"));
    const JsonValue first = diabetes.json["patientList"].arrayElements()[0];
    EXPECT_EQ(first["voipAccount"].stringValue(), "920001");
    EXPECT_EQ(first["patientName"].stringValue(), "陈一");
    EXPECT_TRUE(first["headImgUrl"].kind() == JsonValue::Kind::Null);
    // Type 100 takes in all eight members of the store, the same number that the unpaged member
    // list returns.
    EXPECT_EQ(get("/friends/patients/tags?patientTagType=100", session).json["patientList"].arrayElements().size(), 8u);

    struct Case {
        std::string type;
        std::int64_t count;
        std::int64_t error;
    };
    // 203 is a known tag that no member carries and answers 0, whereas 401 and 999 are errors, so
    // a client can tell an empty tag from one it cannot ask for.
    for (const Case& c : {Case{"100", 8, 0}, Case{"201", 3, 0}, Case{"203", 0, 0}, Case{"401", 0, ErrorCode::notFound},
                          Case{"999", 0, ErrorCode::notFound}}) {
        Reply count = get("/friends/patients/tags/count?patientTagType=" + c.type, session);
        EXPECT_EQ(errorOf(count), c.error) << c.type;
        // An error reply is judged by its code alone; the count in those cases is only a filler.
        if (c.error == 0) {
            EXPECT_EQ(count.json["count"].integerValue(), c.count) << c.type;
        }
    }
    EXPECT_EQ(errorOf(get("/friends/patients/tags?patientTagType=401", session)), ErrorCode::notFound);
    EXPECT_EQ(errorOf(get("/friends/patients/tags", session)), ErrorCode::badRequest);
    EXPECT_EQ(errorOf(get("/friends/patients/tags/init", {"10002", "1001"})), ErrorCode::unauthorized);
    // The employee is signed in, but for store 1001, so naming store 1002 is forbidden; the user
    // without a sign-in just above gets unauthorized.
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET,
                                   "/friends/patients/tags/init?branchStoreId=1002&employeeUserId=" + session.userId)),
              ErrorCode::forbidden);
}

TEST_F(SandboxMessagingRoutesTest, TheStoresMembersComeWholeOrPageByPage) {
    const Session session = demo();
    struct Case {
        std::string query;
        std::vector<std::string> userIds;
    };
    // Page 0 with size 0 returns the whole list. From page 1 on, size 0 means five a page: 20001
    // to 20006 without 20003, then the remaining three. Page 3 lies past the end and is an empty
    // success, not an error. With size 3, page 2 skips three members and starts at 20005.
    const std::vector<Case> cases = {
        {"currentPage=0&size=0", {"20001", "20002", "20004", "20005", "20006", "20007", "20008", "20009"}},
        {"currentPage=1&size=0", {"20001", "20002", "20004", "20005", "20006"}},
        {"currentPage=2&size=0", {"20007", "20008", "20009"}},
        {"currentPage=3&size=0", {}},
        {"currentPage=2&size=3", {"20005", "20006", "20007"}},
    };
    for (const Case& c : cases) {
        Reply page = get("/friends/patients?" + c.query, session);
        ASSERT_TRUE(succeeded(page)) << page.body;
        EXPECT_EQ(texts(page.json["patientList"], "userId"), c.userIds) << c.query;
    }
    // Unlike the notices, where page 0 is refused, this path gives 0 a meaning, so the first bad
    // page is a negative one.
    EXPECT_EQ(errorOf(get("/friends/patients?currentPage=-1", session)), ErrorCode::badRequest);
}

TEST_F(SandboxMessagingRoutesTest, ReminderTextsOfTheStoreWithTheirKinds) {
    // The request names the store by its bare id.
    auto library = [this](const Session& session) {
        // Only the store id is taken from the session, and no employee is named. The callers
        // therefore sign in first, through demo() or signIn(), for the store to be served.
        return client->send(HTTPMethod::GET, "/messages/libs/group?" + session.branchStoreId);
    };
    Reply own = library(demo());
    ASSERT_TRUE(succeeded(own)) << own.body;
    const auto entries = own.json["groupMessageList"].arrayElements();
    EXPECT_THAT(texts(own.json["groupMessageList"], "id"), testing::ElementsAre("501", "502", "503", "504", "505"));
    EXPECT_EQ(entries[0]["type"].integerValue(), 2);
    EXPECT_EQ(entries[2]["type"].integerValue(), 1);
    // The last text has no kind and comes as null, not as a number.
    EXPECT_EQ(entries[4]["type"].kind(), JsonValue::Kind::Null);
    // The second store gets its single text and none of the five above.
    Reply other = library(signIn("13800000005", kStaffPassword));
    EXPECT_THAT(texts(other.json["groupMessageList"], "content"), testing::ElementsAre("城西店的用药提醒。"));
}

TEST_F(SandboxMessagingRoutesTest, ArticleClassesArticlesAndTheirPages) {
    const Session session = demo();
    Reply classes = get("/articles/patientEdu/firstClass", session);
    ASSERT_TRUE(succeeded(classes)) << classes.body;
    std::vector<std::string> names;
    // The classes are plain strings and not objects, so texts(), which reads a key of each entry,
    // does not fit.
    for (const JsonValue& name : classes.json["firstClassList"].arrayElements()) names.push_back(name.stringValue());
    EXPECT_THAT(names, testing::ElementsAre("糖尿病", "高血压", "用药安全"));

    // The query value is 糖尿病, the first class above, as percent-encoded UTF-8.
    Reply articles = get("/articles/patientEdu?firstClass=%E7%B3%96%E5%B0%BF%E7%97%85", session);
    ASSERT_TRUE(succeeded(articles)) << articles.body;
    // Articles come in descending order of id, which puts 601, the one with a picture, at index 2.
    EXPECT_THAT(texts(articles.json["pushMessageList"], "id"), testing::ElementsAre("603", "602", "601"));
    const JsonValue withPicture = articles.json["pushMessageList"].arrayElements()[2];
    EXPECT_EQ(withPicture["readerNum"].stringValue(), "12");
    EXPECT_FALSE(withPicture["imgUrl"].kind() == JsonValue::Kind::Null);
    EXPECT_TRUE(articles.json["pushMessageList"].arrayElements()[1]["imgUrl"].kind() == JsonValue::Kind::Null);
    for (const JsonValue& article : articles.json["pushMessageList"].arrayElements()) {
        EXPECT_THAT(article["linkUrl"].stringValue(), testing::StartsWith(server->outsideURL() + "/sandbox-pages/"));
    }

    const std::string link = withPicture["linkUrl"].stringValue();
    // Only the beginning is compared, so the link may carry more after the id.
    ASSERT_TRUE(link.starts_with(server->outsideURL() + "/sandbox-pages/patient-edu?id=601")) << link;
    SandboxClient outside(server->outsideURL());
    Reply page = outside.sendWithQuery(HTTPMethod::GET, "/sandbox-pages/patient-edu?id=601");
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.body, testing::HasSubstr("糖尿病饮食五要点"));
    EXPECT_EQ(outside.sendWithQuery(HTTPMethod::GET, "/sandbox-pages/patient-edu?id=9").status, 404);

    // The class is a required parameter: leaving it out is an error and does not list every
    // article.
    EXPECT_EQ(errorOf(get("/articles/patientEdu", session)), ErrorCode::badRequest);
}

TEST_F(SandboxMessagingRoutesTest, RequestsNamingOnlyAStoreAreServedWhileSomebodyOfTheStoreIsSignedIn) {
    // Sends no session, so the server has only the path and its query to go by; 0 stands for
    // success.
    auto errorFor = [this](const std::string& pathAndQuery) {
        return errorOf(client->send(HTTPMethod::GET, pathAndQuery));
    };
    const char* const ownStore[] = {
        "/friends/patients/tags/init?branchStoreId=1001",
        "/friends/patients/tags?branchStoreId=1001&patientTagType=201",
        "/friends/patients/tags/count?branchStoreId=1001&patientTagType=201",
        "/friends/patients?branchStoreId=1001&currentPage=0&size=0",
        "/messages/call/minutes/left?branchStoreId=1001",
        "/messages/libs/group?1001",
    };
    // This pass has to run before demo(). The second pass sends the same requests, and the sign-in
    // between them is the only difference.
    for (const char* path : ownStore) EXPECT_EQ(errorFor(path), ErrorCode::unauthorized) << "nobody signed in: " << path;
    demo();
    for (const char* path : ownStore) EXPECT_EQ(errorFor(path), 0) << path;
    // This local variable hides the texts() function for the rest of the test.
    Reply texts = client->send(HTTPMethod::GET, "/messages/libs/group?1001");
    EXPECT_EQ(texts.json["groupMessageList"].arrayElements().size(), 5u);
    // Another store nobody of which is signed in stays closed.
    for (const char* path : {"/friends/patients/tags/init?branchStoreId=1002", "/messages/libs/group?1002",
                             "/friends/patients?branchStoreId=1002&currentPage=0&size=0"}) {
        // Signing in for store 1001 opens that store alone.
        EXPECT_EQ(errorFor(path), ErrorCode::unauthorized) << path;
    }
    // The texts' request names the store bare; no store at all is a bad request.
    EXPECT_EQ(errorFor("/messages/libs/group?branchStoreId=1001"), ErrorCode::badRequest);
    // Without a store the request is malformed, so it is a bad request even though somebody is
    // signed in.
    EXPECT_EQ(errorFor("/friends/patients/tags/init"), ErrorCode::badRequest);
    // The articles are for anyone; the classes' request repeats the common keys in its own content.
    EXPECT_EQ(errorFor("/articles/patientEdu/firstClass?versionType=personal&platform=ios&versionCode=1.0"), 0);
    EXPECT_EQ(errorFor("/articles/patientEdu?firstClass=%E7%B3%96%E5%B0%BF%E7%97%85"), 0);
}

TEST_F(SandboxMessagingRoutesTest, AMassSendIsStoredAndItsTextMessagesCount) {
    const Session session = demo();
    // The allowance is 20 text messages, and each recipient of a send with sendSMS 1 costs one:
    // two picked members leave 18, the eight of tag 100 leave 10.
    EXPECT_EQ(leftCount(session), 20);

    Reply picked = massSend(session, textSend("userIds", ",20001,20002,", "1"));
    ASSERT_TRUE(succeeded(picked)) << picked.body;
    EXPECT_EQ(picked.json["count"].integerValue(), 2);
    EXPECT_EQ(leftCount(session), 18);
    Reply tagged = massSend(session, textSend("tag", "100", "1"));
    ASSERT_TRUE(succeeded(tagged)) << tagged.body;
    EXPECT_EQ(tagged.json["count"].integerValue(), 8);
    EXPECT_EQ(leftCount(session), 10);
    // Without text messages nothing is counted; the next day (its midnight
    // 16 hours after the fixture's clock) starts afresh.
    ASSERT_TRUE(succeeded(massSend(session, textSend("tag", "100"))));
    EXPECT_EQ(leftCount(session), 10);
    // 15 hours on is one hour short of midnight, so the count stands; two more hours make 17, one
    // hour past it, and the full 20 are back.
    now += 15 * 60 * 60;
    EXPECT_EQ(leftCount(session), 10);
    now += 2 * 60 * 60;
    EXPECT_EQ(leftCount(session), 20);

    platform::QueryItems article = textSend("userIds", ",20004,");
    // Index 1 is messageId and index 2 is type. With type 2 the id is looked up among the
    // articles, where 601 exists and 9 does not; the 501 it replaces is a reminder text, sent with
    // type 1.
    article[1].second = "601";
    article[2].second = "2";
    EXPECT_TRUE(succeeded(massSend(session, article)));
    article[1].second = "9";
    EXPECT_EQ(errorOf(massSend(session, article)), ErrorCode::notFound);
}

TEST_F(SandboxMessagingRoutesTest, AMassSendIsRefusedWhenMalformedOrNotTheStaffMembers) {
    const Session session = demo();
    struct Case {
        std::string what;
        platform::QueryItems form;
        std::int64_t error;
    };
    // Works on a copy, so good stays unchanged for the next case. A key the form does not have
    // changes nothing, and such a case would then be accepted like good itself.
    auto with = [](platform::QueryItems form, const std::string& key, const std::string& value) {
        for (auto& item : form)
            if (item.first == key) item.second = value;
        return form;
    };
    const platform::QueryItems good = textSend("userIds", ",20001,");
    platform::QueryItems both = good;
    both.push_back({"tag", "100"});
    platform::QueryItems neither = good;
    // Removes the first item, which is the address.
    neither.erase(neither.begin());
    // The rows share one server and one allowance, so their order counts. The refused rows cost
    // nothing, and the last three go from 20 to 12 to 4, after which eight more no longer fit. One
    // member of another store is enough to refuse a whole send, even next to a member of the
    // sender's own store.
    const std::vector<Case> cases = {
        {"type", with(good, "type", "4"), ErrorCode::badRequest},
        {"sendSMS", with(good, "sendSMS", "yes"), ErrorCode::badRequest},
        {"ids without commas", with(good, "userIds", "20001"), ErrorCode::badRequest},
        {"empty ids", with(good, "userIds", ",,"), ErrorCode::badRequest},
        {"userData", with(good, "userData", R"({"user": 1})"), ErrorCode::badRequest},
        {"messageId", with(good, "messageId", ""), ErrorCode::badRequest},
        {"tag and ids", both, ErrorCode::badRequest},
        {"no address", neither, ErrorCode::badRequest},
        {"another store's member", with(good, "userIds", ",20001,20003,"), ErrorCode::forbidden},
        {"no such member", with(good, "userIds", ",29999,"), ErrorCode::notFound},
        {"another store's tag", textSend("tag", "400"), ErrorCode::notFound},
        {"eight text messages of twenty", textSend("tag", "100", "1"), 0},
        {"eight more", textSend("tag", "100", "1"), 0},
        {"eight with four left", textSend("tag", "100", "1"), ErrorCode::tooManyRequests},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(massSend(session, c.form)), c.error) << c.what;
    // The refused send took none of the four that were left: a send goes out whole or not at all.
    EXPECT_EQ(leftCount(session), 4);

    EXPECT_EQ(errorOf(massSend({"10002", "1001"}, good)), ErrorCode::unauthorized);
    // A signed-in employee with another store's id is forbidden, while the user in the line above,
    // who never signed in, is unauthorized.
    EXPECT_EQ(errorOf(massSend({session.userId, "1002"}, good)), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/messages/patients/group/leftCount")), ErrorCode::badRequest);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/messages/patients/group/leftCount?employeeUserId=10002")),
              ErrorCode::unauthorized);
}

}  // namespace
