// The SQLite handle keeps each statement it prepared for its next use: a
// kept statement runs again with new arguments, after a failure, after the
// table changed, inside a row callback of itself, and across close().

#include "app/core/SQLiteDatabase.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE item (id TEXT PRIMARY KEY, amount INTEGER)"));
    }

    std::vector<std::string> ids() {
        std::vector<std::string> found;
        for (const auto& row : db.executeQuery("SELECT id FROM item ORDER BY id")) found.push_back(row.text("id"));
        return found;
    }

    // Declared before db because db's path is built from it. Members are destroyed in reverse
    // order, so the handle goes first and the directory after it.
    foundation_test::TemporaryDirectory directory;
    SQLiteDatabase db{directory.path() / "items.db"};
};

// All inserts share this exact text, so that they can run on the same kept statement.
constexpr const char* kInsert = "INSERT INTO item (id, amount) VALUES (?, ?)";

TEST_F(SQLiteDatabaseTest, AKeptStatementRunsAgainWithNewArgumentsAndAfterAFailure) {
    EXPECT_TRUE(db.executeUpdate(kInsert, {std::string("a"), std::int64_t{1}}));
    EXPECT_FALSE(db.executeUpdate(kInsert, {std::string("a"), std::int64_t{2}})) << "the key is taken";
    // The statement takes two arguments. With one missing the call has to fail, and not run with
    // an amount left over from an earlier call.
    EXPECT_FALSE(db.executeUpdate(kInsert, {std::string("b")})) << "an argument is missing";
    EXPECT_TRUE(db.executeUpdate(kInsert, {std::string("b"), std::int64_t{3}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
    const auto rows = db.executeQuery("SELECT amount FROM item WHERE id = ?", {std::string("b")});
    ASSERT_EQ(rows.size(), 1u);
    // The amount 3 comes from the last insert, which shows that the two failures before it left
    // nothing behind in the statement.
    EXPECT_EQ(rows[0].integer("amount"), 3);
}

TEST_F(SQLiteDatabaseTest, AStatementInUseIsNotHandedOutAgain) {
    ASSERT_TRUE(db.executeUpdate(kInsert, {std::string("a"), std::int64_t{1}}));
    ASSERT_TRUE(db.executeUpdate(kInsert, {std::string("b"), std::int64_t{2}}));
    const std::string select = "SELECT id FROM item WHERE amount >= ? ORDER BY id";
    std::vector<std::string> pairs;
    // Both queries have the same text and run at the same time. The outer one (amount >= 1) yields
    // a and b, and for each the inner one (amount >= 2) yields only b, hence "ab" and "bb".
    // Sharing one statement would rebind and restart the outer query.
    EXPECT_TRUE(db.executeQueryEach(select, {std::int64_t{1}}, [&](std::vector<SQLValue>& outer) {
        db.executeQueryEach(select, {std::int64_t{2}}, [&](std::vector<SQLValue>& inner) {
            pairs.push_back(std::get<std::string>(outer[0]) + std::get<std::string>(inner[0]));
        });
    }));
    EXPECT_EQ(pairs, (std::vector<std::string>{"ab", "bb"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SQLiteDatabaseTest, KeptStatementsFollowTheTableAndOutliveAClose) {
    ASSERT_TRUE(db.executeUpdate(kInsert, {std::string("a"), std::int64_t{1}}));
    // A column the result doesn't have reads as null. This also runs the SELECT once before the
    // table changes.
    ASSERT_EQ(db.executeQuery("SELECT * FROM item").front()[std::string("note")], SQLValue(nullptr));
    ASSERT_TRUE(db.executeUpdate("ALTER TABLE item ADD COLUMN note TEXT DEFAULT 'new'"));
    // The same text must now return the new column, with its default for the row that already
    // existed.
    EXPECT_EQ(db.executeQuery("SELECT * FROM item").front().text("note"), "new");

    db.close();
    EXPECT_FALSE(db.executeUpdate(kInsert, {std::string("b"), std::int64_t{2}})) << "closed";
    ASSERT_TRUE(db.open());
    // The insert used before close() works again after reopening, and row "a" is still in the
    // file.
    EXPECT_TRUE(db.executeUpdate(kInsert, {std::string("b"), std::int64_t{2}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
