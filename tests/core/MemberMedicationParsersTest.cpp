/*
 * Feeds JSON replies to the parsers of members, their drugs and their health history, and compares
 * the resulting models field by field. Each reply is parsed to a JsonValue, goes through one
 * ResponseParser function, and is copied out by values() so that whole lists compare in one step.
 * The replies mix numbers, texts and flags for the same kind of field, which pins down the
 * conversions as well as the defaults for absent keys. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

TEST(ParseMemberBaseInfoList, ReadsMembers) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<MemberBaseInfoModel> members;
    };
    // The user name 13900139000 is sent as a number and must come out as the same digits in text.
    // A member without a name is kept with an empty one, and a reply without the list gives no
    // members at all.
    const std::vector<Case> cases = {
        {"members",
         R"({"success":true,"patientList":[{"userName":"13800138000","patientName":"李建国"},
                                            {"userName":13900139000,"patientName":"张丽"}]})",
         {{.userName = "13800138000", .patientName = "李建国"}, {.userName = "13900139000", .patientName = "张丽"}}},
        {"member without a name",
         R"({"patientList":[{"userName":"13700137000"}]})",
         {{.userName = "13700137000", .patientName = ""}}},
        {"no list", R"({"success":true})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parsed list holds its models through pointers; values() copies the models, so the
        // comparison is by content.
        EXPECT_EQ(values(ResponseParser::parseMemberBaseInfoList(JsonValue::parse(c.reply))), c.members);
    }
}

TEST(ParseMemberDrugList, ReadsEveryFieldAndAllFiveSlots) {
    // The first drug mixes types: pillsPerTime1 "0.5" becomes 0.5, buyNum "3" becomes 3, isRemind
    // true becomes 1 and fromPatientId 10086 becomes "10086". The second fills all five time slots
    // and leaves out most other keys.
    const char* reply = R"({"success":true,"patientDrugList":[
        {"patientDrugId":"pd-88","drugName":"格列美脲片","productPlace":"赛诺菲(北京)制药有限公司","spec":"2mg*15片",
         "drugImgUrl":"https://img.example.cn/drug/88.png","createDate":"2016-11-01 08:00:00",
         "updateDate":"2016-11-03 20:15:00","timesPerDay":2,"pillsPerTime0":1,"pillsPerTime1":"0.5",
         "remindTime0":"08:00","remindTime1":"20:00","drugType":1,"buyNum":"3","isRemind":true,
         "fromPatientId":10086,"fromType":2,"totalCount":45,"leftCount":"30"},
        {"patientDrugId":"pd-89","timesPerDay":5,"pillsPerTime0":1,"pillsPerTime1":2,"pillsPerTime2":3,
         "pillsPerTime3":4,"pillsPerTime4":5.5,"remindTime0":"06:00","remindTime1":"09:00","remindTime2":"12:00",
         "remindTime3":"18:00","remindTime4":"22:00","isRemind":0}]})";
    // Absent keys give 0 or empty text. The first drug shows this in slots 2 to 4, the second in
    // its names, dates and counts, so a caller can't tell a missing count from a sent 0.
    const std::vector<MemberDrugModel> expected = {
        {.patientDrugId = "pd-88",
         .drugName = "格列美脲片",
         .productPlace = "赛诺菲(北京)制药有限公司",
         .spec = "2mg*15片",
         .drugImgUrl = "https://img.example.cn/drug/88.png",
         .createDate = "2016-11-01 08:00:00",
         .updateDate = "2016-11-03 20:15:00",
         .pillsPerTime0 = 1.0,
         .pillsPerTime1 = 0.5,
         .pillsPerTime2 = 0.0,
         .pillsPerTime3 = 0.0,
         .pillsPerTime4 = 0.0,
         .remindTime0 = "08:00",
         .remindTime1 = "20:00",
         .remindTime2 = "",
         .remindTime3 = "",
         .remindTime4 = "",
         .timesPerDay = 2,
         .drugType = 1,
         .buyNum = 3,
         .isRemind = 1,
         .fromPatientId = "10086",
         .fromType = 2,
         .totalCount = 45,
         .leftCount = 30},
        {.patientDrugId = "pd-89",
         .drugName = "",
         .productPlace = "",
         .spec = "",
         .drugImgUrl = "",
         .createDate = "",
         .updateDate = "",
         .pillsPerTime0 = 1.0,
         .pillsPerTime1 = 2.0,
         .pillsPerTime2 = 3.0,
         .pillsPerTime3 = 4.0,
         .pillsPerTime4 = 5.5,
         .remindTime0 = "06:00",
         .remindTime1 = "09:00",
         .remindTime2 = "12:00",
         .remindTime3 = "18:00",
         .remindTime4 = "22:00",
         .timesPerDay = 5,
         .drugType = 0,
         .buyNum = 0,
         .isRemind = 0,
         .fromPatientId = "",
         .fromType = 0,
         .totalCount = 0,
         .leftCount = 0},
    };
    EXPECT_EQ(values(ResponseParser::parseMemberDrugList(JsonValue::parse(reply))), expected);
    // A successful reply without the list key gives an empty list, not an error.
    EXPECT_TRUE(ResponseParser::parseMemberDrugList(JsonValue::parse(R"({"success":true})")).empty());
}

TEST(ParseHealthHistoryList, ReadsMeasuredValues) {
    // The value "abc" is not a number and reads as 0.0, yet its record stays in the list between
    // its neighbours. The id 501 becomes text, and the values "5.6" and 7 both become
    // floating-point numbers.
    const char* reply = R"({"success":true,"history":[
        {"id":501,"value":"5.6","createDate":"2016-11-20 07:30:00"},
        {"id":"h-502","value":"abc","createDate":"2016-11-21 07:31:00"},
        {"id":"h-503","value":7,"createDate":"2016-11-22 07:29:00"}]})";
    EXPECT_EQ(
        values(ResponseParser::parseHealthHistoryList(JsonValue::parse(reply))),
        (std::vector<HealthProfileHistoryModel>{{.id = "501", .value = 5.6, .createDate = "2016-11-20 07:30:00"},
                                                {.id = "h-502", .value = 0.0, .createDate = "2016-11-21 07:31:00"},
                                                {.id = "h-503", .value = 7.0, .createDate = "2016-11-22 07:29:00"}}));
    // Here the whole reply is JSON null rather than an object, and the parser must still return an
    // empty list.
    EXPECT_TRUE(ResponseParser::parseHealthHistoryList(JsonValue::parse("null")).empty());
}

}  // namespace
