// The health profile's items and their save body: for each of the nineteen
// items its keys in display order, texts and summaries; setValue with the
// never rule and the exclusions of Dm, Htn and Cd; LabourLevel's single
// choice; copies that are not edited; toDictionary; getValueChanged with
// nothing edited, with only the birthday and with the current member's id;
// the number texts and the typed numbers.

#include "app/core/MemberInfo.h"
#include "app/core/parsers/ResponseParser.h"
#include "app/health/HealthBaseInfo.h"
#include "app/health/HealthCategories.h"
#include "app/health/HealthProfileEdits.h"
#include "tests/support/app/ApplicationReset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace health;

// Checks the health profile's model layer without a screen: JSON text goes through ResponseParser
// into a HealthProfileModel, healthDetailForTag picks an item by its tag, and the tests edit items
// with setValue and read back getSummary and toDictionary. Edits are usually made on a copy(),
// which starts unedited, and storeHealthDetailForTag puts such a copy into the profile.
// getValueChanged then merges the edited items into one body with the patient id held by the
// MemberInfo singleton, so the fixture resets the application around its tests.
std::shared_ptr<HealthProfileModel> parse(const std::string& body) {
    return ResponseParser::parseHealthProfile(JsonValue::parse(body));
}

// Turns each form value into its text so that a body can be compared with a plain map literal. The
// map sorts by key, so the order of the fields in the body is not checked.
std::map<std::string, std::string> texts(const FormDictionary& dictionary) {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : dictionary) result[key] = formText(value);
    return result;
}

class HealthModelTest : public ::testing::Test {
protected:
    // The save body test expects exactly this id as patientId, although the profile it parses
    // names another patient.
    void SetUp() override {
        testsupport::resetApplication(testsupport::Clock::Virtual);
        MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30002");
    }
    void TearDown() override { testsupport::resetApplication(testsupport::Clock::Virtual); }
};

// keys and names run in parallel: names[i] is the text expected for keys[i]. The last key is also
// the one the loop sets, so the order of the lists matters twice.
struct CategoryCase {
    const char* tag;
    std::vector<std::string> keys;
    std::vector<std::string> names;
};

TEST_F(HealthModelTest, EveryCategoryHasItsKeysInDisplayOrderAndItsTexts) {
    // In the first entry isSmoke carries the text for drinking and isDrink the one for smoking.
    // That pairing is what the item is expected to give, and the summary and setValue tests below
    // rely on it too.
    const CategoryCase cases[] = {
        {"nodeHealthDrinkSmoke", {"isSmoke", "isDrink", "neverDrinkSmoke"}, {"饮酒", "吸烟", "无"}},
        {"nodeHealthLabourLevel",
         {"labourLevel1", "labourLevel2", "labourLevel3", "labourLevel4"},
         {"卧床休息", "轻体力", "中体力", "重体力"}},
        {"nodeHealthDevice",
         {"isHavingBpDevice", "isHavingBsDevice", "neverHaveDevice"},
         {"血压计", "血糖仪", "无家用设备"}},
        {"nodeDiseaseHistoryHtn",
         {"isHavingHtnP", "isHavingHtnS", "isHavingHtnFfoh", "neverHaveHtn"},
         {"原发性高血压", "继发性高血压", "高血压家族史", "无高血压"}},
        {"nodeDiseaseHistoryHtnc",
         {"isHavingHtncHe", "isHavingHtncAaad", "isHavingHtncHrd", "isHavingHtncRaafc", "neverHaveHtnc"},
         {"高血压脑病", "高血压引起动脉硬化、主动脉夹层", "高血压性肾损害", "高血压引起视网膜动脉硬化、眼底改变",
          "无高血压并发症"}},
        {"nodeDiseaseHistoryDm",
         {"isHavingDmFhod", "isHavingDm1", "isHavingDm2", "isHavingDmG", "isHavingDmS", "neverHaveDm"},
         {"糖尿病家族史", "1型糖尿病", "2型糖尿病", "妊娠期糖尿病", "特殊类型糖尿病", "无糖尿病"}},
        {"nodeDiseaseHistoryGdc",
         {"isHavingGdcDn", "isHavingGdcDr", "isHavingGdcDf", "isHavingGdcDci", "isHavingGdcPsd", "neverHaveGdc"},
         {"糖尿病肾病", "糖尿病性视网膜病变/糖尿病性白内障", "糖尿病足", "糖尿病合并感染：呼吸道/泌尿道/皮肤/口腔",
          "糖尿病并发神经末梢感觉障碍", "无糖尿病并发症"}},
        {"nodeDiseaseHistoryAbl", {"isHavingAbl", "neverHaveAbl"}, {"血脂异常", "无血脂异常"}},
        {"nodeDiseaseHistoryCd",
         {"isHavingCdTia", "isHavingCdHf", "isHavingCdMi", "isHavingCdOhd", "isHavingCdFhoa", "isHavingCdHs",
          "isHavingCdCah", "isHavingCdFhos", "neverHaveCd"},
         {"心绞痛/短暂性缺血性发作", "心力衰竭", "心肌梗塞", "其他心脏病", "心血管疾病家族史", "出血性脑卒中",
          "缺血性脑卒中", "脑卒中家族史", "无心脑血管疾病"}},
        {"nodeDrugHistory",
         {"isTakingDds", "isTakingNsaids", "isTakingAhds", "isTakingApds", "isTakingLlds", "isTakingAads",
          "isTakingBabds", "isTakingAdds", "isTakingPids", "isTakingAgds", "isTakingAtds", "neverTakeDrugs"},
         {"利尿剂", "非甾体抗炎药", "抗高血压药", "抗凝药", "降低脂质药物", "抗心律失常药物", "β肾上腺素受体阻断剂",
          "抗糖尿病药", "正性肌力药物", "抗心绞痛药", "抗血栓药", "无用药史"}},
        {"nodeDrugMah",
         {"isHavingMahPcs", "isHavingMahCps", "isHavingMahSfs", "isHavingMahAs", "isHavingMahAls", "neverHaveMah"},
         {"青霉素类过敏史", "头孢类过敏史", "磺胺类过敏史", "阿司匹林过敏史", "别嘌呤过敏史", "无用药过敏史"}},
        {"nodeDrugCtd",
         {"isHavingCtdAlf", "isHavingCtdRdf", "isHavingCtdCdf", "isHavingCtdApf", "isHavingCtdE", "isHavingCtdGr",
          "neverHaveCtd"},
         {"肝功能异常", "肾功能异常", "心功能异常", "肺功能异常", "水肿", "胃肠道反应", "无禁忌症"}},
    };
    // The reply has no health key at all, yet each category tag below must still give an item.
    auto profile = parse(R"({"success":true})");
    for (const CategoryCase& c : cases) {
        SCOPED_TRACE(c.tag);
        auto detail = healthDetailForTag(*profile, c.tag);
        // An ASSERT, since the lines after it dereference the item.
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->getKeys(), c.keys);
        std::vector<std::string> names;
        for (const auto& key : c.keys) names.push_back(detail->getName(key));
        EXPECT_EQ(names, c.names);
        // A profile without the category's keys: every flag 0, nothing to send.
        EXPECT_EQ(detail->getSummary(), "无");
        // The body is empty because the item is unedited, not because its flags are 0: once
        // edited, a category sends its zeros as well.
        EXPECT_TRUE(detail->toDictionary().empty());
        EXPECT_FALSE(detail->isChanged());
        // Keys that are not rows of an item give an empty text instead of failing. That includes
        // labourLevel, which is the field sent for the labour item but not one of its rows.
        EXPECT_EQ(detail->getName("isTakingDrug"), "");
        EXPECT_EQ(detail->getName("labourLevel"), "");
        // Every key set to 1 in turn, then the summary lists all that stayed 1 in order.
        auto copy = detail->copy();
        // Sets the last key alone: the "none" row of a flag category, or the heaviest level of the
        // labour item. Either is an edit when starting from zeros.
        copy->setValue(c.keys.back(), 1);
        EXPECT_TRUE(copy->isChanged());
        EXPECT_FALSE(detail->isChanged()) << "the copy is a separate item";
        EXPECT_FALSE(copy->copy()->isChanged()) << "a copy is never edited";
    }
    // The tags of base items such as the name have no category item, so the lookup gives null for
    // them.
    EXPECT_FALSE(healthDetailForTag(*profile, "nodeBaseName"));
}

TEST_F(HealthModelTest, SummariesJoinTheSetFlagsInDisplayOrderWithTheNeverTextLast) {
    // The flags contradict each other on purpose, for example neverHaveHtn beside isHavingHtnP. A
    // parsed profile is shown as it came, because the exclusions belong to setValue. isHavingAbl
    // arrives as the text "1" and must count as set, and isHavingHtnFfoh precedes isHavingHtnP
    // here while the summary lists them the other way round.
    auto profile = parse(R"({"isHavingDmFhod":1,"isHavingDm2":1,"isSmoke":1,"isDrink":1,
        "isTakingDds":1,"isTakingBabds":1,"neverHaveCtd":1,"isHavingCtdAlf":1,"isHavingHtnFfoh":1,"isHavingHtnP":1,
        "neverHaveHtn":1,"isHavingBpDevice":1,"labourLevel":3,"isHavingAbl":"1"})");
    // The Mah item has no key in the reply, so it shows the text for an empty selection and not
    // its own never text.
    const std::pair<const char*, const char*> cases[] = {
        {"nodeDiseaseHistoryDm", "糖尿病家族史，2型糖尿病"},
        {"nodeHealthDrinkSmoke", "饮酒，吸烟"},
        {"nodeDrugHistory", "利尿剂，β肾上腺素受体阻断剂"},
        {"nodeDrugCtd", "肝功能异常，无禁忌症"},
        {"nodeDiseaseHistoryHtn", "原发性高血压，高血压家族史，无高血压"},
        {"nodeHealthDevice", "血压计"},
        {"nodeHealthLabourLevel", "中体力"},
        {"nodeDiseaseHistoryAbl", "血脂异常"},
        {"nodeDrugMah", "无"},
    };
    for (const auto& [tag, summary] : cases) EXPECT_EQ(healthDetailForTag(*profile, tag)->getSummary(), summary) << tag;
}

// A sequence of setValue calls on a parsed item and the flags it leaves.
struct SetCase {
    const char* name;
    const char* profile;
    const char* tag;
    // Applied in order to one copy, so a later step sees what the earlier ones left.
    std::vector<std::pair<std::string, std::int64_t>> steps;
    // Compared as a whole: an edited flag category must send each of its flags, zeros included,
    // and an empty map means that the steps did not mark the item as edited.
    std::map<std::string, std::string> sent;  // toDictionary afterwards
    const char* summary;
};

TEST_F(HealthModelTest, SetValueKeepsTheNeverRuleAndTheExclusions) {
    // In the type 1 case the first three steps leave isHavingDm2, isHavingDmG and isHavingDmS at 1
    // together, and the last step clears all three, so only type 1 remains. In the gestational
    // case isHavingDm1 goes from 1 to 0 while the family history stays, as it takes no part in the
    // exclusions. The isTakingDrug step names no key of its item and must leave no trace in what
    // is sent.
    const SetCase cases[] = {
        {"never clears every condition",
         R"({"isHavingDm2":1})",
         "nodeDiseaseHistoryDm",
         {{"neverHaveDm", 1}},
         {{"neverHaveDm", "1"},
          {"isHavingDmFhod", "0"},
          {"isHavingDm1", "0"},
          {"isHavingDm2", "0"},
          {"isHavingDmG", "0"},
          {"isHavingDmS", "0"}},
         "无糖尿病"},
        {"the never row cannot be deselected",
         R"({"neverHaveDm":0})",
         "nodeDiseaseHistoryDm",
         {{"neverHaveDm", 0}},
         {{"neverHaveDm", "1"},
          {"isHavingDmFhod", "0"},
          {"isHavingDm1", "0"},
          {"isHavingDm2", "0"},
          {"isHavingDmG", "0"},
          {"isHavingDmS", "0"}},
         "无糖尿病"},
        {"clearing the last condition sets never",
         R"({"isHavingDm2":1})",
         "nodeDiseaseHistoryDm",
         {{"isHavingDm2", 0}},
         {{"neverHaveDm", "1"},
          {"isHavingDmFhod", "0"},
          {"isHavingDm1", "0"},
          {"isHavingDm2", "0"},
          {"isHavingDmG", "0"},
          {"isHavingDmS", "0"}},
         "无糖尿病"},
        {"type 1 excludes the other types",
         R"({})",
         "nodeDiseaseHistoryDm",
         {{"isHavingDm2", 1}, {"isHavingDmG", 1}, {"isHavingDmS", 1}, {"isHavingDm1", 1}},
         {{"neverHaveDm", "0"},
          {"isHavingDmFhod", "0"},
          {"isHavingDm1", "1"},
          {"isHavingDm2", "0"},
          {"isHavingDmG", "0"},
          {"isHavingDmS", "0"}},
         "1型糖尿病"},
        {"gestational excludes type 1 only",
         R"({"isHavingDm1":1,"isHavingDmFhod":1})",
         "nodeDiseaseHistoryDm",
         {{"isHavingDmG", 1}},
         {{"neverHaveDm", "0"},
          {"isHavingDmFhod", "1"},
          {"isHavingDm1", "0"},
          {"isHavingDm2", "0"},
          {"isHavingDmG", "1"},
          {"isHavingDmS", "0"}},
         "糖尿病家族史，妊娠期糖尿病"},
        {"primary and secondary hypertension exclude each other",
         R"({"isHavingHtnP":1,"isHavingHtnFfoh":1})",
         "nodeDiseaseHistoryHtn",
         {{"isHavingHtnS", 1}},
         {{"neverHaveHtn", "0"}, {"isHavingHtnP", "0"}, {"isHavingHtnS", "1"}, {"isHavingHtnFfoh", "1"}},
         "继发性高血压，高血压家族史"},
        {"angina and heart failure exclude each other",
         R"({"isHavingCdHf":1,"isHavingCdMi":1})",
         "nodeDiseaseHistoryCd",
         {{"isHavingCdTia", 1}},
         {{"neverHaveCd", "0"},
          {"isHavingCdTia", "1"},
          {"isHavingCdHf", "0"},
          {"isHavingCdMi", "1"},
          {"isHavingCdOhd", "0"},
          {"isHavingCdFhoa", "0"},
          {"isHavingCdHs", "0"},
          {"isHavingCdCah", "0"},
          {"isHavingCdFhos", "0"}},
         "心绞痛/短暂性缺血性发作，心肌梗塞"},
        {"drinking is the key isSmoke",
         R"({})",
         "nodeHealthDrinkSmoke",
         {{"isSmoke", 1}},
         {{"isSmoke", "1"}, {"isDrink", "0"}, {"neverDrinkSmoke", "0"}},
         "饮酒"},
        {"a tap that changes nothing still marks the item",
         R"({"neverHaveDevice":1})",
         "nodeHealthDevice",
         {{"neverHaveDevice", 0}},
         {{"isHavingBpDevice", "0"}, {"isHavingBsDevice", "0"}, {"neverHaveDevice", "1"}},
         "无家用设备"},
        {"several drug classes stay together",
         R"({"neverTakeDrugs":1})",
         "nodeDrugHistory",
         {{"isTakingAhds", 1}, {"isTakingLlds", 1}, {"isTakingAtds", 1}, {"isTakingDrug", 1}},
         {{"isTakingDds", "0"},
          {"isTakingNsaids", "0"},
          {"isTakingAhds", "1"},
          {"isTakingApds", "0"},
          {"isTakingLlds", "1"},
          {"isTakingAads", "0"},
          {"isTakingBabds", "0"},
          {"isTakingAdds", "0"},
          {"isTakingPids", "0"},
          {"isTakingAgds", "0"},
          {"isTakingAtds", "1"},
          {"neverTakeDrugs", "0"}},
         "抗高血压药，降低脂质药物，抗血栓药"},
        {"abnormal lipids back to none",
         R"({"isHavingAbl":1})",
         "nodeDiseaseHistoryAbl",
         {{"isHavingAbl", 0}},
         {{"isHavingAbl", "0"}, {"neverHaveAbl", "1"}},
         "无血脂异常"},
        {"the level moves to another",
         R"({"labourLevel":2})",
         "nodeHealthLabourLevel",
         {{"labourLevel4", 1}},
         {{"labourLevel", "4"}},
         "重体力"},
        {"the ticked level stays and nothing is marked",
         R"({"labourLevel":3})",
         "nodeHealthLabourLevel",
         {{"labourLevel3", 1}, {"labourLevel3", 0}, {"labourLevel2", 0}, {"labourLevel", 1}},
         {},
         "中体力"},
        {"a level out of range shows none until one is chosen",
         R"({"labourLevel":7})",
         "nodeHealthLabourLevel",
         {{"labourLevel1", 1}},
         {{"labourLevel", "1"}},
         "卧床休息"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, and the steps run on a copy, so no case sees the edits of
        // another and the changed mark starts unset.
        auto profile = parse(c.profile);
        auto detail = healthDetailForTag(*profile, c.tag)->copy();
        for (const auto& [key, value] : c.steps) detail->setValue(key, value);
        EXPECT_EQ(texts(detail->toDictionary()), c.sent);
        // Checked after the steps, on the same edited copy, so the text and the body must agree
        // about the final flags.
        EXPECT_EQ(detail->getSummary(), c.summary);
    }
}

TEST_F(HealthModelTest, ItemsNeverFilledKeepTheirMissingValues) {
    // Built on a bare Dm instead of a parsed reply, so its flags hold no value at all. A parsed
    // profile differs: a key missing from its reply reads as 0.
    auto dm = std::make_shared<FlagCategory<Dm>>(std::make_shared<Dm>());
    // Clearing a flag sets the never flag only when the other conditions are known to be 0. Here
    // they are missing, so the never flag stays empty.
    dm->setValue("isHavingDmFhod", 0);
    EXPECT_FALSE(dm->item()->neverHaveDm) << "the other conditions hold no value";
    // Flags without a value are left out of the body, so the edited item sends the one flag that
    // was set.
    EXPECT_EQ(texts(dm->toDictionary()), (std::map<std::string, std::string>{{"isHavingDmFhod", "0"}}));
    EXPECT_FALSE(dm->getValue("isHavingDm1"));
    // A key the item does not have gives the same empty result as a flag without a value.
    EXPECT_FALSE(dm->getValue("isTakingDrug"));

    // The level item answers 0 where a flag item would answer with no value: its row keys are
    // derived from one stored level, and none is chosen yet.
    LabourLevelCategory level(std::make_shared<LabourLevel>());
    for (const auto& key : level.getKeys()) EXPECT_EQ(level.getValue(key), 0);
    EXPECT_EQ(level.getValue("labourLevel"), 0);
    EXPECT_EQ(level.getSummary(), "无");
    level.setValue("labourLevel2", 1);
    EXPECT_TRUE(level.isChanged());
    EXPECT_EQ(level.getValue("labourLevel2"), 1);
}

TEST_F(HealthModelTest, BaseItemsShowAndSendTheirValues) {
    // The sex comes as text and the weight as a number; both must be read. The height "170cm" is
    // not a plain number, becomes 0 and therefore shows as missing.
    auto profile = parse(R"({"patientName":"陈一母亲","sex":"2","height":"170cm","weight":62.5,
        "birthday":"1962-11-20","msCardId":"VM-1","relativePhone":"139"})");
    EXPECT_EQ(BaseInfoItem<Sex>(profile->sex).getSummary(), "女");
    EXPECT_EQ(BaseInfoItem<Height>(profile->height).getSummary(), "无") << "a height with a unit reads as 0";
    EXPECT_EQ(BaseInfoItem<Weight>(profile->weight).getSummary(), "62.5公斤");
    EXPECT_EQ(BaseInfoItem<PatientName>(profile->patientName).getSummary(), "陈一母亲");
    // The age in front of the date depends on the current day, so only the part after the number
    // is looked for.
    const std::string birthday = BaseInfoItem<Birthday>(profile->birthday).getSummary();
    EXPECT_NE(birthday.find("岁/1962年11月20日"), std::string::npos) << birthday;

    struct Case {
        std::shared_ptr<HealthBaseInfo> item;
        // Null where the text contains an age and cannot be fixed in the table; the check is then
        // skipped.
        const char* summary;
        std::map<std::string, std::string> sent;
    };
    // The second member of each value is its changed mark. Showing and sending are separate: a
    // weight of 0 shows as missing but is sent as "0", an unknown sex 3 likewise, while an
    // unedited 65.0 is shown and not sent. A birthday is sent only when it reads as year-month-day
    // with dashes, so "2000-01-31" becomes "20000131" and "1962/11/20" gives nothing.
    const Case cases[] = {
        {std::make_shared<BaseInfoItem<Weight>>(std::make_shared<Weight>(Weight{0.0, true})), "无", {{"weight", "0"}}},
        {std::make_shared<BaseInfoItem<Height>>(std::make_shared<Height>(Height{170.0, true})),
         "170.0厘米",
         {{"height", "170"}}},
        {std::make_shared<BaseInfoItem<Weight>>(std::make_shared<Weight>(Weight{65.0, false})), "65.0公斤", {}},
        {std::make_shared<BaseInfoItem<Sex>>(std::make_shared<Sex>(Sex{3, true})), "无", {{"sex", "3"}}},
        {std::make_shared<BaseInfoItem<Sex>>(std::make_shared<Sex>(Sex{1, true})), "男", {{"sex", "1"}}},
        {std::make_shared<BaseInfoItem<PatientName>>(std::make_shared<PatientName>(PatientName{std::nullopt, true})),
         "",
         {}},
        {std::make_shared<BaseInfoItem<Birthday>>(std::make_shared<Birthday>(Birthday{"", true})), "无", {}},
        {std::make_shared<BaseInfoItem<Birthday>>(std::make_shared<Birthday>(Birthday{"1962/11/20", true})), "无", {}},
        {std::make_shared<BaseInfoItem<Birthday>>(std::make_shared<Birthday>(Birthday{"2000-01-31", true})),
         nullptr,
         {{"birthday", "20000131"}}},
        {std::make_shared<BaseInfoItem<RelativePhone>>(std::make_shared<RelativePhone>(RelativePhone{" ", true})),
         " ",
         {{"relativePhone", " "}}},
    };
    for (const Case& c : cases) {
        if (c.summary) EXPECT_EQ(c.item->getSummary(), c.summary);
        // The streamed summary identifies the failing entry, as the table has no names.
        EXPECT_EQ(texts(c.item->toDictionary()), c.sent) << c.item->getSummary();
        EXPECT_TRUE(c.item->copy()->toDictionary().empty()) << "a copy is not edited";
        EXPECT_EQ(c.item->copy()->getSummary(), c.item->getSummary());
    }
}

TEST_F(HealthModelTest, TheSaveBodyHoldsThePatientAndTheEditedItemsOnly) {
    // patientId 99999 must not reach the save body: the id sent is the one in MemberInfo.
    auto profile = parse(R"({"patientId":"99999","birthday":"1962-11-20","patientName":"陈一母亲","labourLevel":2,
        "valueFbg":5.6,"neverHaveDiseases":1,"isSmoke":1})");
    // An unedited profile still gives a body with the patient id, so a non-empty body alone does
    // not mean that there is something to save.
    EXPECT_EQ(texts(getValueChanged(*profile)), (std::map<std::string, std::string>{{"patientId", "30002"}}));

    // The mark alone decides whether an item is sent; the birthday's value has not been touched.
    profile->birthday->changed = true;
    EXPECT_EQ(texts(getValueChanged(*profile)),
              (std::map<std::string, std::string>{{"patientId", "30002"}, {"birthday", "19621120"}}));

    // The editors' results as the tree stores them.
    EXPECT_TRUE(storeBaseTextForTag(*profile, "nodeBaseName", "陈一母亲"));
    EXPECT_FALSE(profile->patientName->changed) << "the same text marks nothing";
    // Differs from the stored "VM-1", so unlike the name above it is marked and appears in the
    // body below.
    EXPECT_TRUE(storeBaseTextForTag(*profile, "nodeBaseMsCardId", "VM-2"));
    // Edits a copy, as the category editor does. isSmoke is 1 from the reply, so after this step
    // both flags are 1 and the body holds both, plus the never flag as 0.
    auto drinkSmoke = healthDetailForTag(*profile, "nodeHealthDrinkSmoke")->copy();
    drinkSmoke->setValue("isDrink", 1);
    // Keeps the old item alive, so that its address cannot be reused and the pointer comparison
    // below is meaningful.
    auto held = profile->drinkSmoke;
    EXPECT_TRUE(storeHealthDetailForTag(*profile, "nodeHealthDrinkSmoke", *drinkSmoke));
    EXPECT_NE(profile->drinkSmoke, held) << "the copy replaces the item";
    EXPECT_FALSE(storeHealthDetailForTag(*profile, "nodeDiseaseHistoryDm", *drinkSmoke)) << "another category";
    // A failed store is not without effect: the field is emptied, and the getValueChanged call
    // below has to cope with a profile whose dm is null.
    EXPECT_FALSE(profile->dm) << "a copy of another category leaves the field without an item";
    // nodeDrugCtd is a category and takes no text, so the store is refused.
    EXPECT_FALSE(storeBaseTextForTag(*profile, "nodeDrugCtd", "x"));
    // Covers the edits made since the start of the test together: the birthday marked by hand, the
    // card number and the replaced category.
    EXPECT_EQ(texts(getValueChanged(*profile)), (std::map<std::string, std::string>{{"patientId", "30002"},
                                                                                    {"birthday", "19621120"},
                                                                                    {"msCardId", "VM-2"},
                                                                                    {"isSmoke", "1"},
                                                                                    {"isDrink", "1"},
                                                                                    {"neverDrinkSmoke", "0"}}));

    // Must come before the last check too: with a patient set, even a model without items would
    // give a body with patientId.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(std::nullopt);
    EXPECT_FALSE(getValueChanged(*profile).contains("patientId")) << "no current patient, nothing to send for";
    EXPECT_TRUE(getValueChanged(HealthProfileModel{}).empty());
}

// Uses no fixture because the functions under test work on their arguments alone.
TEST(HealthNumbersTest, NumberTextsAndTypedNumbers) {
    // numberText is the display form: it keeps a decimal for whole numbers, so 7 gives "7.0", and
    // changes to an exponent for very small and very large values.
    const std::pair<double, const char*> shown[] = {
        {7, "7.0"}, {5.6, "5.6"}, {0.1, "0.1"}, {62.5, "62.5"}, {-2, "-2.0"}, {1e-5, "1e-05"}, {1e15, "1e+15"},
    };
    for (const auto& [value, text] : shown) EXPECT_EQ(numberText(value), text);
    // formText is the form sent to the service and drops the decimal that the display form keeps:
    // 170.0 gives "170".
    EXPECT_EQ(formText(FormValue(170.0)), "170");
    EXPECT_EQ(formText(FormValue(62.5)), "62.5");
    EXPECT_EQ(formText(FormValue(std::int64_t{2})), "2");
    // The argument is the history type that the history screen carries; type 5 is the fasting
    // glucose used in the profile screen's tests.
    EXPECT_EQ(historyUnit(1), "%");
    EXPECT_EQ(historyUnit(5), "mmol/L");

    // The whole text has to be one number, so a space on either side or a second point is refused.
    // Hexadecimal is taken: "0x1p3" is 1 times 2 to the power 3, which is 8. Values too large or
    // too small for a double, such as 1e999 and 1e-400, are refused rather than turned into
    // infinity or zero, and so is the full-width digit.
    const std::pair<const char*, std::optional<double>> typed[] = {
        {"6.5", 6.5},   {"-2", -2.0}, {"1e1", 10.0},    {"+.5", 0.5},  {"0x10", 16.0},  {"0x1p3", 8.0},
        {"abc", {}},    {"", {}},     {" 6.5", {}},     {"6.5 ", {}},  {"6..5", {}},    {"1e999", {}},
        {"1e-400", {}}, {"６", {}},   {"infinite", {}}, {"nan(1)", {}}, {"in f", {}},
    };
    for (const auto& [text, value] : typed) EXPECT_EQ(parseTypedNumber(text), value) << text;
    // The conversion's words in any case are numbers too, handed on as read.
    const std::pair<const char*, double> words[] = {
        {"inf", INFINITY}, {"-Infinity", -INFINITY}, {"INF", INFINITY}, {"+infinity", INFINITY},
    };
    for (const auto& [text, value] : words) EXPECT_EQ(parseTypedNumber(text), value) << text;
    // Kept apart from the table above because NaN never equals an expected NaN; isnan has to
    // decide.
    for (const char* text : {"nan", "NaN", "-nan"}) {
        const auto value = parseTypedNumber(text);
        ASSERT_TRUE(value) << text;
        EXPECT_TRUE(std::isnan(*value)) << text;
    }
}

}  // namespace
