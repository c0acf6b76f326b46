/*
 * Checks percent-encoding, query building and parsing through URLQuery's static functions.
 * encodeComponent escapes marks such as "&" and "=", which leaves them free for build to use as
 * separators, while encodeQueryAllowed keeps them because it takes a whole address. The parsing
 * tests then read queries back into ordered items, once from build's own output and once from
 * irregular text.
 */
#include "platform/net/URLQuery.h"

#include <gtest/gtest.h>

using platform::QueryItems;
using platform::URLQuery;

namespace {

TEST(URLQueryTest, EncodesEverythingOutsideTheUnreservedSet) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"+86 138", "%2B86%20138"},
        {"a&b=c", "a%26b%3Dc"},
        {"张三", "%E5%BC%A0%E4%B8%89"},
        {"100%", "100%25"},
        {"/?#[]@!$'()*,;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(URLQuery::encodeComponent(c.text), c.encoded) << c.text;
}

// An address from a reply keeps its scheme, path and query marks; blanks,
// Chinese text, "%", "#" and the brackets become escapes.
TEST(URLQueryTest, EncodesAnAddressKeepingWhatAQueryAllows) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"https://h:8/s/a.png?x=1&y=2", "https://h:8/s/a.png?x=1&y=2"},
        {"http://h/s/课 1.png", "http://h/s/%E8%AF%BE%201.png"},
        {"!$&'()*+,;=:@/?-._~", "!$&'()*+,;=:@/?-._~"},
        {"a%20b#c[d]", "a%2520b%23c%5Bd%5D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(URLQuery::encodeQueryAllowed(c.text), c.encoded) << c.text;
}

TEST(URLQueryTest, BuildsAndAppendsQueries) {
    QueryItems items{{"phone", "+86 138"}, {"name", "a&b=c"}};
    EXPECT_EQ(URLQuery::build(items), "phone=%2B86%20138&name=a%26b%3Dc");
    EXPECT_EQ(URLQuery::appendToURL("https://h/p", items), "https://h/p?phone=%2B86%20138&name=a%26b%3Dc");
    // A URL that already has a query is joined with "&" instead of a second "?"; with no items it
    // comes back without a trailing "?".
    EXPECT_EQ(URLQuery::appendToURL("https://h/p?x=1", {{"y", "2"}}), "https://h/p?x=1&y=2");
    EXPECT_EQ(URLQuery::appendToURL("https://h/p", {}), "https://h/p");
}

TEST(URLQueryTest, ParsingUndoesBuildingForAwkwardValues) {
    QueryItems items{{"phone", "+86 138"}, {"q", "a&b=c"}, {"名字", "王小明 药店"}, {"empty", ""}, {"pct", "50%"}};
    EXPECT_EQ(URLQuery::parse(URLQuery::build(items)), items);
}

TEST(URLQueryTest, ParsingReadsPlusAsBlankAndKeepsMalformedEscapes) {
    QueryItems expected{{"a", "x y"}, {"b", "%zz"}, {"c", "%4"}, {"flag", ""}};
    // The gap in "&&" yields no item, but "flag" without "=" yields one with an empty value. "%zz"
    // and "%4" lack two hex digits after "%", so they stay as text.
    EXPECT_EQ(URLQuery::parse("a=x+y&b=%zz&&c=%4&flag"), expected);
}

}  // namespace
