// The sandbox's service records and member tags over HTTPS: a window's days
// and records, adding and changing records, the tag lists, setting and
// clearing tags, and the refusals (400 for a malformed window or record, 401
// without a sign-in, 403 for another store's patient, record or a fixed tag).

#include "tests/tools/SandboxServerFixture.h"

#include "platform/net/URLQuery.h"

namespace sandboxtest {

namespace {

// The request helpers send one request as the given session and return the raw reply, so a test
// can check a success or a refusal with the same call. Where a request carries a user or store id,
// it comes from that session, so passing another Session is enough to ask as somebody else.
class SandboxRecordRoutesTest : public SandboxServerFixture {
protected:
    // start and end are fourteen digits, year down to second. They go into the path as given, so a
    // malformed window reaches the server unchanged.
    Reply month(const Session& session, const std::string& patientId, const std::string& start,
                const std::string& end) {
        return client->send(platform::HTTPMethod::GET,
                            "/employees/services?patientId=" + patientId + "&employeeUserId=" + session.userId +
                                "&startDate=" + start + "&endDate=" + end,
                            {}, session);
    }
    Reply add(const Session& session, const std::string& patientId, const std::string& content,
              const std::string& createDate) {
        return client->send(platform::HTTPMethod::POST, "/employees/services/service",
                            {{"patientId", patientId},
                             {"employeeUserId", session.userId},
                             {"content", content},
                             {"createDate", createDate}},
                            session);
    }
    // Names neither patient nor store: the server has to find out from the record's id whether the
    // session may change it.
    Reply change(const Session& session, const std::string& id, const std::string& content) {
        return client->send(platform::HTTPMethod::PUT, "/employees/services/service",
                            {{"id", id}, {"content", content}}, session);
    }
    Reply tags(const Session& session, const std::string& patientId) {
        return client->send(
            platform::HTTPMethod::GET,
            "/tags/patientTags/patient?patientId=" + patientId + "&branchStoreId=" + session.branchStoreId, {},
            session);
    }
    Reply setTag(const Session& session, const std::string& patientId, const std::string& name) {
        return client->send(platform::HTTPMethod::POST, "/tags/patientTags/patient",
                            {{"patientId", patientId}, {"branchStoreId", session.branchStoreId}, {"tagName", name}},
                            session);
    }
    // The values travel in the query here, not in form fields, so they must be escaped.
    // "diet&exercise + rest" becomes "diet%26exercise%20%2B%20rest"; joined raw, the "&" would end
    // the value early and the "+" would be read as a blank.
    Reply clearTag(const Session& session, const std::string& patientId, const std::string& name) {
        return client->send(
            platform::HTTPMethod::DELETE,
            "/tags/patientTags/patient?" +
                platform::URLQuery::build(
                    {{"patientId", patientId}, {"branchStoreId", session.branchStoreId}, {"tagName", name}}),
            {}, session);
    }
    // "name/content/selected" of each tag of the list.
    static std::vector<std::string> tagList(const Reply& reply, const char* key) {
        // Keeps the reply's order, since the test below picks tags out of the result by index.
        std::vector<std::string> found;
        for (const auto& tag : reply.json[key].arrayElements())
            found.push_back(tag["name"].stringValue() + "/" + tag["content"].stringValue() + "/" +
                            std::to_string(tag["selected"].integerValue()));
        return found;
    }
};

TEST_F(SandboxRecordRoutesTest, AWindowsDaysAndRecords) {
    Session session = demo();
    Reply december = month(session, "30001", "20151201000000", "20151231235959");
    ASSERT_TRUE(succeeded(december)) << december.body;
    auto services = ResponseParser::parseServicesModel(december.json);
    EXPECT_EQ(services->dateList, (std::vector<std::string>{"2015-12-05", "2015-12-20"}));
    const auto& fifth = services->servicesDict->at("2015-12-05");
    // Stops the test here on a wrong count, because the lines below index up to the third record.
    ASSERT_EQ(fifth.size(), 3u);
    EXPECT_EQ(fifth[0]->date, "2015-12-05 09:30:00");
    EXPECT_EQ(fifth[0]->title, "血糖测量");
    EXPECT_EQ(fifth[0]->titleColor, "#2ac4fb");
    EXPECT_EQ(fifth[1]->content, "二甲双胍随餐服用");
    // An absent id counts as empty, so both fail the check; changing a record depends on having
    // its id.
    EXPECT_FALSE(fifth[2]->id.value_or("").empty());

    Reply january = month(session, "30001", "20160101000000", "20160131235959");
    EXPECT_EQ(ResponseParser::parseServicesModel(january.json)->dateList, (std::vector<std::string>{"2016-01-03"}));
    // A patient without records in the window gets a successful reply with an empty dateList, not
    // an error.
    Reply empty = month(session, "30002", "20160101000000", "20160131235959");
    ASSERT_TRUE(succeeded(empty));
    EXPECT_TRUE(empty.json["dateList"].arrayElements().empty());

    // One fault per window: a start of thirteen digits, an end written with dashes, and a start in
    // month 13.
    for (const auto& [start, end] :
         std::vector<std::pair<std::string, std::string>>{{"2015120100000", "20151231235959"},
                                                          {"20151201000000", "2015-12-31"},
                                                          {"20151301000000", "20151231235959"}})
        EXPECT_EQ(errorOf(month(session, "30001", start, end)), 400) << start << " " << end;
    // The window is well formed, so the refusal comes from the patient, who belongs to another
    // store.
    EXPECT_EQ(errorOf(month(session, "30004", "20160101000000", "20160131235959")), 403);
    EXPECT_EQ(errorOf(month(Session{"10002", "1001"}, "30001", "20160101000000", "20160131235959")), 401)
        << "not signed in";
}

TEST_F(SandboxRecordRoutesTest, AddingAndChangingRecords) {
    Session session = demo();
    Reply added = add(session, "30002", "测量血压", "20160107081500");
    ASSERT_TRUE(succeeded(added)) << added.body;
    Reply january = month(session, "30002", "20160101000000", "20160131235959");
    auto services = ResponseParser::parseServicesModel(january.json);
    ASSERT_EQ(services->dateList, (std::vector<std::string>{"2016-01-07"}));
    // Refers into services, which must stay alive while record is used; january is reassigned
    // below, but services is not.
    const auto& record = *services->servicesDict->at("2016-01-07")[0];
    EXPECT_EQ(record.content, "测量血压");
    // The time sent as 20160107081500 comes back with separators, in the form the listed records
    // use.
    EXPECT_EQ(record.date, "2016-01-07 08:15:00");
    EXPECT_EQ(record.id, added.json["id"].stringValue());

    // Changing a record to an empty text is accepted, whereas adding one with an empty text is
    // refused below.
    ASSERT_TRUE(succeeded(change(session, *record.id, "")));
    january = month(session, "30002", "20160101000000", "20160131235959");
    EXPECT_EQ(ResponseParser::parseServicesModel(january.json)->servicesDict->at("2016-01-07")[0]->content, "");

    // Three refused additions: an empty text, a time of twelve digits without seconds, and 30
    // February, which has the right length but is no real date.
    EXPECT_EQ(errorOf(add(session, "30002", "", "20160107081500")), 400);
    EXPECT_EQ(errorOf(add(session, "30002", "x", "201601070815")), 400);
    EXPECT_EQ(errorOf(add(session, "30002", "x", "20160230081500")), 400);
    EXPECT_EQ(errorOf(add(session, "30004", "x", "20160107081500")), 403);
    // Sent by hand because add() always includes content; leaving the field out is refused just as
    // an empty one is.
    EXPECT_EQ(errorOf(client->send(platform::HTTPMethod::POST, "/employees/services/service",
                                   {{"patientId", "30002"}, {"createDate", "20160107081500"}}, session)),
              400);

    // A record of another store is not changed.
    Session other = signIn("13800000005", kStaffPassword);
    Reply theirs = month(other, "30004", "20160101000000", "20160131235959");
    const std::string theirId = *ResponseParser::parseServicesModel(theirs.json)->servicesDict->at("2016-01-05")[0]->id;
    EXPECT_EQ(errorOf(change(session, theirId, "改写")), 403);
    // An unknown id is answered with 403 like another store's record, not with 404.
    EXPECT_EQ(errorOf(change(session, "999999", "改写")), 403);
    // The same id and text succeed for the owning store's session, which shows that the 403 above
    // depended on who asked.
    EXPECT_TRUE(succeeded(change(other, theirId, "改写")));
}

TEST_F(SandboxRecordRoutesTest, TheTagListsAndSettingAndClearingTags) {
    Session session = demo();
    Reply list = tags(session, "30001");
    ASSERT_TRUE(succeeded(list)) << list.body;
    // The changeable list names tags the patient does not carry too, with 0 as the last part; the
    // fixed list of patient 30002, who has none, is empty.
    EXPECT_EQ(tagList(list, "patientTagListCanBeModified"),
              (std::vector<std::string>{"hypertension/高血压/0", "diabetes/糖尿病/1", "hyperlipidemia/高血脂/0",
                                        "diet&exercise + rest/饮食&运动 + 休息/1", "copd/慢阻肺/0"}));
    EXPECT_EQ(tagList(list, "patientTagListCanNotBeModified"),
              (std::vector<std::string>{"senior/老会员/1", "insured/医保/1"}));
    EXPECT_TRUE(tagList(tags(session, "30002"), "patientTagListCanNotBeModified").empty());

    ASSERT_TRUE(succeeded(setTag(session, "30002", "copd")));
    ASSERT_TRUE(succeeded(setTag(session, "30002", "copd"))) << "setting twice is setting";
    ASSERT_TRUE(succeeded(clearTag(session, "30001", "diet&exercise + rest")));
    // Index 4 is copd and index 3 the diet tag, as in the full list above. The set and the clear
    // went to different patients, so both lists are fetched again.
    EXPECT_EQ(tagList(tags(session, "30002"), "patientTagListCanBeModified")[4], "copd/慢阻肺/1");
    EXPECT_EQ(tagList(tags(session, "30001"), "patientTagListCanBeModified")[3],
              "diet&exercise + rest/饮食&运动 + 休息/0");

    EXPECT_EQ(errorOf(setTag(session, "30001", "senior")), 403) << "a fixed tag";
    EXPECT_EQ(errorOf(clearTag(session, "30001", "insured")), 403);
    // A name the server does not know gives 404, while a fixed tag is known but refused with 403.
    EXPECT_EQ(errorOf(setTag(session, "30001", "nosuchtag")), 404);
    EXPECT_EQ(errorOf(setTag(session, "30004", "copd")), 403) << "another store's patient";
    EXPECT_EQ(errorOf(tags(session, "30004")), 403);
    // The query leaves out branchStoreId, so only the Session names store 1002. The answer is 403,
    // not the 400 that a request without tagName gets below.
    EXPECT_EQ(errorOf(client->send(platform::HTTPMethod::GET, "/tags/patientTags/patient?patientId=30001", {},
                                   Session{session.userId, "1002"})),
              403)
        << "another store";
    EXPECT_EQ(errorOf(client->send(platform::HTTPMethod::POST, "/tags/patientTags/patient",
                                   {{"patientId", "30001"}, {"branchStoreId", "1001"}}, session)),
              400);
}

}  // namespace

}  // namespace sandboxtest
