/*
 * Checks how replies with notices, dated service records and member tags become models, including
 * replies that are incomplete or oddly shaped. Notices come back together with their page, tags as
 * two lists, and service records as a list of days plus a dictionary keyed by day. The list
 * results are copied with values() for comparison by content. Most tests walk a table of cases,
 * each with a reply and the models expected from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

TEST(ParseNoticeList, ReadsPageAndNoticesInReplyOrder) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<NoticeModel> notices;
        Page page;
    };
    // Page takes its arguments in the order page size, total count, total pages, current page,
    // begin index, has previous, has next; so Page(2, 5, 3, 1, 0, false, true) is the first
    // reply's page. Page and list are read independently: either may be missing while the other is
    // filled. A null linkUrl gives empty text, and the element 17, though no object, still yields
    // one blank notice, so the list keeps its length.
    const std::vector<Case> cases = {
        {"a page of notices",
         R"({"success":true,"error":0,
             "page":{"pageSize":2,"totalCount":5,"totalPage":3,"currentPage":1,"beginIndex":0,
                     "hasPrePage":false,"hasNextPage":true},
             "pushMessageList":[
               {"id":"n-301","title":"冬季流感预防须知","linkUrl":"https://m.example.cn/notice/301?from=app"},
               {"id":302,"title":"门店积分活动","linkUrl":null}]})",
         {{.id = "n-301", .title = "冬季流感预防须知", .linkUrl = "https://m.example.cn/notice/301?from=app"},
          {.id = "302", .title = "门店积分活动", .linkUrl = ""}},
         Page(2, 5, 3, 1, 0, false, true)},
        {"records without page",
         R"({"success":true,"pushMessageList":[{"id":"1","title":"t","linkUrl":"u"}]})",
         {{.id = "1", .title = "t", .linkUrl = "u"}},
         Page()},
        {"list key missing", R"({"success":true,"page":{"currentPage":4}})", {}, Page(0, 0, 0, 4, 0, false, false)},
        {"list null", R"({"pushMessageList":null})", {}, Page()},
        {"list element that is not an object",
         R"({"pushMessageList":[17]})",
         {{.id = "", .title = "", .linkUrl = ""}},
         Page()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [notices, page] = ResponseParser::parseNoticeList(JsonValue::parse(c.reply));
        EXPECT_EQ(values(notices), c.notices);
        EXPECT_EQ(page, c.page);
    }
}

TEST(ParseServicesModel, GroupsRecordsByTheDaysOfTheDateList) {
    // The day keys stand in another order than dateList, and 2016-11-09 is listed without a key of
    // its own. The parser has to go by dateList and look each day up in the reply.
    JsonValue reply = JsonValue::parse(R"({
        "success":true,"error":0,
        "dateList":["2016-11-02","2016-11-05","2016-11-09"],
        "2016-11-05":[
          {"id":"s-2","createDate":"2016-11-05 10:12:00","content":"复测空腹血糖 6.1","title":"血糖测量",
           "titleColor":"#FF6A00","point":5},
          {"id":"s-3","createDate":"2016-11-05 16:40:00","content":"用药提醒","title":"用药","titleColor":"#3FA9F5",
           "point":"2"}],
        "2016-11-02":[{"id":"s-1","createDate":"2016-11-02 09:00:00","content":"建档","title":"健康档案",
                        "titleColor":"#333333","point":10}]
    })");
    std::shared_ptr<ServicesModel> services = ResponseParser::parseServicesModel(reply);
    // Stops the test here on a null result, because the following lines dereference the model.
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->dateList, (std::vector<std::string>{"2016-11-02", "2016-11-05", "2016-11-09"}));
    ASSERT_TRUE(services->servicesDict.has_value());
    const auto& byDay = *services->servicesDict;
    // There are three entries although only two days have records, since each listed day gets one.
    ASSERT_EQ(byDay.size(), 3u);
    // The reply's createDate ends up in the model's date field, with its time of day, while the
    // dictionary key is the bare day.
    EXPECT_EQ(values(byDay.at("2016-11-02")), (std::vector<ServiceModel>{{.id = "s-1",
                                                                          .title = "健康档案",
                                                                          .titleColor = "#333333",
                                                                          .content = "建档",
                                                                          .date = "2016-11-02 09:00:00",
                                                                          .point = 10}}));
    // Records keep their reply order within a day, and the point sent as "2" is read as the number
    // 2.
    EXPECT_EQ(values(byDay.at("2016-11-05")), (std::vector<ServiceModel>{{.id = "s-2",
                                                                          .title = "血糖测量",
                                                                          .titleColor = "#FF6A00",
                                                                          .content = "复测空腹血糖 6.1",
                                                                          .date = "2016-11-05 10:12:00",
                                                                          .point = 5},
                                                                         {.id = "s-3",
                                                                          .title = "用药",
                                                                          .titleColor = "#3FA9F5",
                                                                          .content = "用药提醒",
                                                                          .date = "2016-11-05 16:40:00",
                                                                          .point = 2}}));
    // A listed day without records gets an empty list.
    EXPECT_TRUE(byDay.at("2016-11-09").empty());
}

TEST(ParseServicesModel, EdgeCasesOfTheDateList) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<std::string> days;
        std::vector<size_t> recordsPerDay;
    };
    // Only a dateList that is an array names days: without one, or with an object in its place,
    // the record key 2016-11-02 is ignored. The number 20161102 is turned into text to find its
    // records. For "d" listed twice, dateList keeps both entries but the dictionary has one, with
    // 2 records and not 4. Records sent as an object are taken from its values, so {"x":{...}}
    // counts as 1.
    const std::vector<Case> cases = {
        {"no date list", R"({"success":true,"2016-11-02":[{"id":"1"}]})", {}, {}},
        {"date list is an object", R"({"dateList":{"a":"2016-11-02"},"2016-11-02":[{"id":"1"}]})", {}, {}},
        {"days sent as numbers are looked up by their text",
         R"({"dateList":[20161102],"20161102":[{"id":"1"}]})",
         {"20161102"},
         {1}},
        {"a day listed twice keeps one entry",
         R"({"dateList":["d","d"],"d":[{"id":"1"},{"id":"2"}]})",
         {"d", "d"},
         {2}},
        {"records sent as an object", R"({"dateList":["d"],"d":{"x":{"id":"1"}}})", {"d"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ServicesModel> services = ResponseParser::parseServicesModel(JsonValue::parse(c.reply));
        EXPECT_EQ(services->dateList, c.days);
        // The dictionary is present even when no day was found; it is then empty rather than
        // unset.
        ASSERT_TRUE(services->servicesDict.has_value());
        std::vector<size_t> counts;
        // Gathers one count per dictionary entry. No case has more than one distinct day, so the
        // order of iteration doesn't affect the comparison.
        for (const auto& [day, records] : *services->servicesDict) counts.push_back(records.size());
        EXPECT_EQ(counts, c.recordsPerDay);
    }
}

TEST(ParsePatientTagList, ReadsChangeableThenFixedTags) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<MemberTagModel> changeable;
        std::vector<MemberTagModel> fixed;
    };
    // The selected flag arrives as 1, "1" or true and is 1 in the model each time. A tag without
    // content gets empty text. Either list may be missing without affecting the other, as the
    // reply with only fixed tags shows.
    const std::vector<Case> cases = {
        {"both lists",
         R"({"success":true,
             "patientTagListCanBeModified":[{"name":"高血压","content":"血压偏高","selected":1},
                                            {"name":"糖尿病","content":"","selected":0}],
             "patientTagListCanNotBeModified":[{"name":"新会员","content":"本月加入","selected":"1"}]})",
         {{.name = "高血压", .content = "血压偏高", .selected = 1}, {.name = "糖尿病", .content = "", .selected = 0}},
         {{.name = "新会员", .content = "本月加入", .selected = 1}}},
        {"only fixed tags",
         R"({"patientTagListCanNotBeModified":[{"name":"VIP","selected":true}]})",
         {},
         {{.name = "VIP", .content = "", .selected = 1}}},
        {"neither list", R"({"success":true})", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists have the same type, so swapping the two names would still compile; the
        // changeable tags come first.
        auto [changeable, fixed] = ResponseParser::parsePatientTagList(JsonValue::parse(c.reply));
        EXPECT_EQ(values(changeable), c.changeable);
        EXPECT_EQ(values(fixed), c.fixed);
    }
}

}  // namespace
