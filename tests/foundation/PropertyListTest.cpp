/*
 * Checks the reading of XML property lists into PlistValue trees and the refusal of input that is
 * damaged, too deep or missing. Most tests wrap a fragment in the same envelope, parse it and look
 * at the returned optional. The fixture turns log output into one flag, so a test can tell a quiet
 * success from a refusal that was reported.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// The body goes in exactly as given, so plist("") is well-formed XML whose root has no child, and
// two values can be put side by side.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>";
}

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The |= keeps an earlier warning when less severe lines follow it.
        Log::setSink([this](LogLevel level, std::string_view) { warned |= level >= LogLevel::Warning; });
    }
    // The sink captured this fixture, so it must be replaced before the fixture is destroyed; a
    // later log line would otherwise write to a dead object.
    void TearDown() override { Log::setSink({}); }
    bool warned = false;
};

TEST_F(PropertyListTest, ReadsEveryKindOfValue) {
    auto value = PropertyList::parse(plist(R"(
<dict>
	<key>AppKey</key>
	<string>  key &amp; "token" 中文 </string>
	<key>empty</key>
	<string/>
	<key>version</key>
	<integer>42</integer>
	<key>negative</key>
	<integer>-9223372036854775808</integer>
	<key>ratio</key>
	<real>-2.5e3</real>
	<key>on</key>
	<true/>
	<key>off</key>
	<false/>
	<key>when</key>
	<date>2024-02-29T08:30:15Z</date>
	<key>blob</key>
	<data>
	AAEC
	/w==
	</data>
	<key>list</key>
	<array>
		<string>a</string>
		<dict><key>n</key><integer>1</integer></dict>
		<array/>
	</array>
</dict>)"));
    // Stops the test here on failure, because the lines below dereference the optional.
    ASSERT_TRUE(value.has_value());
    ASSERT_NE(value->dictionary(), nullptr);
    // Spaces at both ends of a string are content and stay, while the entity &amp; is decoded.
    EXPECT_EQ(*value->find("AppKey")->string(), "  key & \"token\" 中文 ");
    EXPECT_EQ(*value->find("empty")->string(), "");
    EXPECT_EQ(*value->find("version")->integer(), 42);
    // The digits alone, 9223372036854775808, are one more than INT64_MAX, so reading them as
    // positive and negating afterwards would overflow.
    EXPECT_EQ(*value->find("negative")->integer(), INT64_MIN);
    EXPECT_EQ(*value->find("ratio")->real(), -2500.0);
    EXPECT_TRUE(*value->find("on")->boolean());
    EXPECT_FALSE(*value->find("off")->boolean());
    // Midnight UTC of 29 February 2024 is 1709164800; 08:30:15 adds 30615 seconds.
    EXPECT_EQ(value->find("when")->date()->timeIntervalSince1970(), 1709195415.0);
    // The base64 is split over two indented lines, so whitespace inside it has to be skipped. The
    // explicit length 4 is needed because the first byte is zero and would otherwise end the
    // expected string at once.
    EXPECT_EQ(value->find("blob")->data()->bytes, std::string("\x00\x01\x02\xff", 4));
    const auto* list = value->find("list")->array();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(*(*list)[0].string(), "a");
    EXPECT_EQ(*(*list)[1].find("n")->integer(), 1);
    EXPECT_TRUE((*list)[2].array()->empty());
    EXPECT_EQ(value->find("missing"), nullptr);
    EXPECT_EQ(value->find("version")->string(), nullptr);  // no silent conversion
    EXPECT_EQ(list->front().find("x"), nullptr);           // find on a non-dictionary
    EXPECT_FALSE(warned);
}

TEST_F(PropertyListTest, RootMayBeAnyValue) {
    // An empty optional never equals a value, so this comparison also checks that parsing
    // succeeded.
    EXPECT_EQ(PropertyList::parse(plist("<string>1.0.2</string>")), PlistValue("1.0.2"));
    EXPECT_EQ(PropertyList::parse(plist("<array><integer>1</integer><true/></array>")),
              PlistValue(PlistValue::Array{1, true}));
}

TEST_F(PropertyListTest, RefusesDamagedInput) {
    // The number 99999999999999999999 is all digits but exceeds INT64_MAX, and the date with month
    // 13 has the right form but an impossible value, so checking the syntax alone is not enough.
    const std::string damaged[] = {
        "",
        "<plist><dict>",                                   // not well-formed
        "<notplist><string>a</string></notplist>",         // wrong root
        plist(""),                                         // no value
        plist("<string>a</string><string>b</string>"),     // two values
        plist("<dict><key>a</key></dict>"),                // key without value
        plist("<dict><string>a</string></dict>"),          // value without key
        plist("<integer>12abc</integer>"),                 // trailing garbage
        plist("<integer>99999999999999999999</integer>"),  // out of range
        plist("<integer></integer>"),                      // empty number
        plist("<real>1.5x</real>"),
        plist("<date>2024-02-29 08:30:15</date>"),  // not the plist date form
        plist("<date>2024-13-01T00:00:00Z</date>"),
        plist("<data>!!!!</data>"),
        plist("<set><string>a</string></set>"),  // unknown element
    };
    for (const auto& text : damaged) {
        // One fixture serves the whole loop; without this reset the first warning would satisfy
        // the check for all later inputs.
        warned = false;
        EXPECT_FALSE(PropertyList::parse(text).has_value()) << text;
        EXPECT_TRUE(warned) << text;
    }
}

TEST_F(PropertyListTest, RefusesNestingBeyondTheLimit) {
    std::string deep;
    // Both documents are well-formed, so only depth can make the results differ. The test places
    // the limit between 20 and 80 levels without fixing its exact value.
    for (int i = 0; i < 80; ++i) deep += "<array>";
    for (int i = 0; i < 80; ++i) deep += "</array>";
    EXPECT_FALSE(PropertyList::parse(plist(deep)).has_value());
    std::string shallow;
    for (int i = 0; i < 20; ++i) shallow += "<array>";
    for (int i = 0; i < 20; ++i) shallow += "</array>";
    EXPECT_TRUE(PropertyList::parse(plist(shallow)).has_value());
}

TEST_F(PropertyListTest, MissingFileIsReported) {
    EXPECT_FALSE(PropertyList::read("/nonexistent/DBConfig.plist").has_value());
    EXPECT_TRUE(warned);
}

}  // namespace
