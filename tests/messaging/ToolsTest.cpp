// The small parts of the messaging core: emoji conversion and the
// expression table, index letters, colours and replies made fit for the user
// defaults, the member selection store and a member's profile, the
// global state's names, portraits and switches.

#include "messaging/CommonTools.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/EmojiConvertor.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/KCPinyinHelper.h"
#include "messaging/PatientDB.h"
#include "messaging/PatientModel.h"
#include "messaging/Tool.h"
#include "messaging/UserModel.h"
#include "messaging/home/TabRouting.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "tests/messaging/MessagingFixture.h"

#include <filesystem>
#include <fstream>

namespace {

// Pins both overloads of the conversion. A code from the table is replaced wherever it stands in
// the text, while an unknown code, a sequence cut after two of its three bytes and ordinary text
// come back byte for byte. In the first input the letter after the code is z on purpose: a hex
// escape takes in the hex digits that follow it, so an a or b there would become part of the
// escape.
TEST(EmojiConvertorTest, ReplacesTheTablesCodesOnly) {
    const EmojiConvertor& convertor = EmojiConvertor::sharedInstance();
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"smile among text", "a\xEE\x90\x95z", "a\U0001F604z"},
        {"two codes", "\xEE\x81\x96\xEE\x94\xB7", "\U0001F60A\u2122"},
        {"a code outside the table", "\xEE\x80\x80", "\xEE\x80\x80"},
        {"a cut sequence", "x\xEE\x90", "x\xEE\x90"},
        {"plain Chinese", "你好", "你好"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertor.convertEmojiSoftbankToUnicode(std::string_view(c.in)), c.out);
    }
    // The optional overload keeps no value apart from an empty text: nothing in gives nullopt, not
    // "".
    EXPECT_EQ(convertor.convertEmojiSoftbankToUnicode(std::optional<std::string>()), std::nullopt);
}

// Valid indexes run from 0 to 170, so 171 and -1 probe both edges and give an empty text instead
// of reading past the table. Indexes 1 and 50 give the same emoji, so an expression can't be
// traced back to one index.
TEST(CommonToolsTest, TheExpressionTableHas171Entries) {
    const std::pair<int, std::string> cases[] = {
        {0, "\U0001F604"}, {1, "\U0001F60A"}, {50, "\U0001F60A"}, {34, "\u2764"},
        {168, "\u00A9"},   {170, "\u2122"},   {171, ""},          {-1, ""},
    };
    for (const auto& [index, expression] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(CommonTools::getExpressionStrById(index), expression);
    }
    for (int index = 0; index < CommonTools::kExpressionCount; ++index) {
        const std::string expression = CommonTools::getExpressionStrById(index);
        EXPECT_FALSE(expression.empty()) << index;
        // In UTF-8 the byte EE can only lead a character, never continue one, and it leads the
        // private-use range from U+E000 up. A plain byte search is therefore enough to find an
        // entry that was left unconverted.
        EXPECT_EQ(expression.find("\xEE"), std::string::npos) << "index " << index << " stayed private";
    }
    auto image = CommonTools::createImageWithColor(*platform::UIColor::redColor());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 1);
}

// The scale is the smaller of 10/40 and 10/20, so the 40 by 20 picture becomes 10 by 5 and is
// centred with 2.5 clear rows above and below. Rows 0, 1, 8 and 9 are thus fully clear and rows 3
// to 6 fully red. Rows 2 and 7 are half covered, and their values are left unchecked because they
// depend on the smoothing.
TEST(CommonToolsTest, APictureIsFittedAndCentred) {
    auto wide = platform::UIImage::imageWithColor(*platform::UIColor::redColor(), {40, 20});
    auto fitted = CommonTools::compressImage(*wide, {10, 10});
    ASSERT_TRUE(fitted);
    const auto& bitmap = *fitted->bitmap();
    ASSERT_EQ(bitmap.width, 10);
    ASSERT_EQ(bitmap.height, 10);
    // Four bytes make a pixel, with alpha in the last. The literal 10 is the row length, which
    // holds because the width was asserted above.
    auto alphaAt = [&](int x, int y) { return bitmap.rgba[(static_cast<std::size_t>(y) * 10 + x) * 4 + 3]; };
    auto redAt = [&](int x, int y) { return bitmap.rgba[(static_cast<std::size_t>(y) * 10 + x) * 4]; };
    for (int y : {0, 1, 8, 9}) EXPECT_EQ(alphaAt(5, y), 0) << "band above and below, row " << y;
    for (int y : {3, 5, 6}) {
        EXPECT_EQ(alphaAt(0, y), 255) << y;
        EXPECT_EQ(redAt(9, y), 255) << y;
    }
    // A target without width yields no picture at all, not an empty one.
    EXPECT_FALSE(CommonTools::compressImage(*wide, {0, 10}));
}

TEST(CommonToolsTest, OnlyWebLinksAreOffered) {
    struct Case {
        const char* text;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"看这个 https://example.com/a?b=1，好吗", {"https://example.com/a?b=1"}},
        {"HTTP://Example.com. and http://x.cn/p)", {"HTTP://Example.com", "http://x.cn/p"}},
        {"javascript:alert(1) file:///etc/passwd tel:10086 ftp://host/x", {}},
        {"xhttp://inside.word", {}},
        {"https://", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> found;
        for (const auto& link : CommonTools::linksInText(c.text)) {
            // Offset and length count bytes, not characters: the three Chinese characters and the
            // space before the first link take 10 bytes, so it starts at 10 and is 25 long. A
            // count in characters would cut out the wrong piece here.
            EXPECT_EQ(std::string_view(c.text).substr(link.offset, link.length), link.url);
            found.push_back(link.url);
        }
        EXPECT_EQ(found, c.links);
    }
}

// The letter comes from the first character alone. Digits, ü and a leading space, which is not
// trimmed, fall under "#", while an empty text has no letter at all and gives nullopt.
TEST(KCPinyinHelperTest, IndexLetters) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"张三", "Z"}, {"李", "L"}, {"阿姨", "A"},      {"bob", "B"}, {"Zed", "Z"},
        {"9号", "#"},  {"ü", "#"},  {"", std::nullopt}, {" 王", "#"},
    };
    for (const auto& [text, letter] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KCPinyinHelper::quickConvert(text), letter);
    }
}

// Six hex digits are needed, after "#", "0X" or no prefix, with blanks around them ignored; f5 is
// 245, so its share is 245/255. The short form "#fff" is not widened. What can't be read gives
// zero in each part, alpha included, so a wrong text shows as clear and not as black.
TEST(ToolTest, ColoursFromHexTexts) {
    struct Case {
        const char* text;
        double red, green, blue, alpha;
    };
    const Case cases[] = {
        {"#f5f5f5", 245 / 255.0, 245 / 255.0, 245 / 255.0, 1},
        {"  0XFF0000 ", 1, 0, 0, 1},
        {"00ff00", 0, 1, 0, 1},
        {"#fff", 0, 0, 0, 0},
        {"#gg0000", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto colour = Tool::colorWithHexString(c.text);
        EXPECT_NEAR(colour->red(), c.red, 1e-9);
        EXPECT_NEAR(colour->green(), c.green, 1e-9);
        EXPECT_NEAR(colour->blue(), c.blue, 1e-9);
        EXPECT_NEAR(colour->alpha(), c.alpha, 1e-9);
    }
}

TEST(ToolTest, ChangeTypeMakesNullsEmptyTextsThroughout) {
    const JsonValue reply = JsonValue::parse(
        R"({"userName": "13900000007", "headImgUrl": null, "count": 3, "score": 1.5, "vip": true,)"
        R"( "tags": [null, "糖尿病", {"type": null}], "page": {"next": null}})");
    using platform::PlistValue;
    // Nulls are replaced at each depth, in arrays as well as dictionaries, and keep their place:
    // the first tag becomes "" and the list still has three entries. Numbers and the boolean keep
    // their types and do not turn into texts.
    const PlistValue expected = PlistValue::Dictionary{
        {"userName", "13900000007"},
        {"headImgUrl", ""},
        {"count", 3},
        {"score", 1.5},
        {"vip", true},
        {"tags", PlistValue::Array{"", "糖尿病", PlistValue::Dictionary{{"type", ""}}}},
        {"page", PlistValue::Dictionary{{"next", ""}}},
    };
    EXPECT_EQ(Tool::changeType(reply), expected);
    EXPECT_EQ(Tool::changeType(JsonValue()), PlistValue(""));
    // A reply nested beyond reason is cut off instead of exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Only the outermost array is checked, which leaves the depth of the cut open. The parser has
    // to get through the 100000 levels as well.
    EXPECT_TRUE(Tool::changeType(JsonValue::parse(deep)).array());
}

using StoresTest = LocalStoreTest;

// The setters share one key, so the getters can only go by the kind of value they find there. A
// dictionary answers both getPatientInfo and getFriendDic, whichever setter stored it, and a
// getter that meets another kind returns nothing or an empty list. Callers must therefore read a
// selection before the next one is stored.
TEST_F(StoresTest, PatientModelKeepsTheLatestSelectionUnderOneKey) {
    PatientModel& model = PatientModel::getInstance();
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    model.setPatientDic({{"titleArray", platform::PlistValue::Array{"A"}}});
    ASSERT_TRUE(model.getPatientInfo());
    EXPECT_EQ(*model.getPatientInfo()->at("titleArray").array(), platform::PlistValue::Array{"A"});
    EXPECT_TRUE(defaults.dictionaryForKey("User_Default"));

    // Each value replaces what any setter stored before.
    model.setUserIds({"u1,", "u2,"});
    EXPECT_EQ(model.getUserIds(), (std::vector<std::string>{"u1,", "u2,"}));
    EXPECT_FALSE(model.getPatientInfo()) << "the section dictionary was replaced";
    model.setPatientTag("10");
    EXPECT_EQ(model.getPatientTag(), "10");
    EXPECT_TRUE(model.getUserIds().empty());
    model.setFriendDic({{"friend", "1"}});
    EXPECT_EQ(model.getFriendDic()->at("friend"), platform::PlistValue("1"));
    EXPECT_EQ(model.getPatientInfo()->at("friend"), platform::PlistValue("1")) << "every getter reads the one key";
    model.setRemindCLMsg(platform::PlistValue("记得吃药"));
    EXPECT_EQ(model.getRemindCLMsg(), platform::PlistValue("记得吃药"));
    EXPECT_FALSE(model.getFriendDic());

    // The article mark has its own key.
    model.setHjTag("HJ");
    EXPECT_EQ(model.getHjTag(), "HJ");
    EXPECT_EQ(defaults.stringForKey("hj"), "HJ");
    // Storing the mark left the shared key alone, so the reminder is still there.
    EXPECT_EQ(model.getRemindCLMsg(), platform::PlistValue("记得吃药"));
}

TEST_F(StoresTest, UserModelKeepsAMembersProfileBesideTheStaffMembersOwn) {
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    // The name is the same as a field of the member's profile on purpose: if the model wrote that
    // field to the top level of the defaults, the checks of this value below would fail.
    defaults.setString("https://staff/head.jpg", "headImgUrl");  // the signed-in staff member's
    UserModel& model = UserModel::getInstance();
    // A member as the messaging lists carry it, a missing picture as null.
    model.setUserDic(JsonValue::parse(R"({"userName": "13900000001", "patientName": "陈一", "patientId1": "30001",)"
                                      R"( "patientId2": "30002", "headImgUrl": null})"));
    ASSERT_TRUE(model.getUserInfo());
    EXPECT_EQ(model.getUserInfo()->at("headImgUrl"), platform::PlistValue(""));
    EXPECT_EQ(model.getUserInfo()->at("patientId2"), platform::PlistValue("30002"));
    EXPECT_EQ(defaults.stringForKey("headImgUrl"), "https://staff/head.jpg");

    // The member's IM profile names the patient and picture anew.
    model.updateUserDic(JsonValue::parse(R"({"patientId": "30009", "nickName": "陈一一", "headImgUrl": "h.jpg"})"));
    // The update maps the reply's names onto the stored ones: patientId goes to patientId1 and
    // nickName to patientName. Fields the reply lacks, such as userName, stay as they were.
    EXPECT_EQ(model.getUserInfo()->at("patientId1"), platform::PlistValue("30009"));
    EXPECT_EQ(model.getUserInfo()->at("patientName"), platform::PlistValue("陈一一"));
    EXPECT_EQ(model.getUserInfo()->at("userName"), platform::PlistValue("13900000001"));

    // Switching patients takes the kept ones.
    model.modifUserDic(2);
    EXPECT_EQ(model.getUserInfo()->at("patientId1"), platform::PlistValue("30002"));
    EXPECT_EQ(model.getUserInfo()->at("patientName"), platform::PlistValue("陈一"));
    EXPECT_EQ(model.getUserInfo()->at("headImgUrl"), platform::PlistValue(""));
    model.modifUserDic(1);
    EXPECT_EQ(model.getUserInfo()->at("patientId1"), platform::PlistValue("30001"));
    EXPECT_EQ(defaults.stringForKey("headImgUrl"), "https://staff/head.jpg");
}

// Opening an account that already has a row replaces its values, and an empty picture address
// reads back as "user_person".
TEST_F(StoresTest, TheProfileCacheKeepsOneRowPerAccount) {
    PatientDB::openPatientDB("m9", "李四", "", "13900000000", "u9");
    EXPECT_EQ(PatientDB::queryByVoip("m9"),
              (std::map<std::string, std::string>{
                  {"user_name", "李四"}, {"head_url", "user_person"}, {"userName", "13900000000"}, {"userId", "u9"}}));
    PatientDB::openPatientDB("m9", "李四", "http://h/9.png", "13900000000", "u9");
    EXPECT_EQ(PatientDB::queryByVoip("m9")["head_url"], "http://h/9.png");
    // The quotes belong to the account text, so no row matches even though m9 is there. operator[]
    // on the returned map adds an empty text for a key it lacks, which is why a missing row reads
    // as "" here.
    EXPECT_EQ(PatientDB::queryByVoip("m9') OR ('1'='1")["user_name"], "");
}

// An account with no known name is shown as itself, and a group takes its name from the message
// database. The portrait follows the group or the stored sex, here 2 for the female one; an
// account without a stored sex gets the male default.
TEST_F(StoresTest, DisplayNamesAndPortraits) {
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    RVGroup group;
    group.groupId = "g5", group.name = "药店群";
    IMMsgDBAccess::sharedInstance().addGroupIDs({group});
    IMMsgDBAccess::sharedInstance().setUserSex("her", 2);
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "", "male_default_head_img"},
        {"系统通知", "系统通知", "male_default_head_img"},
        {DemoGlobalClass::customerServiceAccount(), "在线客服", "male_default_head_img"},
        {"g5", "药店群", "group_head"},
        {"her", "her", "female_default_head_img"},
        {"him", "him", "male_default_head_img"},
    };
    for (const auto& [account, name, image] : cases) {
        SCOPED_TRACE(account);
        EXPECT_EQ(global.getOtherNameWithPhone(account), name);
        EXPECT_EQ(global.getOtherImageWithPhone(account), image);
    }
}

TEST_F(StoresTest, TheConsolesKeyAndTokenAreTheDocumentsCopyOfAppConfig) {
    const auto copy = platform::Paths::documentsDirectory() / "AppConfig.plist";
    // Without the copy, the first read below has to make it from the bundle.
    std::filesystem::remove(copy);
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    EXPECT_EQ(global.appKey(), "3fe174c061cfa4007d10cf2e3aacd667") << "the bundle's, copied";
    EXPECT_EQ(global.appToken(), "b05d7c2e913fa84e6d27c0f5e18b3a94");
    EXPECT_TRUE(std::filesystem::exists(copy));

    // The temporary stream closes with this statement, so the whole file is there when appKey
    // reads it. The changed key shows at once, so it is not held in memory, and the missing token
    // reads as empty and is not filled in from the bundle.
    std::ofstream(copy) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                        << "<key>AppKey</key><string>changed</string></dict></plist>";
    EXPECT_EQ(global.appKey(), "changed") << "read from the copy";
    EXPECT_EQ(global.appToken(), "") << "none in the copy";
    // Removed again so that a later read starts from the bundle's values and not from this changed
    // copy.
    std::filesystem::remove(copy);
}

TEST_F(StoresTest, SwitchesHaveTheirDefaultsAndKeepTheirValues) {
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    EXPECT_TRUE(global.isMessageSound());
    EXPECT_TRUE(global.isMessageShake());
    EXPECT_FALSE(global.isPlayEar());
    global.setIsMessageSound(false);
    global.setIsPlayEar(true);
    // The switches are read again after the reload, so a value kept only in the global object's
    // memory is not what the checks are after.
    platform::NSUserDefaults::standardUserDefaults().reload();
    EXPECT_FALSE(global.isMessageSound());
    EXPECT_TRUE(global.isPlayEar());

    global.setUserName(std::string("clerk01"));
    global.setNickName("小王");
    global.setDataVersion(7);
    // Nickname and data version are kept per user name. The second account starts without either,
    // and going back to the first finds its values again, so setUserName has to come before the
    // setters of the profile.
    global.setUserName(std::string("clerk02"));
    EXPECT_EQ(global.nickName(), "") << "the profile belongs to its account";
    EXPECT_FALSE(global.hasDataVersion());
    global.setUserName(std::string("clerk01"));
    EXPECT_EQ(global.nickName(), "小王");
    EXPECT_EQ(global.dataVersion(), 7u);
}

// The member searches find the user names that hold the text, whatever the
// case and the marks of its Latin letters.
TEST(MemberSearchTest, MatchesIgnoreCaseAndMarks) {
    // Both the items and the search text are folded before they are compared: "zoe" finds
    // "Zoë.Li", and "JOSÉ" finds "jose". The match may lie anywhere in a name, the results keep
    // their original spelling, and an empty text returns the whole list in its order.
    const std::vector<std::string> items = {"13900000004", "Zoë.Li", "jose", "ÉMILE", "王五"};
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"0004", {"13900000004"}},
        {"zoe", {"Zoë.Li"}},
        {"JOSÉ", {"jose"}},
        {"emi", {"ÉMILE"}},
        {"王", {"王五"}},
        {"", items},
        {"x", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tabrouting::searchMatches(items, c.text), c.found) << c.text;
}

}  // namespace
