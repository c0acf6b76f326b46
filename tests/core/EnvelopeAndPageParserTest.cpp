/*
 * Covers the two records that replies share, the result envelope and the page. Both parsers accept
 * any body: what is missing, null or not an object falls back to empty text, 0 or false, and
 * values of a neighbouring type are converted. Callers therefore get a filled record even when the
 * body is not JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"

namespace {

// A fresh envelope has no values at all, whereas a parsed one has every field set. That difference
// tells "no reply yet" from a reply that lacked the keys.
TEST(PublicResponseParams, IsNoneUntilParsed) {
    PublicResponseParams envelope;
    EXPECT_FALSE(envelope.msg.has_value());
    EXPECT_FALSE(envelope.success.has_value());
    EXPECT_FALSE(envelope.error.has_value());
    EXPECT_FALSE(envelope.id.has_value());
}

TEST(ParsePublicResponseParams, FillsEveryFieldFromTheReply) {
    struct Case {
        const char* reply;
        PublicResponseParams expected;
    };
    // The texts "true" and "4230" become a flag and a number, and the number 1024 becomes a text
    // id. An HTML body or an array gives success false with error 0, so an error of 0 alone does
    // not mean that the request succeeded.
    const std::vector<Case> cases = {
        {R"({"success":true})", {.msg = "", .success = true, .error = 0, .id = ""}},
        {R"({"success":false,"error":4120,"msg":"密码错误，请重试。"})",
         {.msg = "密码错误，请重试。", .success = false, .error = 4120, .id = ""}},
        {R"({"success":true,"error":0,"msg":"ok","id":"8a8a1c2d5e","patientDrugId":"77"})",
         {.msg = "ok", .success = true, .error = 0, .id = "8a8a1c2d5e"}},
        {R"({"success":"true","error":"4230","id":1024})", {.msg = "", .success = true, .error = 4230, .id = "1024"}},
        {R"({"success":1,"error":null,"msg":null})", {.msg = "", .success = true, .error = 0, .id = ""}},
        {"<html>500</html>", {.msg = "", .success = false, .error = 0, .id = ""}},
        {R"(["success",true])", {.msg = "", .success = false, .error = 0, .id = ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::shared_ptr<PublicResponseParams> envelope =
            ResponseParser::parsePublicResponseParams(JsonValue::parse(c.reply));
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(*envelope, c.expected);
    }
}

// The arguments are five numbers followed by two flags, so the compiler will not notice two that
// are swapped. In the example page 3 at 10 a page begins at index 20, and 95 entries need 10
// pages.
TEST(Page, ConstructorsSetEveryField) {
    EXPECT_EQ(Page(), Page(0, 0, 0, 0, 0, false, false));
    Page page(10, 95, 10, 3, 20, true, true);
    EXPECT_EQ(page.pageSize, 10);
    EXPECT_EQ(page.totalCount, 95);
    EXPECT_EQ(page.totalPage, 10);
    EXPECT_EQ(page.currentPage, 3);
    EXPECT_EQ(page.beginIndex, 20);
    EXPECT_TRUE(page.hasPrePage);
    EXPECT_TRUE(page.hasNextPage);
}

TEST(ParsePage, ReadsThePageRecordOfTheReply) {
    struct Case {
        const char* what;
        const char* reply;
        Page expected;
    };
    // Keys must match exactly, including case: "currentpage" and "total_count" are ignored and
    // their fields stay 0. The text "false" gives false although it is not empty.
    const std::vector<Case> cases = {
        {"full record",
         R"({"success":true,"page":{"pageSize":10,"totalCount":95,"totalPage":10,"currentPage":3,
             "beginIndex":20,"hasPrePage":true,"hasNextPage":true}})",
         Page(10, 95, 10, 3, 20, true, true)},
        {"no page record", R"({"success":true})", Page()},
        {"page is not an object", R"({"page":[1,2,3]})", Page()},
        {"page is null", R"({"page":null})", Page()},
        {"counters as text, flags as text and numbers",
         R"({"page":{"pageSize":"10","totalCount":"2","totalPage":"1","currentPage":"2","beginIndex":"0",
             "hasPrePage":"true","hasNextPage":1}})",
         Page(10, 2, 1, 2, 0, true, true)},
        {"flag sent as the text false", R"({"page":{"currentPage":1,"hasNextPage":"false"}})",
         Page(0, 0, 0, 1, 0, false, false)},
        {"keys spelt differently are not read",
         R"({"page":{"PageSize":10,"total_count":5,"currentpage":2,"has_next_page":true}})", Page()},
        {"body that is not JSON", "not json", Page()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResponseParser::parsePage(JsonValue::parse(c.reply)), c.expected);
    }
}

TEST(ParsePage, GetPageGivesWhatParsePageGives) {
    // Both functions get the same parsed reply. The second check pins a real value, as two default
    // pages would also be equal.
    JsonValue reply = JsonValue::parse(R"({"page":{"currentPage":2,"hasNextPage":true,"totalCount":31}})");
    EXPECT_EQ(ResponseParser::getPage(reply), ResponseParser::parsePage(reply));
    EXPECT_EQ(ResponseParser::getPage(reply).currentPage, 2);
}

}  // namespace
