// The member list's order and sections, and the current member record.

#include "app/core/MemberInfo.h"
#include "app/members/MemberIndex.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/app/ApplicationReset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// A std::nullopt stays a missing name and does not become an empty one. The model's other leading
// field is left empty.
ModelList<MemberBaseInfoModel> membersNamed(const std::vector<std::optional<std::string>>& names) {
    ModelList<MemberBaseInfoModel> list;
    for (const auto& name : names) list.push_back(std::make_shared<MemberBaseInfoModel>(MemberBaseInfoModel{"", name}));
    return list;
}

// Shows a missing name as "(none)", so the expected order can tell it from an empty string.
std::vector<std::string> namesOf(const ModelList<MemberBaseInfoModel>& list) {
    std::vector<std::string> names;
    for (const auto& member : list) names.push_back(member->patientName.value_or("(none)"));
    return names;
}

// Sorting yields a list and its sort keys, and sectioning works on that result. The nameless
// member and "3号床" come first and share "#", while "Émile" sorts beside "Eva" under "E".
TEST(MemberIndexTest, SortsByPinyinWithDigitsFirstAndAccentsAmongTheirLetter) {
    auto sorted =
        members::sortMembers(membersNamed({"张四", "Émile", "3号床", std::nullopt, "陈一", "艾米", "Eva", "赵"}));
    EXPECT_THAT(namesOf(sorted.list), ElementsAre("(none)", "3号床", "艾米", "陈一", "Émile", "Eva", "张四", "赵"));
    // The keys follow the sorted order: index 2 is 艾米, after the nameless member and the digit.
    EXPECT_EQ(sorted.sortKeys[2].substr(0, 2), "AI");

    auto sections = members::sectionMembers(sorted);
    EXPECT_THAT(sections.sectionTitles, ElementsAre("#", "A", "C", "E", "Z"));
    EXPECT_THAT(namesOf(sections.dictData.at("#")), ElementsAre("(none)", "3号床"));
    EXPECT_THAT(namesOf(sections.dictData.at("E")), ElementsAre("Émile", "Eva"));
    EXPECT_THAT(namesOf(sections.dictData.at("Z")), ElementsAre("张四", "赵"));
}

TEST(MemberIndexTest, EdgeListsGiveTheirSections) {
    // No members means no sections at all, not an empty "#".
    EXPECT_TRUE(members::sectionMembers(members::sortMembers({})).sectionTitles.empty());
    auto letterFirst = members::sectionMembers(members::sortMembers(membersNamed({"陈一", "艾米"})));
    EXPECT_THAT(letterFirst.sectionTitles, ElementsAre("A", "C"));
    // A name the transform leaves outside A to Z joins the section open at that point.
    auto other = members::sectionMembers(members::sortMembers(membersNamed({"艾米", "Ωmega"})));
    // "Ωmega" sorts after 艾米 while "A" is open, so it adds no title and "A" holds both members.
    EXPECT_THAT(other.sectionTitles, ElementsAre("A"));
    EXPECT_EQ(other.dictData.at("A").size(), 2u);
}

// The member record is shared and outlives a test, so it is reset on both sides. The first check
// relies on this, as it expects no current patient.
class MemberInfoTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetApplication(testsupport::Clock::Virtual); }
    void TearDown() override { testsupport::resetApplication(testsupport::Clock::Virtual); }
};

TEST_F(MemberInfoTest, ClearKeepsTheCurrentPatientAndSwitchingGoesBothWays) {
    MemberInfo& info = MemberInfo::sharedMemberInfo();
    EXPECT_FALSE(info.memberCurrentPatientId());
    // Clearing a record that holds nothing yet must also work.
    info.clearMemberInfo();
    info.setMemberCurrentPatientId("1");
    info.setMemberCurrentPatientName("甲");
    info.setMemberInfoPatientId1("1");
    info.setMemberInfoPatientName1("甲");
    info.setMemberInfoPatientId2("2");
    info.setMemberInfoPatientName2("乙");
    // The current id "1" matches the first patient, so the switch copies id and name of the
    // second; the next switch goes back to "1".
    info.switchCurrentPatient();
    EXPECT_EQ(info.memberCurrentPatientId(), "2");
    EXPECT_EQ(info.memberCurrentPatientName(), "乙");
    info.switchCurrentPatient();
    EXPECT_EQ(info.memberCurrentPatientId(), "1");
    info.clearMemberInfo();
    EXPECT_EQ(info.memberCurrentPatientId(), "1");
    EXPECT_FALSE(info.memberInfoPatientId1());
    info.setMemberInfoUserId(std::nullopt);
    EXPECT_FALSE(info.memberInfoUserId());
    // A number stored under the telephone's key reads back as no telephone.
    platform::NSUserDefaults::standardUserDefaults().setInteger(7, "memberInfoTelephone");
    EXPECT_FALSE(info.memberInfoTelephone());
}

}  // namespace
