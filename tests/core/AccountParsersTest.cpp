/*
 * Feeds JSON replies to the parsers for staff lists, the audit record and the big-V list, and
 * compares what comes out with models written by hand. Most tests walk a table of cases: the reply
 * text goes through JsonValue::parse, then through one ResponseParser function, and the result is
 * compared by value. The cases fix how loosely typed replies are read: numbers and texts convert
 * into each other as the field needs, and missing keys become empty texts, zeros or empty lists.
 * The tests share no state and need neither a server nor an engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

TEST(ParseEmployeeBaseInfoList, ReadsStaffThenMostUsed) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<EmployeeBaseInfoModel> staff;
        std::vector<EmployeeBaseInfoModel> mostUsed;
    };
    const EmployeeBaseInfoModel chen{.userId = "u-1",
                                     .userName = "13800000001",
                                     .realName = "陈静",
                                     .telephone = "13800000001",
                                     .headImg = "https://img.example.cn/head/1.jpg"};
    // The reply sends this userId as the number 2 and leaves out telephone and headImg; the model
    // holds the text "2" and two empty texts.
    const EmployeeBaseInfoModel zhao{
        .userId = "2", .userName = "13800000002", .realName = "赵敏", .telephone = "", .headImg = ""};
    // What an element without any keys turns into. Such an element is kept, so three of them give
    // three models and the list keeps its length.
    const EmployeeBaseInfoModel empty{.userId = "", .userName = "", .realName = "", .telephone = "", .headImg = ""};
    const std::vector<Case> cases = {
        {"both lists, one member of staff in each",
         R"({"success":true,
             "employeeList":[{"userId":"u-1","userName":"13800000001","realName":"陈静","telephone":"13800000001",
                              "headImg":"https://img.example.cn/head/1.jpg"},
                             {"userId":2,"userName":"13800000002","realName":"赵敏"}],
             "employeeMostUsedList":[{"userId":"u-1","userName":"13800000001","realName":"陈静",
                                      "telephone":"13800000001","headImg":"https://img.example.cn/head/1.jpg"}]})",
         {chen, zhao},
         {chen}},
        {"three staff and no most-used list", R"({"employeeList":[{},{},{}]})", {empty, empty, empty}, {}},
        {"no lists", R"({"success":true})", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is ordered: employeeList first, employeeMostUsedList second. Both have the
        // same type, so swapping them would compile.
        auto [staff, mostUsed] = ResponseParser::parseEmployeeBaseInfoList(JsonValue::parse(c.reply));
        // The parser returns pointers to models; values() takes the models out, so that the
        // comparison is of their contents and not of addresses.
        EXPECT_EQ(values(staff), c.staff);
        EXPECT_EQ(values(mostUsed), c.mostUsed);
    }
}

TEST(ParseEmployeeBaseInfoList, StaffInBothListsAreSeparateObjects) {
    auto [staff, mostUsed] = ResponseParser::parseEmployeeBaseInfoList(
        JsonValue::parse(R"({"employeeList":[{"userId":"u-1"}],"employeeMostUsedList":[{"userId":"u-1"}]})"));
    ASSERT_EQ(staff.size(), 1u);
    ASSERT_EQ(mostUsed.size(), 1u);
    // Compares addresses, since the contents are equal: the same person in both lists is two
    // models, and changing one leaves the other as it was.
    EXPECT_NE(staff[0], mostUsed[0]);
}

TEST(ParseAuditInfo, ReadsTheRecordFromTheTopLevel) {
    struct Case {
        const char* what;
        const char* reply;
        AuditInfoModel expected;
    };
    // The record's keys stand beside success and error, and the unrelated "id" there must not end
    // up as the userId. Types are converted both ways: the number 3001 becomes the text "3001" and
    // the text "3" becomes the number 3. A null date reads as an empty text, just like a missing
    // one.
    const std::vector<Case> cases = {
        {"a submitted record",
         R"({"success":true,"error":0,"id":"envelope-id","userId":"u-42","realName":"刘芳","telephone":"13800138000",
             "branchStoreId":3001,"storeName":"仁和大药房（文三路店）","certificateImgType":2,
             "certificateImgUrl":"https://img.example.cn/cert/42.jpg","auditStatus":"3",
             "createDate":"2016-10-08 10:00:00","updateDate":"2016-10-09 11:00:00",
             "auditDate":"2016-10-10 09:00:00","licensedAuditDate":null})",
         {.userId = "u-42",
          .realName = "刘芳",
          .telephone = "13800138000",
          .branchStoreId = "3001",
          .storeName = "仁和大药房（文三路店）",
          .certificateImgType = 2,
          .certificateImgUrl = "https://img.example.cn/cert/42.jpg",
          .auditStatus = 3,
          .createDate = "2016-10-08 10:00:00",
          .updateDate = "2016-10-09 11:00:00",
          .auditDate = "2016-10-10 09:00:00",
          .licensedAuditDate = ""}},
        {"no record keys",
         R"({"success":true})",
         {.userId = "",
          .realName = "",
          .telephone = "",
          .branchStoreId = "",
          .storeName = "",
          .certificateImgType = 0,
          .certificateImgUrl = "",
          .auditStatus = 0,
          .createDate = "",
          .updateDate = "",
          .auditDate = "",
          .licensedAuditDate = ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser gives a model even when the reply has no record keys, so the pointer can be
        // followed in both cases.
        EXPECT_EQ(*ResponseParser::parseAuditInfo(JsonValue::parse(c.reply)), c.expected);
    }
}

TEST(ParseBigVList, ReadsEveryElementAsText) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<std::string> ids;
    };
    // An element that is no plain value still takes its place as an empty text: four elements in,
    // four texts out, in the same order.
    const std::vector<Case> cases = {
        {"numbers and texts", R"({"success":true,"bigVList":[501,"abc"]})", {"501", "abc"}},
        {"objects and arrays give empty texts", R"({"bigVList":["a",{"id":1},[2],null]})", {"a", "", "", ""}},
        {"no list", R"({"success":true})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResponseParser::parseBigVList(JsonValue::parse(c.reply)), c.ids);
    }
}

}  // namespace
