/*
 * Pins down how JsonValue parses text and how its values are read, looked up, listed and written
 * back. The parameterised suites wrap one JSON value in an object and read it through a single
 * conversion, with a table of inputs and results per target type. The later tests cover key
 * lookup, dump, the bodies that parse must reject, and the element lists. One rule runs through
 * them: bad input raises no error but gives a Null value, which reads as 0, 0.0, false, "" or an
 * empty list, so lookups can be chained without checks.
 */
#include "app/core/parsers/JsonValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each case puts one JSON value under "v" and reads it back with a conversion.
JsonValue valueOf(const std::string& json) { return JsonValue::parse(R"({"v":)" + json + "}")["v"]; }

// One table row: json is the raw JSON text of the value, so a JSON string carries its own quotes,
// as in R"("7")", while a number is written bare.
template <class T>
struct ConversionCase {
    std::string json;
    T expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ConversionCase. It makes the test's parameter print as its JSON text.
template <class T>
void PrintTo(const ConversionCase<T>& c, std::ostream* os) {
    *os << c.json;
}

class IntegerConversion : public ::testing::TestWithParam<ConversionCase<int64_t>> {};

// Fractions are cut towards zero, so 12.9 gives 12 and -12.9 gives -12. Text may have blanks
// around it, a sign or an exponent ("1e3" gives 1000), but all of it must be numeric: "12abc"
// gives 0, not 12.
TEST_P(IntegerConversion, ReadsNumbersAndNumericText) {
    EXPECT_EQ(valueOf(GetParam().json).integerValue(), GetParam().expected);
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a conversion that went through
// double would end in 992. The clamped rows include 18446744073709551615, or 2^64 - 1, which fits
// an unsigned 64-bit integer but not int64_t.
INSTANTIATE_TEST_SUITE_P(
    JsonValue, IntegerConversion,
    ::testing::Values(ConversionCase<int64_t>{"7", 7}, ConversionCase<int64_t>{"-42", -42},
                      ConversionCase<int64_t>{"12.9", 12}, ConversionCase<int64_t>{"-12.9", -12},
                      ConversionCase<int64_t>{R"("7")", 7}, ConversionCase<int64_t>{R"("15.9")", 15},
                      ConversionCase<int64_t>{R"("-2.5")", -2}, ConversionCase<int64_t>{R"("7.8")", 7},
                      ConversionCase<int64_t>{R"("  42 \n")", 42}, ConversionCase<int64_t>{R"("+7")", 7},
                      ConversionCase<int64_t>{R"("1e3")", 1000}, ConversionCase<int64_t>{R"("seven")", 0},
                      ConversionCase<int64_t>{R"("12abc")", 0}, ConversionCase<int64_t>{R"("0x1A")", 0},
                      ConversionCase<int64_t>{R"("")", 0}, ConversionCase<int64_t>{R"(" ")", 0},
                      ConversionCase<int64_t>{R"(".")", 0}, ConversionCase<int64_t>{R"("1 2")", 0},
                      ConversionCase<int64_t>{"true", 1}, ConversionCase<int64_t>{"false", 0},
                      ConversionCase<int64_t>{"null", 0}, ConversionCase<int64_t>{"[3]", 0},
                      ConversionCase<int64_t>{R"({"a":3})", 0},
                      // Long identifiers keep every digit; values beyond the range are clamped.
                      ConversionCase<int64_t>{R"("9007199254740993")", 9007199254740993},
                      ConversionCase<int64_t>{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      ConversionCase<int64_t>{"18446744073709551615", std::numeric_limits<int64_t>::max()},
                      ConversionCase<int64_t>{R"("99999999999999999999")", std::numeric_limits<int64_t>::max()},
                      ConversionCase<int64_t>{R"("-99999999999999999999")", std::numeric_limits<int64_t>::min()},
                      ConversionCase<int64_t>{"1e300", std::numeric_limits<int64_t>::max()},
                      ConversionCase<int64_t>{"-1e300", std::numeric_limits<int64_t>::min()}));

class DoubleConversion : public ::testing::TestWithParam<ConversionCase<double>> {};

// EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place, so these rows check the
// value and not its exact bits.
TEST_P(DoubleConversion, KeepsTheFraction) {
    EXPECT_DOUBLE_EQ(valueOf(GetParam().json).doubleValue(), GetParam().expected);
}

// Text is taken more freely than JSON numbers: ".5" is read as 0.5 although a bare .5 is not valid
// JSON. A trailing unit still spoils the whole text, so "5.6kg" gives 0.0 and not 5.6.
INSTANTIATE_TEST_SUITE_P(
    JsonValue, DoubleConversion,
    ::testing::Values(ConversionCase<double>{"6.1", 6.1}, ConversionCase<double>{"12", 12.0},
                      ConversionCase<double>{R"("15.9")", 15.9}, ConversionCase<double>{R"("12.50")", 12.5},
                      ConversionCase<double>{R"(" -3.25 ")", -3.25}, ConversionCase<double>{R"(".5")", 0.5},
                      ConversionCase<double>{R"("abc")", 0.0}, ConversionCase<double>{R"("5.6kg")", 0.0},
                      ConversionCase<double>{R"("")", 0.0}, ConversionCase<double>{"true", 1.0},
                      ConversionCase<double>{"false", 0.0}, ConversionCase<double>{"null", 0.0},
                      ConversionCase<double>{"[1.5]", 0.0}, ConversionCase<double>{R"({"a":1.5})", 0.0},
                      // More digits than a double holds: the nearest double, not nothing.
                      ConversionCase<double>{"184467440737.09551615", 184467440737.09551615},
                      ConversionCase<double>{"-0.12345678901234567890123", -0.12345678901234567890123}));

class BooleanConversion : public ::testing::TestWithParam<ConversionCase<bool>> {};

// Numbers and texts follow different rules. Any number other than zero is true, so 0.5 is true,
// yet the text "0.9" is false.
TEST_P(BooleanConversion, FollowsThePlatformRules) {
    EXPECT_EQ(valueOf(GetParam().json).boolValue(), GetParam().expected);
}

// The text rows fit a scan that skips leading blanks, a sign and zeros and then looks at the next
// character: "  +007" reaches 7 and is true, "0.9" reaches the point and is false, and "000" runs
// out and is false. Arrays and objects are false whatever they hold.
INSTANTIATE_TEST_SUITE_P(
    JsonValue, BooleanConversion,
    ::testing::Values(ConversionCase<bool>{"true", true}, ConversionCase<bool>{"false", false},
                      ConversionCase<bool>{"1", true}, ConversionCase<bool>{"0", false},
                      ConversionCase<bool>{"-3", true}, ConversionCase<bool>{"0.5", true},
                      ConversionCase<bool>{R"("1")", true}, ConversionCase<bool>{R"("0")", false},
                      ConversionCase<bool>{R"("true")", true}, ConversionCase<bool>{R"("TRUE")", true},
                      ConversionCase<bool>{R"("yes")", true}, ConversionCase<bool>{R"("Y")", true},
                      ConversionCase<bool>{R"("false")", false}, ConversionCase<bool>{R"("no")", false},
                      ConversionCase<bool>{R"("")", false}, ConversionCase<bool>{R"("  +007")", true},
                      ConversionCase<bool>{R"("-1")", true}, ConversionCase<bool>{R"("000")", false},
                      ConversionCase<bool>{R"("0.9")", false}, ConversionCase<bool>{"null", false},
                      ConversionCase<bool>{"[true]", false}, ConversionCase<bool>{R"({"a":true})", false}));

class StringConversion : public ::testing::TestWithParam<ConversionCase<std::string>> {};

// Unlike the numeric conversions, this one keeps the blanks around a text. Null, arrays and
// objects give an empty text, not their JSON form; dump is the call that writes that.
TEST_P(StringConversion, GivesTextForEveryValue) {
    EXPECT_EQ(valueOf(GetParam().json).stringValue(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    JsonValue, StringConversion,
    ::testing::Values(ConversionCase<std::string>{R"("abc")", "abc"},
                      ConversionCase<std::string>{R"("  padded ")", "  padded "},
                      ConversionCase<std::string>{R"("阿莫西林胶囊")", "阿莫西林胶囊"},
                      ConversionCase<std::string>{R"("\u963f")", "阿"}, ConversionCase<std::string>{"1024", "1024"},
                      ConversionCase<std::string>{"-7", "-7"}, ConversionCase<std::string>{"1.5", "1.5"},
                      ConversionCase<std::string>{"12.0", "12"}, ConversionCase<std::string>{"0.1", "0.1"},
                      ConversionCase<std::string>{"18446744073709551615", "18446744073709551615"},
                      // Identifiers sent as numbers beyond a double's precision keep every digit.
                      ConversionCase<std::string>{"9007199254740993", "9007199254740993"},
                      ConversionCase<std::string>{"-9007199254740993", "-9007199254740993"},
                      ConversionCase<std::string>{"true", "true"}, ConversionCase<std::string>{"false", "false"},
                      ConversionCase<std::string>{"null", ""}, ConversionCase<std::string>{"[1]", ""},
                      ConversionCase<std::string>{R"({"a":"b"})", ""}));

// A failed lookup gives a Null value that can itself be looked up, which is why
// reply["absent"]["currentPage"] needs no check in between.
TEST(JsonValueLookup, MissingKeysAndNonObjectsGiveNull) {
    JsonValue reply = JsonValue::parse(R"({"page":{"currentPage":3},"list":[1,2],"name":"x","n":5,"nil":null})");
    struct Case {
        const char* what;
        // Holds the result of the lookup, so all lookups have run before the loop checks the first
        // one.
        JsonValue value;
    };
    std::vector<Case> cases = {
        {"missing key", reply["absent"]},
        {"key spelt with other capitals", reply["Page"]},
        {"key with blanks around it", reply[" page"]},
        {"lookup in a missing record", reply["absent"]["currentPage"]},
        {"lookup in null", reply["nil"]["x"]},
        {"lookup in an array", reply["list"]["0"]},
        {"lookup in a string", reply["name"]["x"]},
        {"lookup in a number", reply["n"]["x"]},
        {"lookup in a default value", JsonValue()["x"]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind is checked as well as the conversions, because an empty text or a 0 would give
        // the same default readings.
        EXPECT_EQ(c.value.kind(), JsonValue::Kind::Null);
        EXPECT_EQ(c.value.stringValue(), "");
        EXPECT_EQ(c.value.integerValue(), 0);
        EXPECT_EQ(c.value.doubleValue(), 0.0);
        EXPECT_FALSE(c.value.boolValue());
        EXPECT_TRUE(c.value.listElements().empty());
    }
    // Shows that the same reply does answer a correct chained lookup, so the Null results above
    // come from the keys and not from a failed parse.
    EXPECT_EQ(reply["page"]["currentPage"].integerValue(), 3);
}

// The sizes 8 and 9 are neighbours, so a lookup that behaved differently once an object grew past
// eight members would show here.
TEST(JsonValueLookup, FindsEveryMemberOfSmallAndLargeObjects) {
    for (int members : {1, 8, 9, 40}) {
        SCOPED_TRACE(members);
        std::string body = "{";
        // Members are written from the highest number down, so the reply's order differs from the
        // order of the lookups. The comma is left out after k0, the last one written.
        for (int i = members - 1; i >= 0; --i) {
            body += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i > 0 ? "," : "");
        }
        body += "}";
        JsonValue reply = JsonValue::parse(body);
        for (int i = 0; i < members; ++i) EXPECT_EQ(reply["k" + std::to_string(i)].integerValue(), i);
        // "k" is a prefix of every key in the object, so only a match on the whole key gives Null
        // here.
        EXPECT_EQ(reply["k"].kind(), JsonValue::Kind::Null);
        EXPECT_EQ(reply["k" + std::to_string(members)].kind(), JsonValue::Kind::Null);
        // An object's list holds one element per member, so its size equals the member count.
        EXPECT_EQ(reply.listElements().size(), static_cast<size_t>(members));
    }
}

// The last value wins in an object of two entries and in one of eleven, where another key stands
// between the two ids.
TEST(JsonValueLookup, ARepeatedKeyGivesItsLastValue) {
    EXPECT_EQ(JsonValue::parse(R"({"id":"first","id":"last"})")["id"].stringValue(), "last");
    EXPECT_EQ(
        JsonValue::parse(R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"id":"first","i":9,"id":"last"})")["id"]
            .stringValue(),
        "last");
}

TEST(JsonValueDump, WritesCompactJsonWithTextsEscaped) {
    JsonValue reply = JsonValue::parse(
        "{\"list\":[\"慢病管理\",1,2.5,true,null,{\"q\":\"say \\\"hi\\\"\\n\\\\\\u0001\"}],\"e\":{},\"a\":[]}");
    EXPECT_EQ(reply["list"].dump(), "[\"慢病管理\",1,2.5,true,null,{\"q\":\"say \\\"hi\\\"\\n\\\\\\u0001\"}]");
    EXPECT_EQ(reply["e"].dump(), "{}");
    EXPECT_EQ(reply["a"].dump(), "[]");
    // A missing key dumps like an explicit null.
    EXPECT_EQ(reply["missing"].dump(), "null");
    // What dump writes reads back as the same value.
    EXPECT_EQ(JsonValue::parse(reply.dump())["list"].dump(), reply["list"].dump());
}

TEST(JsonValueParse, AcceptsFragmentsAndTurnsNonJsonIntoNull) {
    EXPECT_EQ(JsonValue::parse(R"("just text")").stringValue(), "just text");
    EXPECT_EQ(JsonValue::parse("42").integerValue(), 42);
    using namespace std::string_literals;
    // The s suffix makes std::string objects that keep their full length. The two bodies with a
    // zero byte would end at that byte if they were passed as plain C strings, and the first would
    // then look like valid JSON.
    for (const std::string& body :
         {""s, "<html>502 Bad Gateway</html>"s, "{\"success\":true"s, "{'a':1}"s, "\xff\xfe"s,
          // Text that is not UTF-8, a lone surrogate, numbers JSON does not allow.
          "{\"msg\":\"\xff\"}"s, "{\"msg\":\"\xc0\xaf\"}"s, R"({"msg":"\ud800"})"s, R"({"error":05})"s,
          R"({"error":1.})"s,
          // A zero byte is not white space: the body does not end there.
          "{\"success\":true}\0<html>"s, "{\"success\":true\0}"s}) {
        SCOPED_TRACE(body);
        // One bad part rejects the whole body: no members survive from before the error, not even
        // from the cut-off {"success":true.
        EXPECT_EQ(JsonValue::parse(body).kind(), JsonValue::Kind::Null);
    }
}

TEST(JsonValueParse, IntegersBeyondSixtyFourBitsAreReadAsTheNearestDouble) {
    JsonValue reply = JsonValue::parse(
        R"({"big":123456789012345678901234567890,"low":-9223372036854775809,"top":18446744073709551615})");
    // The text has 30 digits, too many for any 64-bit integer, so it is held as a double, and
    // integerValue then clamps it to the int64_t maximum.
    EXPECT_DOUBLE_EQ(reply["big"].doubleValue(), 1.2345678901234568e29);
    EXPECT_EQ(reply["big"].integerValue(), std::numeric_limits<int64_t>::max());
    // The number sent is one below the int64_t minimum. Its nearest double is -2^63, which is
    // exactly that minimum.
    EXPECT_EQ(reply["low"].integerValue(), std::numeric_limits<int64_t>::min());
    // 2^64 - 1 still fits an unsigned 64-bit integer, so it keeps all its digits and is not
    // rounded.
    EXPECT_EQ(reply["top"].stringValue(), "18446744073709551615");
    EXPECT_DOUBLE_EQ(JsonValue::parse("-123456789012345678901234567890").doubleValue(), -1.2345678901234568e29);
    // 1e400 is beyond the range of a double and makes the whole body Null, unlike the long
    // integers above. The others have content after the first value, only blanks, or a trailing
    // comma.
    for (const char* body : {R"({"n":1e400})", "[1] 2", R"({"a":1}})", "   ", "1 2", "[1,]"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(JsonValue::parse(body).kind(), JsonValue::Kind::Null);
    }
}

// The kind reflects how a value was sent, not what it converts to: true, 1 and "1" all read as the
// integer 1 but have three different kinds.
TEST(JsonValueParse, KindsKeepBooleansApartFromNumbers) {
    JsonValue reply = JsonValue::parse(R"({"b":true,"one":1,"s":"1","a":[],"o":{},"z":null})");
    EXPECT_EQ(reply["b"].kind(), JsonValue::Kind::Boolean);
    EXPECT_EQ(reply["one"].kind(), JsonValue::Kind::Number);
    EXPECT_EQ(reply["s"].kind(), JsonValue::Kind::String);
    EXPECT_EQ(reply["a"].kind(), JsonValue::Kind::Array);
    EXPECT_EQ(reply["o"].kind(), JsonValue::Kind::Object);
    EXPECT_EQ(reply["z"].kind(), JsonValue::Kind::Null);
}

// Parsing, lookup, dump and destruction all meet 200000 nested arrays here, so none of them may
// use a call stack frame per level.
TEST(JsonValueParse, DeeplyNestedBodyDoesNotExhaustTheStack) {
    const size_t depth = 200000;
    std::string body = R"({"drugs":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    JsonValue reply = JsonValue::parse(body);
    // The outermost array holds one element, the next array, however deep the nesting goes.
    EXPECT_EQ(reply["drugs"].listElements().size(), 1u);
    // The body has no spaces, so dump must give back the same length: 400000 brackets plus 10
    // characters for the enclosing object, 400010 in all.
    EXPECT_EQ(reply.dump().size(), body.size());
}

TEST(JsonValueElements, ListWalkVisitsArraysInOrderAndObjectValues) {
    JsonValue reply = JsonValue::parse(R"({"arr":["a","b","c"],"obj":{"k1":"x"},"s":"abc","n":3})");
    std::vector<std::string> texts;
    for (const JsonValue& e : reply["arr"].listElements()) texts.push_back(e.stringValue());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));

    // For an object the list holds the member values without their keys.
    std::vector<JsonValue> members = reply["obj"].listElements();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].stringValue(), "x");

    // Texts and numbers have no elements: "abc" is not split into characters, and 3 does not
    // become a list of one.
    EXPECT_TRUE(reply["s"].listElements().empty());
    EXPECT_TRUE(reply["n"].listElements().empty());
    EXPECT_TRUE(reply["missing"].listElements().empty());
}

// The stricter counterpart of listElements: an object gives no elements here, while listElements
// would give its member values.
TEST(JsonValueElements, ArrayConversionTakesOnlyArrays) {
    JsonValue reply = JsonValue::parse(R"({"arr":[1,2],"obj":{"a":1}})");
    EXPECT_EQ(reply["arr"].arrayElements().size(), 2u);
    EXPECT_TRUE(reply["obj"].arrayElements().empty());
}

TEST(JsonValueElements, LookedUpValuesOutliveTheReplyTheyCameFrom) {
    JsonValue element;
    {
        JsonValue reply = JsonValue::parse(R"({"drugs":[{"drugName":"阿司匹林肠溶片"}]})");
        // The reply and the temporary list are both gone after this block, so element must keep
        // its data alive by itself. at(0) throws if the list is empty, which fails the test
        // instead of reading past the end.
        element = reply["drugs"].listElements().at(0);
    }
    EXPECT_EQ(element["drugName"].stringValue(), "阿司匹林肠溶片");
}

}  // namespace
