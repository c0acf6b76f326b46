// The medication records' operations: dose and reminder texts, the entry made
// from a library drug, the request body, the drug keyword and the library's
// sections; and the quick pinyin against the transliterator it stands in for.

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/core/models/MedicationModels.h"
#include "app/medication/DrugSections.h"
#include "app/ui/util/PinYinUtils.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/app/ApplicationReset.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>

namespace {

// The tests write to shared objects such as UserInfo and MemberInfo, so the application is reset
// on both sides of each test. The data directory is a member, so it exists before SetUp runs and
// outlives TearDown.
class MedicationRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetApplication(testsupport::Clock::Virtual); }
    void TearDown() override { testsupport::resetApplication(testsupport::Clock::Virtual); }

    foundation_test::DataDirectory dataDirectory;
};

// Flattens the items for lookup by key; of two items with one key the later wins. Reading a
// missing key with [] yields an empty string, so the tests prove absence with count instead.
std::map<std::string, std::string> asMap(const platform::QueryItems& items) {
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : items) map[key] = value;
    return map;
}

TEST_F(MedicationRecordsTest, DosesShowTheirCodesAsFractionsAndOtherValuesByTheirWholePart) {
    // 9999 and 9998 are codes for a half and a quarter. Other doses are cut towards zero, so 1.5
    // shows "1" and -0.5 shows "0" without a sign. 1e20 lies beyond a 64-bit integer and must
    // still print all its digits.
    const std::pair<std::optional<double>, std::string> cases[] = {{9999, "0.5"}, {9998, "0.25"},
                                                                   {2, "2"},      {1.5, "1"},
                                                                   {0.5, "0"},    {-0.5, "0"},
                                                                   {-2.5, "-2"},  {std::nullopt, "0"},
                                                                   {20, "20"},    {1e20, "100000000000000000000"}};
    for (const auto& [dose, text] : cases) {
        EXPECT_EQ(MemberDrugModel::dosageText(dose), text) << dose.value_or(-1);
    }
    MemberDrugModel record;
    // Slots 1 and 3 stay unset, so a text accessor that read its neighbour's slot would show up
    // below.
    record.pillsPerTime0 = 2;
    record.pillsPerTime2 = 9998;
    record.pillsPerTime4 = 9999;
    EXPECT_EQ(record.pillsPerTimeText0(), "2");
    EXPECT_EQ(record.pillsPerTimeText1(), "0");
    EXPECT_EQ(record.pillsPerTimeText2(), "0.25");
    EXPECT_EQ(record.pillsPerTimeText3(), "0");
    EXPECT_EQ(record.pillsPerTimeText4(), "0.5");
}

TEST_F(MedicationRecordsTest, EmptyReminderSlotsShowTheirDefaultsByTimesPerDay) {
    struct Case {
        std::optional<int64_t> timesPerDay;
        std::optional<std::string> stored;
        int slot;
        std::string shown;
    };
    // Only slot 1 depends on the times per day here: its default is 18:00 for two times and 13:00
    // otherwise, also when the count is missing. A stored time wins over the default and loses its
    // seconds, while text that is no time is shown unchanged.
    const Case cases[] = {
        {1, "", 0, "08:00"},
        {1, std::nullopt, 0, "08:00"},
        {2, "", 1, "18:00"},
        {1, "", 1, "13:00"},
        {3, "", 1, "13:00"},
        {std::nullopt, "", 1, "13:00"},
        {3, "", 2, "18:00"},
        {1, "13:05:00", 1, "13:05"},
        {2, "13:05:00", 1, "13:05"},
        {3, "07:05:00", 0, "07:05"},
        {3, "7 o'clock", 2, "7 o'clock"},
    };
    using Shown = std::string (MemberDrugModel::*)() const;
    // Indexed by the slot of a case, so the cases may name slots 0 to 2 only.
    const Shown slots[] = {&MemberDrugModel::remindTimeText0, &MemberDrugModel::remindTimeText1,
                           &MemberDrugModel::remindTimeText2};
    for (const auto& c : cases) {
        MemberDrugModel record;
        record.timesPerDay = c.timesPerDay;
        // A case without a stored value leaves the slot unset, which differs from storing an empty
        // string although both show the default.
        if (c.stored) record.setRemindTime(c.slot, *c.stored);
        EXPECT_EQ((record.*slots[c.slot])(), c.shown) << c.slot << " " << c.stored.value_or("none");
    }
}

TEST_F(MedicationRecordsTest, ADrugFromTheLibraryMakesANewEntryOfTheStaffMember) {
    // Must come before setDrug, which puts the signed-in id into fromPatientId.
    UserInfo::sharedInstance().setPatientId("30010");
    DrugModel drug{.drugId = "1001",
                   .drugName = "阿莫西林胶囊",
                   .spec = "0.25g*24粒",
                   .productPlace = "哈药集团",
                   .drugNo = "H1001",
                   .drugImgUrl = "https://127.0.0.1/a.png"};
    MemberDrugModel record;
    // Set ahead of setDrug to show that filling in the drug leaves an existing creation date
    // alone.
    record.createDate = "20160101000000";
    record.setDrug(drug, 1);
    EXPECT_EQ(record.drugName, "阿莫西林胶囊");
    EXPECT_EQ(record.productPlace, "哈药集团");
    EXPECT_EQ(record.spec, "0.25g*24粒");
    EXPECT_EQ(record.drugImgUrl, "https://127.0.0.1/a.png");
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(record.pillsPerTime(slot), 0.0);
        EXPECT_EQ(record.remindTime(slot), "");
    }
    EXPECT_EQ(record.timesPerDay, 1);
    EXPECT_EQ(record.drugType, 1);
    EXPECT_EQ(record.buyNum, 0);
    EXPECT_EQ(record.isRemind, 0);
    EXPECT_EQ(record.fromPatientId, "30010");
    EXPECT_EQ(record.fromType, 3);
    EXPECT_FALSE(record.patientDrugId);
    EXPECT_EQ(record.createDate, "20160101000000");
    EXPECT_EQ(record.copy(), record);
}

TEST_F(MedicationRecordsTest, TheRequestBodyCarriesTheMemberAndTheValuesButNeverTheCounts) {
    // The record itself has no member id; the body takes it from MemberInfo and puts it first.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30001");
    MemberDrugModel record;
    DrugModel drug;
    drug.drugName = "二甲双胍片";
    record.setDrug(drug, 1);
    record.pillsPerTime0 = 9999;
    record.pillsPerTime1 = 1.5;
    record.createDate = "19990101000000";
    record.totalCount = 10;
    record.leftCount = 3;
    const platform::QueryItems body = record.toDictionary();
    auto map = asMap(body);
    EXPECT_EQ(body.front(), (std::pair<std::string, std::string>{"patientId", "30001"}));
    EXPECT_EQ(map.count("patientDrugId"), 0u);
    EXPECT_EQ(map.count("totalCount"), 0u);
    EXPECT_EQ(map.count("leftCount"), 0u);
    EXPECT_EQ(map.count("fromPatientId"), 0u);  // nobody signed in: no value, no key
    // The body carries the raw values, not the display texts: the code 9999 rather than "0.5", and
    // 1.5 uncut.
    EXPECT_EQ(map["pillsPerTime0"], "9999");
    EXPECT_EQ(map["pillsPerTime1"], "1.5");
    EXPECT_EQ(map["pillsPerTime4"], "0");
    EXPECT_EQ(map["remindTime2"], "");
    EXPECT_EQ(map["timesPerDay"], "1");
    EXPECT_EQ(map["drugType"], "1");
    EXPECT_EQ(map["fromType"], "3");
    EXPECT_EQ(map["drugName"], "二甲双胍片");
    // Only the form of the date is checked, fourteen digits, and then that both dates of a body
    // agree.
    EXPECT_TRUE(std::regex_match(map["createDate"], std::regex("[0-9]{14}"))) << map["createDate"];
    EXPECT_EQ(map["updateDate"], map["createDate"]);

    record.patientDrugId = "57";
    EXPECT_EQ(asMap(record.toDictionary())["patientDrugId"], "57");
}

// The words are those of the Latin transliteration of the whole name: a
// Latin letter right after a character joins that character's syllable
// (维生素C片 reads "wei sheng suC pian"), and other scripts become Latin too.
TEST_F(MedicationRecordsTest, TheKeywordIsTheInitialsOfTheWordsOfTheLatinTransliteration) {
    // A run of blanks counts as one "#", and so does an empty name. In "999感冒灵颗粒" the digits and
    // the first character form one word, which gives a single 9 and no G; "α-硫辛酸" loses its L the
    // same way. "重庆" checks a character with two readings: C, not Z.
    const std::pair<std::string, std::string> cases[] = {{"阿莫西林胶囊", "AMXLJN"}, {"", "#"},
                                                         {"阿莫  西林", "AM#XL"},    {"999感冒灵颗粒", "9MLKL"},
                                                         {"维生素C片", "WSSP"},      {"VC银翘片", "VYQP"},
                                                         {"B族维生素片", "BZWSSP"},  {"重庆", "CQ"},
                                                         {"α-硫辛酸", "AXS"}};
    for (const auto& [name, keyword] : cases) {
        DrugModel drug;
        drug.drugName = name;
        EXPECT_EQ(drug.keyword(), keyword) << name;
    }
}

TEST_F(MedicationRecordsTest, TheLibraryFallsIntoSectionsByFirstLetterWithDigitsFirstAndEmptyNamesUnderHash) {
    ModelList<DrugModel> library;
    for (const char* name : {"999感冒灵颗粒", "阿莫西林胶囊", "安乃近片", "奥美拉唑胶囊", "艾司唑仑片", "板蓝根颗粒",
                             "白云山板蓝根", "VC银翘片", ""}) {
        auto drug = std::make_shared<DrugModel>();
        drug->drugName = name;
        library.push_back(drug);
    }
    auto sections = medication::buildDrugSections(library);
    EXPECT_EQ(sections.sectionTitles, (std::vector<std::string>{"9", "A", "B", "V", "#"}));
    EXPECT_EQ(sections.dictData["A"].size(), 4u);
    // The fourth A name added is still the fourth in its section, though "ai" would sort before
    // "an": a section keeps the library's order and does not sort again.
    EXPECT_EQ(*sections.dictData["A"][3]->drugName, "艾司唑仑片");
    EXPECT_EQ(sections.dictData["B"].size(), 2u);
    EXPECT_EQ(sections.dictData["#"].size(), 1u);
}

// Drug names as the chain writes them: Chinese characters with digits,
// Latin letters, blanks and punctuation among them.
std::vector<std::string> sampleNames(std::size_t count) {
    // The fixed seed and plain remainders give the same names on each run and platform; the
    // standard's distributions may differ between libraries.
    std::mt19937 random(20161217);
    const char* const others[] = {" ", "  ", "a", "Z", "C", "1",  "9",  ".",     ",",   "(",  ")",  "[", "}",  "-", "/",
                                  "%", "+",  "!", ":", "*", "mg", "ml", "0.25g", "DHA", "（", "）", "·", "重", "藏"};
    // These eleven are tested first and are returned even if a smaller count is asked for.
    std::vector<std::string> names = {"阿莫西林胶囊", "999感冒灵颗粒",    "维生素C片", "VC银翘片", "B族维生素片",
                                      "6542片",       "复方甘草口服溶液", "重庆小米",  "藏文",     "沈阳红药",
                                      "秘鲁"};
    while (names.size() < count) {
        std::string name;
        // Counts pieces, from 1 to 10, and a piece such as "0.25g" adds several characters.
        const int length = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0) {
                name += others[random() % std::size(others)];
            } else {
                // Draws from 0x4E00 up to 0x9FA4; the remainder leaves out the upper bound.
                const char32_t c = 0x4E00 + random() % (0x9FA5 - 0x4E00);
                std::string utf8;
                // Code points in this range take three bytes in UTF-8: 0x4E00 becomes E4 B8 80.
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
                name += utf8;
            }
        }
        names.push_back(name);
    }
    return names;
}

TEST(PinYinQuick, GivesWhatTheTransliteratorGivesOnALargeSampleOfNames) {
    int differing = 0;
    for (const std::string& name : sampleNames(20000)) {
        const std::string expected = PinYinUtils::toPinyinByTransliterator(name);
        const std::string quick = PinYinUtils::toPinyin(name);
        // Each difference is counted, but only the first five are printed, so a broken table does
        // not flood the log.
        if (quick != expected && ++differing <= 5) ADD_FAILURE() << name << ": " << quick << " != " << expected;
        // rfind from position 0 is a prefix test: the first letter must begin the full
        // transliteration.
        EXPECT_EQ(expected.rfind(PinYinUtils::getFirstLetter(name), 0), 0u) << name;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
