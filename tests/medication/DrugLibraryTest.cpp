// The drug library on the device: the table as made, rows in insertion
// order, and the merge of a download: nothing for an empty reply, one row per
// drug id with the reply's copy winning over the table's, pinyin order, the
// version stored after the commit only, and a failing insert rolling
// everything back.

#include "app/medication/DrugDao.h"
#include "app/medication/DrugLibrary.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/app/ApplicationReset.h"

#include <gtest/gtest.h>

namespace {

using medication::DrugDao;

std::shared_ptr<DrugModel> drug(const std::string& id, const std::string& name) {
    return std::make_shared<DrugModel>(DrugModel{.drugId = id,
                                                 .drugName = name,
                                                 .spec = "spec " + id,
                                                 .productPlace = "maker " + id,
                                                 .drugNo = "H" + id,
                                                 .drugImgUrl = ""});
}

std::vector<std::string> names(const ModelList<DrugModel>& drugs) {
    std::vector<std::string> result;
    for (const auto& d : drugs) result.push_back(d->drugName.value_or("?"));
    return result;
}

class DrugLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::resetApplication(testsupport::Clock::Virtual); }
    void TearDown() override { testsupport::resetApplication(testsupport::Clock::Virtual); }

    std::optional<std::string> storedVersion() const {
        return platform::NSUserDefaults::standardUserDefaults().stringForKey("DRUG_LIB_VERSION");
    }
    DrugDao& dao() { return *DrugDao::sharedInstance(); }
    void fill(const ModelList<DrugModel>& drugs) {
        const std::size_t before = dao().listAll().size();
        for (const auto& d : drugs) EXPECT_EQ(dao().saveDrug(*d), 0);
        ASSERT_EQ(dao().listAll().size(), before + drugs.size());
    }

    foundation_test::DataDirectory dataDirectory;
};

TEST_F(DrugLibraryTest, TheTableKeepsRowsInInsertionOrderAndRefusesASecondDrugId) {
    EXPECT_EQ(dao().createSql().size(), 183u);
    EXPECT_TRUE(dao().listAll().empty());
    fill({drug("3", "布洛芬片"), drug("1", "阿莫西林胶囊")});
    EXPECT_EQ(dao().saveDrug(*drug("3", "别的名字")), 0);
    auto rows = dao().listAll();
    EXPECT_EQ(names(rows), (std::vector<std::string>{"布洛芬片", "阿莫西林胶囊"}));
    EXPECT_EQ(*rows[0], *drug("3", "布洛芬片"));
    dao().deleteAll();
    EXPECT_TRUE(dao().listAll().empty());
}

TEST_F(DrugLibraryTest, TheVersionComesFromTheBundleUntilAMergeStoresOne) {
    EXPECT_EQ(medication::drugLibraryVersion(), "20160101");
    medication::mergeDrugLibrary(dao(), {drug("1", "阿莫西林胶囊")}, "2016-03-01");
    EXPECT_EQ(storedVersion(), "20160301");
    EXPECT_EQ(medication::drugLibraryVersion(), "20160301");
    // A version that is not a day keeps the stored one.
    medication::mergeDrugLibrary(dao(), {drug("2", "布洛芬片")}, "March");
    EXPECT_EQ(medication::drugLibraryVersion(), "20160301");
}

TEST_F(DrugLibraryTest, AnEmptyReplyLeavesTableAndVersionAndHandsTheStoredLibrary) {
    fill({drug("1", "阿莫西林胶囊")});
    auto library = medication::mergeDrugLibrary(dao(), {}, "2016-04-01");
    EXPECT_EQ(names(library), (std::vector<std::string>{"阿莫西林胶囊"}));
    EXPECT_FALSE(storedVersion());
}

TEST_F(DrugLibraryTest, AMergeKeepsOneRowPerDrugInPinyinOrderWithTheReplysCopy) {
    fill({drug("5", "板蓝根颗粒"), drug("1089", "复方甘草口服液"), drug("7", "VC银翘片"), drug("9", "999感冒灵颗粒"),
          drug("6", "艾司唑仑片")});
    // A renamed drug whose new name sorts after its old one, and one whose
    // new name sorts before: the reply's copy wins either way.
    auto library = medication::mergeDrugLibrary(
        dao(),
        {drug("1089", "复方甘草口服溶液"), drug("5", "白云山板蓝根颗粒"), drug("6", "舒乐安定片"),
         drug("2", "阿莫西林胶囊（重复）"), drug("2", "阿莫西林胶囊"), drug("7", "VC银翘片")},
        "2016-04-01");
    // Of the reply's two copies of drug 2, the one that sorts first.
    EXPECT_EQ(names(library), (std::vector<std::string>{"999感冒灵颗粒", "阿莫西林胶囊", "白云山板蓝根颗粒",
                                                        "复方甘草口服溶液", "舒乐安定片", "VC银翘片"}));
    EXPECT_EQ(names(dao().listAll()), names(library));
    // The row the reply does not hold is read back whole, and the table
    // holds every row exactly as the answered library.
    EXPECT_EQ(*library[0], *drug("9", "999感冒灵颗粒"));
    const auto stored = dao().listAll();
    ASSERT_EQ(stored.size(), library.size());
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(*stored[i], *library[i]) << i;
    EXPECT_EQ(storedVersion(), "20160401");
}

TEST_F(DrugLibraryTest, AFailingInsertRollsBackTheWholeMergeAndKeepsTheVersion) {
    fill({drug("1", "阿莫西林胶囊"), drug("3", "布洛芬片")});
    platform::NSUserDefaults::standardUserDefaults().setString("20160201", "DRUG_LIB_VERSION");
    ASSERT_TRUE(dao().db()->executeUpdate(
        "CREATE TRIGGER refuse BEFORE INSERT ON cm_drug WHEN NEW.drug_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END"));
    auto library =
        medication::mergeDrugLibrary(dao(), {drug("4", "阿司匹林肠溶片"), drug("bad", "坏药")}, "2016-03-01");
    EXPECT_EQ(names(library), (std::vector<std::string>{"阿莫西林胶囊", "布洛芬片"}));
    EXPECT_EQ(names(dao().listAll()), names(library));
    EXPECT_EQ(storedVersion(), "20160201");
    // The database is usable afterwards: no transaction was left open.
    fill({drug("8", "奥美拉唑胶囊")});
}

}  // namespace
