/*
 * Checks how ResponseParser reads exam results with their page, first-class names, and store and
 * employee rankings. Each test parses a literal reply and compares the resulting models or names
 * with expected ones. The class name tests also redirect the platform log into the fixture,
 * because the parser's log line is part of what they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/Log.h"
#include "tests/core/ModelValues.h"

namespace {

// The two exams send the same fields in different types: questionNum arrives as "10" and 20 but is
// stored as an integer, while rightNum arrives as 8 and "17" but is stored as text.
TEST(ParseExamResultList, ReadsPageAndExams) {
    const char* reply = R"({"success":true,
        "page":{"pageSize":10,"totalCount":2,"totalPage":1,"currentPage":1,"beginIndex":0,
                "hasPrePage":false,"hasNextPage":false},
        "operateList":[
          {"paperTitle":"糖尿病用药基础","questionNum":"10","createTime":"2016-11-18 14:00:00","rightNum":8,
           "url":"https://m.example.cn/exam/result?id=71"},
          {"paperTitle":"高血压患者沟通","questionNum":20,"createTime":"2016-11-19 09:30:00","rightNum":"17",
           "url":""}]})";
    auto [exams, page] = ResponseParser::parseExamResultList(JsonValue::parse(reply));
    EXPECT_EQ(values(exams), (std::vector<ExamResultModel>{{.paperTitle = "糖尿病用药基础",
                                                            .questionNum = 10,
                                                            .createTime = "2016-11-18 14:00:00",
                                                            .rightNum = "8",
                                                            .url = "https://m.example.cn/exam/result?id=71"},
                                                           {.paperTitle = "高血压患者沟通",
                                                            .questionNum = 20,
                                                            .createTime = "2016-11-19 09:30:00",
                                                            .rightNum = "17",
                                                            .url = ""}}));
    // The expected values stand in the order in which the reply lists the page members.
    EXPECT_EQ(page, Page(10, 2, 1, 1, 0, false, false));
}

class ParseFirstClassList : public ::testing::Test {
protected:
    void SetUp() override {
        // The line is copied into a std::string because a string_view does not own its characters.
        // The sink captures this, so it must not stay installed after the fixture is gone.
        platform::Log::setSink([this](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    // Replaces the capturing sink before the fixture is destroyed, so that later log calls do not
    // write into a dead object.
    void TearDown() override { platform::Log::setSink({}); }
    std::vector<std::string> logged;
};

TEST_F(ParseFirstClassList, ReadsClassNamesAndLogsTheList) {
    std::vector<std::string> names = ResponseParser::parseFirstClassList(
        JsonValue::parse(R"({"success":true,"firstClassList":["慢病管理","合理用药","营养膳食"]})"));
    EXPECT_EQ(names, (std::vector<std::string>{"慢病管理", "合理用药", "营养膳食"}));
    ASSERT_EQ(logged.size(), 1u);
    // The list appears in the log as compact JSON, in the form dump writes.
    EXPECT_NE(logged[0].find(R"(["慢病管理","合理用药","营养膳食"])"), std::string::npos);
}

// One element of the wrong type empties the whole result: ["慢病管理",3] gives no names, not just the
// first one.
TEST_F(ParseFirstClassList, MalformedListGivesAnEmptyList) {
    struct Case {
        const char* what;
        const char* reply;
    };
    const std::vector<Case> cases = {
        {"empty array", R"({"firstClassList":[]})"},
        {"missing", R"({"success":true})"},
        {"null", R"({"firstClassList":null})"},
        {"object instead of an array", R"({"firstClassList":{"a":"慢病管理"}})"},
        {"text instead of an array", R"({"firstClassList":"慢病管理"})"},
        {"element that is not a text", R"({"firstClassList":["慢病管理",3]})"},
        {"body that is not JSON", "<html></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the lines of the previous case, so logged[0] below belongs to this one.
        logged.clear();
        EXPECT_TRUE(ResponseParser::parseFirstClassList(JsonValue::parse(c.reply)).empty());
        // The value is logged first, whatever it holds.
        ASSERT_FALSE(logged.empty());
        // rfind with position 0 can match only at the start, so a result of 0 means the line
        // begins with this prefix.
        EXPECT_EQ(logged[0].rfind("firstClassList: ", 0), 0u);
    }
}

// Places are counted from 1 and ignore the data: the second store has the highest count, 9, and
// sends a rank of 7, yet gets rank 2. The rank beside the list is not used for the entries either.
TEST(ParseRankLists, RanksArePlacesInReplyOrder) {
    const char* storeReply = R"({"success":true,"rank":4,"branchStoreStatList":[
        {"branchStoreId":"s-1","branchStoreName":"文三路店","count":5},
        {"branchStoreId":3002,"branchStoreName":"湖墅南路店","count":9,"rank":7},
        {"branchStoreId":"s-3","branchStoreName":"滨江店","count":"5"}]})";
    EXPECT_EQ(
        values(ResponseParser::parseStoreRankList(JsonValue::parse(storeReply))),
        (std::vector<StoreRankModel>{{.branchStoreId = "s-1", .branchStoreName = "文三路店", .count = 5, .rank = 1},
                                     {.branchStoreId = "3002", .branchStoreName = "湖墅南路店", .count = 9, .rank = 2},
                                     {.branchStoreId = "s-3", .branchStoreName = "滨江店", .count = 5, .rank = 3}}));

    // Equal counts do not share a place: both employees have 12 and still get ranks 1 and 2.
    const char* employeeReply = R"({"success":true,"rank":2,"employeeStatList":[
        {"userId":"u-1","realName":"陈静","count":"12"},
        {"userId":"u-2","realName":"赵敏","count":12}]})";
    EXPECT_EQ(values(ResponseParser::parseEmployeeRankList(JsonValue::parse(employeeReply))),
              (std::vector<EmployeeRankModel>{{.userId = "u-1", .realName = "陈静", .count = 12, .rank = 1},
                                              {.userId = "u-2", .realName = "赵敏", .count = 12, .rank = 2}}));
}

// An empty array and an absent key have the same result, so callers need no separate check for a
// missing list.
TEST(ParseRankLists, EmptyOrMissingListsGiveEmptyLists) {
    EXPECT_TRUE(ResponseParser::parseEmployeeRankList(JsonValue::parse(R"({"employeeStatList":[]})")).empty());
    EXPECT_TRUE(ResponseParser::parseStoreRankList(JsonValue::parse(R"({"success":true})")).empty());
}

}  // namespace
