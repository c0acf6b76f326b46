// The sandbox's knowledge and exam paths: the seeded classes, lessons,
// sections and exam records, paging, the pages they lead to, and who may ask.

#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

using namespace sandboxtest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Asks the sandbox for knowledge and exam data over its HTTP client, checks the JSON replies, and
// then opens the page addresses those replies carry. A test first obtains a Session, from demo()
// or signIn(), since the server decides by it who may ask; get() sends that session along, while
// page() sends none. The list tests walk the pages in order and add up what they receive, so their
// totals check the paging as well as the seeded data. The last test runs a table of requests that
// have to be refused, with the error code expected for each.
class KnowledgeSandboxTest : public SandboxServerFixture {
protected:
    Reply get(const Session& session, const std::string& pathAndQuery) {
        return client->send(platform::HTTPMethod::GET, pathAndQuery, {}, session);
    }
    // A page the sandbox serves, by its full address.
    Reply page(const std::string& url) {
        // Addresses in replies are absolute, while the client takes the origin and the rest
        // separately. A search with rfind from position 0 can match only at the very start, so it
        // serves as a prefix test, and substr then leaves just the path and query.
        const std::string origin = server->outsideURL();
        EXPECT_EQ(url.rfind(origin, 0), 0u) << url;
        return SandboxClient(origin).sendWithQuery(platform::HTTPMethod::GET, url.substr(origin.size()));
    }
    static std::vector<std::string> texts(const JsonValue& list, const char* key) {
        std::vector<std::string> values;
        for (const JsonValue& item : list.arrayElements()) values.push_back(item[key].stringValue());
        return values;
    }
};

TEST_F(KnowledgeSandboxTest, ClassesLessonsAndSections) {
    Session session = demo();
    Reply classes = get(session, "/articles/knowledge/firstClass");
    ASSERT_TRUE(succeeded(classes)) << classes.body;
    std::vector<std::string> names;
    for (const JsonValue& name : classes.json["firstClassList"].arrayElements()) names.push_back(name.stringValue());
    EXPECT_THAT(names, ElementsAre("首页", "糖尿病", "高血压"));

    std::size_t listed = 0;
    // 23 lessons at 10 a page come as 10, 10 and 3, so hasNextPage is true on pages 1 and 2 and
    // false on page 3.
    for (int number = 1; number <= 3; ++number) {
        // The class name has to be percent-encoded UTF-8 in the query; this one is 首页, and the
        // later request encodes 糖尿病 the same way.
        Reply lessons = get(session, "/articles/knowledge/lessons?firstClass=%E9%A6%96%E9%A1%B5&currentPage=" +
                                         std::to_string(number) + "&size=10");
        ASSERT_TRUE(succeeded(lessons)) << lessons.body;
        listed += lessons.json["lessonList"].arrayElements().size();
        // The recommended lessons come with each page of this class, not just the first, which is
        // why the carousel test sees them twice after loading more.
        EXPECT_THAT(texts(lessons.json["recommendList"], "lessonName"),
                    ElementsAre("慢病管理入门", "药师沟通技巧", "合理用药指南"));
        // The empty picture address is seeded on purpose for the screens: the carousel test
        // expects a placeholder for this second lesson.
        EXPECT_EQ(lessons.json["recommendList"].arrayElements()[1]["imgUrl"].stringValue(), "");
        EXPECT_EQ(lessons.json["page"]["hasNextPage"].boolValue(), number < 3);
    }
    EXPECT_EQ(listed, 23u);

    Reply diabetes =
        get(session, "/articles/knowledge/lessons?firstClass=%E7%B3%96%E5%B0%BF%E7%97%85&currentPage=1&size=10");
    ASSERT_TRUE(succeeded(diabetes)) << diabetes.body;
    const JsonValue lesson = diabetes.json["lessonList"].arrayElements().at(0);
    // The count a lesson announces has to agree with the sections it really has, which the request
    // below finds to be 3 too.
    EXPECT_EQ(lesson["count"].integerValue(), 3);
    // A class without recommended lessons still succeeds and gives an empty list.
    EXPECT_TRUE(diabetes.json["recommendList"].arrayElements().empty());

    Reply sections = get(session, "/articles/knowledge/sections?lessonId=" + lesson["id"].stringValue() +
                                      "&employeeUserId=" + session.userId + "&branchStoreId=" + session.branchStoreId);
    ASSERT_TRUE(succeeded(sections)) << sections.body;
    ASSERT_EQ(sections.json["sectionList"].arrayElements().size(), 3u);
    const JsonValue section = sections.json["sectionList"].arrayElements()[0];
    EXPECT_EQ(section["title"].stringValue(), "认识糖尿病 第1节");
    Reply shown = page(section["linkUrl"].stringValue());
    EXPECT_EQ(shown.status, 200);
    EXPECT_THAT(shown.body, HasSubstr("认识糖尿病 第1节"));

    // A well-formed id that no lesson has is notFound here, while an id that is not a number is a
    // badRequest. The page address makes no such difference and answers 404 to both.
    EXPECT_EQ(errorOf(get(session, "/articles/knowledge/sections?lessonId=99999")), ErrorCode::notFound);
    EXPECT_EQ(page(server->outsideURL() + "/sandbox-pages/sections?id=99999").status, 404);
    EXPECT_EQ(page(server->outsideURL() + "/sandbox-pages/sections?id=x").status, 404);
}

TEST_F(KnowledgeSandboxTest, ExamRecordsAreTheStaffMembersOwn) {
    Session session = demo();
    std::vector<std::string> urls;
    for (int number = 1; number <= 2; ++number) {
        Reply exams = get(session, "/exam/user/operateData?userId=" + session.userId +
                                       "&currentPage=" + std::to_string(number) + "&size=10");
        ASSERT_TRUE(succeeded(exams)) << exams.body;
        for (const auto& url : texts(exams.json["operateList"], "url")) urls.push_back(url);
        // 13 records at 10 a page make two pages, 10 and then 3, so only the first has a next
        // page.
        EXPECT_EQ(exams.json["page"]["hasNextPage"].boolValue(), number == 1);
    }
    ASSERT_EQ(urls.size(), 13u);
    // One seeded record has an empty address, so a screen must cope with a record that has no page
    // to open. The first record has one, and it is opened below.
    EXPECT_EQ(std::count(urls.begin(), urls.end(), ""), 1);
    Reply result = page(urls[0]);
    EXPECT_EQ(result.status, 200);
    EXPECT_THAT(result.body, HasSubstr("共20题"));

    // A second signed-in member without records gets a successful empty list. Asking for the first
    // member's records with the same session is forbidden, so the userId in the query has to match
    // who is asking.
    Session other = signIn("13800000003", kStaffPassword);
    Reply none = get(other, "/exam/user/operateData?userId=" + other.userId + "&currentPage=1&size=10");
    ASSERT_TRUE(succeeded(none)) << none.body;
    EXPECT_TRUE(none.json["operateList"].arrayElements().empty());
    EXPECT_EQ(errorOf(get(other, "/exam/user/operateData?userId=" + session.userId + "&currentPage=1&size=10")),
              ErrorCode::forbidden);
}

TEST_F(KnowledgeSandboxTest, BadRequestsAndStrangersAreRefused) {
    Session session = demo();
    // The ids are filled in, yet the server answers unauthorized: carrying ids in a session is not
    // enough without a sign-in.
    const Session stranger{"10002", "1001"};  // not signed in
    struct Case {
        Session session;
        std::string path;
        std::int64_t error;
    };
    const std::vector<Case> cases = {
        {stranger, "/articles/knowledge/firstClass", ErrorCode::unauthorized},
        {session, "/articles/knowledge/lessons?currentPage=1&size=10", ErrorCode::badRequest},
        {session, "/articles/knowledge/lessons?firstClass=x&currentPage=0&size=10", ErrorCode::badRequest},
        {session, "/articles/knowledge/sections?lessonId=abc", ErrorCode::badRequest},
        {session, "/exam/user/operateData?userId=" + session.userId + "&currentPage=1&size=1000",
         ErrorCode::badRequest},
        {stranger, "/exam/user/operateData?userId=10002&currentPage=1&size=10", ErrorCode::unauthorized},
    };
    // The path is printed on a mismatch because all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(errorOf(get(c.session, c.path)), c.error) << c.path;
}

}  // namespace
