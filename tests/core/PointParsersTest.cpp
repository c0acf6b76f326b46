/*
 * Tests the parsers for point records, missions, the income summary and settlement methods. JSON
 * text is parsed, handed to one ResponseParser function, and the resulting models are compared by
 * value with the expected ones. Numbers sent as text, flags sent as booleans and missing keys
 * appear throughout, since the models must come out the same whichever form a reply uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

TEST(ParsePointLists, EachParserReadsItsOwnListKey) {
    // One reply holds both lists and goes to both parsers, so a parser that read the other's key
    // would return the wrong records. It also mixes forms: userId 8 becomes "8", point "5" becomes
    // 5 and type 1.0 becomes 1.
    const char* reply = R"({"success":true,
        "page":{"pageSize":10,"totalCount":12,"totalPage":2,"currentPage":1,"beginIndex":0,
                "hasPrePage":false,"hasNextPage":true},
        "employeePointList":[
          {"userId":"e-7","createDate":"2016-11-20 09:12:45","content":"完成会员建档","status":1,"point":10,"type":2},
          {"userId":8,"createDate":"2016-11-21","content":"血糖测量","status":"0","point":"5","type":1.0}],
        "patientPointList":[
          {"userId":"m-3","createDate":"2016-11-22","content":"签到","status":1,"point":1,"type":3}]})";
    auto [employeeRecords, employeePage] = ResponseParser::parseEmployeePointList(JsonValue::parse(reply));
    // These models are filled by position: user, content, date, status, point, type. Content comes
    // before the date here, the reverse of the reply.
    EXPECT_EQ(values(employeeRecords),
              (std::vector<PointModel>{{"e-7", "完成会员建档", "2016-11-20 09:12:45", 1, 10, 2},
                                       {"8", "血糖测量", "2016-11-21", 0, 5, 1}}));
    EXPECT_EQ(employeePage, Page(10, 12, 2, 1, 0, false, true));

    auto [memberRecords, memberPage] = ResponseParser::parsePatientPointList(JsonValue::parse(reply));
    EXPECT_EQ(values(memberRecords), (std::vector<PointModel>{{"m-3", "签到", "2016-11-22", 1, 1, 3}}));
    // The page is common to both lists, so both parsers must read the same one.
    EXPECT_EQ(memberPage, employeePage);
}

TEST(ParsePointLists, PageWithoutListGivesAnEmptyList) {
    // The page is still read when the list key is absent, so the current page 2 must survive an
    // empty result.
    auto [records, page] = ResponseParser::parseEmployeePointList(
        JsonValue::parse(R"({"success":true,"page":{"currentPage":2,"hasNextPage":false}})"));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(page.currentPage, 2);
    EXPECT_FALSE(page.hasNextPage);
}

TEST(ParseMissionList, ReadsMissions) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<MissionModel> missions;
    };
    // The second mission sends point "5" and targetNum "30" as text beside a numeric currentNum of
    // 30. A missing targetNum reads as 0, and the mission is kept.
    const std::vector<Case> cases = {
        {"missions",
         R"({"success":true,"taskList":[
               {"point":20,"targetNum":10,"currentNum":3,"content":"本月新增会员10人"},
               {"point":"5","targetNum":"30","currentNum":30,"content":"血糖测量30次"}]})",
         {{.point = 20, .targetNum = 10, .currentNum = 3, .content = "本月新增会员10人"},
          {.point = 5, .targetNum = 30, .currentNum = 30, .content = "血糖测量30次"}}},
        {"mission without target",
         R"({"taskList":[{"point":1,"currentNum":0,"content":"c"}]})",
         {{.point = 1, .targetNum = 0, .currentNum = 0, .content = "c"}}},
        {"no list", R"({"success":true})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(values(ResponseParser::parseMissionList(JsonValue::parse(c.reply))), c.missions);
    }
}

TEST(ParseSettlement, ReadsTheIncomeSummary) {
    struct Case {
        const char* what;
        const char* reply;
        SettlementModel expected;
    };
    // The text "12.50" gives 12.5 and the integer 12 gives 12.0. Both have an exact binary form,
    // so comparing for equality is reliable here. The account keeps its spaces, and a reply
    // without any of the keys gives zeros and empty text.
    const std::vector<Case> cases = {
        {"figures as text and number",
         R"({"success":true,"incomeTotal":"12.50","incomePending":12,"account":"6222 0000 1234 5678","type":2})",
         {.incomeTotal = 12.5, .incomePending = 12.0, .account = "6222 0000 1234 5678", .type = 2}},
        {"no income keys", R"({"success":true})", {.incomeTotal = 0.0, .incomePending = 0.0, .account = "", .type = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser returns a pointer to the model; dereferencing it compares the contents.
        EXPECT_EQ(*ResponseParser::parseSettlement(JsonValue::parse(c.reply)), c.expected);
    }
}

TEST(ParseSettlementMethodList, ReadsTheInUseFlagAsANumber) {
    // isInUse comes as true, "1" and 0 and must be stored as 1, 1 and 0. The id 2 becomes text,
    // while the type "2" becomes a number.
    const char* reply = R"({"success":true,"methodList":[
        {"id":"m-1","account":"13800138000","type":1,"isInUse":true},
        {"id":2,"account":"6222000012345678","type":"2","isInUse":"1"},
        {"id":"m-3","account":"pay@example.cn","type":3,"isInUse":0}]})";
    EXPECT_EQ(
        values(ResponseParser::parseSettlementMethodList(JsonValue::parse(reply))),
        (std::vector<SettlementMethodModel>{{.id = "m-1", .account = "13800138000", .type = 1, .isInUse = 1},
                                            {.id = "2", .account = "6222000012345678", .type = 2, .isInUse = 1},
                                            {.id = "m-3", .account = "pay@example.cn", .type = 3, .isInUse = 0}}));
    // An empty object has no methodList, which gives an empty list.
    EXPECT_TRUE(ResponseParser::parseSettlementMethodList(JsonValue::parse("{}")).empty());
}

}  // namespace
