// The per-account message-version store: versions kept together tell each
// message apart as new or a repeat, a store that cannot be written loses
// no message, and the current version raised reaches the user defaults by
// the time the store is closed.

#include "clientlib/MessageVersionStore.h"
#include "platform/foundation/NSUserDefaults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace {

// Each test works directly on a store opened for an account wiped beforehand, with no facade or
// service around it. What keep has taken in counts in later calls, while the current version is a
// separate number saved in the user defaults.
constexpr const char* kStoreAccount = "store-clerk";

class MessageVersionStoreTest : public ::testing::Test {
protected:
    // The folder and the defaults entry both outlive a run, so both go before open; otherwise
    // versions of an earlier run would count as repeats.
    void SetUp() override {
        std::filesystem::remove_all(MessageVersionStore::folderOf(kStoreAccount));
        platform::NSUserDefaults::standardUserDefaults().removeObjectForKey(
            MessageVersionStore::defaultsKey(kStoreAccount));
        ASSERT_TRUE(store.open(kStoreAccount));
    }
    MessageVersionStore store;
};

TEST_F(MessageVersionStoreTest, TellsNewVersionsFromRepeatsWithinAndAcrossBatches) {
    struct Case {
        std::vector<std::uint64_t> versions;
        std::vector<bool> fresh;
    };
    // The rows share one store, so their order matters: 6 is a repeat in the second row because
    // the first kept it.
    const Case cases[] = {
        {{5, 6, 5}, {true, true, false}},
        {{6, 7}, {false, true}},
        {{}, {}},
        {{7, 5, 8, 8}, {false, false, true, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(store.keep(c.versions), c.fresh);
    // Versions 5 to 8 are kept by now, which leaves 1 to 4 and 9.
    EXPECT_EQ(store.missing(9, 10), (std::vector<std::uint64_t>{1, 2, 3, 4, 9}));
}

TEST_F(MessageVersionStoreTest, ABusyStoreStillCountsWhatItNeverKeptAsNew) {
    ASSERT_EQ(store.keep({7}), std::vector<bool>{true});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((MessageVersionStore::folderOf(kStoreAccount) / "rvsdkiphone.db").c_str(), &other),
              SQLITE_OK);
    // This takes SQLite's write lock at once. The store can still read that 7 is known, but cannot
    // write 8.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.keep({7, 8, 8}), (std::vector<bool>{false, true, false}));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(store.contains(8)) << "nothing was kept while the store was busy";
    EXPECT_EQ(store.keep({8}), std::vector<bool>{true});
}

TEST_F(MessageVersionStoreTest, TheCurrentVersionRaisedIsSavedAndOutlivesTheStore) {
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    const std::string key = MessageVersionStore::defaultsKey(kStoreAccount);
    store.raiseCurrentVersion(10);
    store.raiseCurrentVersion(4);
    EXPECT_EQ(store.currentVersion(), 10u) << "never lowered";
    store.saveCurrentVersion();
    EXPECT_EQ(defaults.stringForKey(key), "10");
    // The number is above the largest signed 64-bit value, so it survives only if it is written
    // and read as unsigned.
    store.raiseCurrentVersion(18446744073709551000u);
    store.close();
    EXPECT_EQ(defaults.stringForKey(key), "18446744073709551000") << "closing saves what was not saved";
    ASSERT_TRUE(store.open(kStoreAccount));
    EXPECT_EQ(store.currentVersion(), 18446744073709551000u);
}

}  // namespace
