/*
 * Checks that user defaults keep their values and types through the file on disk, and that the
 * file survives crashes, damage and failed writes. Tests set values on the shared object, call
 * reload to drop what is in memory and read the file again, then compare. Each set is written out
 * at once by putting a new file in the old one's place; synchronize retries a write that failed.
 * The fixture gives each test its own data directory and collects warnings, so that tests can tell
 * a quiet load from one that met bad data.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class NSUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults object is shared, so values from the previous test are dropped and the new
        // data directory is read. This comes before the sink is set, so the list of warnings
        // starts empty.
        defaults.reload();
        Log::setSink([this](LogLevel level, std::string_view line) {
            // The line is copied into a string, as the view may not outlive the call.
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    // The sink holds a pointer to the fixture, so it must go before the fixture does.
    void TearDown() override { Log::setSink({}); }

    // Goes round the defaults object to put arbitrary text on disk. It takes effect only at the
    // next reload, and the folder may not exist yet because nothing has been set.
    void writeFile(const std::string& text) {
        std::filesystem::create_directories(defaults.filePath().parent_path());
        std::ofstream(defaults.filePath()) << text;
    }

    foundation_test::DataDirectory dir;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::string> warnings;
};

TEST_F(NSUserDefaultsTest, KeepsEachTypeAcrossARestart) {
    defaults.setString("13800000000", "userName");
    // A path through a double would bring this back as 9007199254740992.
    defaults.setInteger(9007199254740993LL, "big");  // not representable as a double
    defaults.setInteger(-4, "auditStatus");
    // A whole number must come back as a real. If the file gave it back as the integer 3, the
    // typed read below would return 0.
    defaults.setDouble(3.0, "ratio");
    defaults.setBool(true, "firstLaunch");
    defaults.setDate(NSDate::dateWithTimeIntervalSince1970(1700000000.25), "RefreshHeaderView");
    defaults.setString("", "empty");

    EXPECT_EQ(defaults.filePath(), dir.path() / "Library" / "Preferences" / "defaults.json");
    defaults.reload();  // as a new process would

    EXPECT_EQ(defaults.stringForKey("userName"), "13800000000");
    EXPECT_EQ(defaults.integerForKey("big"), 9007199254740993LL);
    EXPECT_EQ(defaults.integerForKey("auditStatus"), -4);
    EXPECT_EQ(defaults.doubleForKey("ratio"), 3.0);
    EXPECT_TRUE(defaults.boolForKey("firstLaunch"));
    EXPECT_EQ(defaults.dateForKey("RefreshHeaderView"), NSDate::dateWithTimeIntervalSince1970(1700000000.25));
    // An empty string is a value of its own, not the same as a missing key.
    EXPECT_EQ(defaults.stringForKey("empty"), "");
    EXPECT_TRUE(warnings.empty());
}

// JSON has no numbers for infinity or NaN, so these need a form of their own in the file, also
// inside arrays, dictionaries and dates.
TEST_F(NSUserDefaultsTest, KeepsInfiniteAndUndefinedReals) {
    const double infinity = std::numeric_limits<double>::infinity();
    defaults.setDouble(infinity, "up");
    defaults.setDouble(-infinity, "down");
    defaults.setDouble(std::nan(""), "undefined");
    defaults.setObject(PlistValue::Array{infinity, 1.5}, "list");
    defaults.setObject(PlistValue::Dictionary{{"limit", -infinity}}, "dict");
    defaults.setDate(NSDate::dateWithTimeIntervalSince1970(infinity), "never");
    defaults.reload();

    EXPECT_EQ(defaults.doubleForKey("up"), infinity);
    EXPECT_EQ(defaults.doubleForKey("down"), -infinity);
    // A missing key would read as 0 through doubleForKey, so the stored type is checked first. NaN
    // equals nothing, not even itself, hence isnan instead of a comparison.
    ASSERT_TRUE(defaults.objectForKey("undefined") && defaults.objectForKey("undefined")->real());
    EXPECT_TRUE(std::isnan(defaults.doubleForKey("undefined")));
    EXPECT_EQ(defaults.arrayForKey("list"), (PlistValue::Array{infinity, 1.5}));
    EXPECT_EQ(defaults.dictionaryForKey("dict"), (PlistValue::Dictionary{{"limit", -infinity}}));
    EXPECT_EQ(defaults.dateForKey("never"), NSDate::dateWithTimeIntervalSince1970(infinity));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(NSUserDefaultsTest, KeepsArraysDictionariesAndData) {
    // The key $date is what the file uses to mark a date. A user's dictionary with such a key must
    // still come back as a dictionary, with its text unchanged.
    PlistValue::Dictionary patients{
        {"friendArray", PlistValue::Array{"13800000001", "13800000002"}},
        {"tagArray", PlistValue::Array{}},
        {"count", 2},
        {"$date", "a key that looks like a type tag"},
        {"nested", PlistValue::Dictionary{{"when", NSDate::dateWithTimeIntervalSince1970(5)}}},
    };
    defaults.setObject(patients, "User_Default");
    defaults.setObject(PlistValue::Array{1, "two", 3.5, false}, "list");
    // The length is given because the first byte is zero, where a plain C string would end. The
    // second byte is not valid UTF-8, so the data cannot go into JSON text as it is.
    defaults.setObject(PlistValue::Data{std::string("\0\xff", 2)}, "token");
    defaults.reload();

    EXPECT_EQ(defaults.dictionaryForKey("User_Default"), patients);
    EXPECT_EQ(defaults.arrayForKey("list"), (PlistValue::Array{1, "two", 3.5, false}));
    EXPECT_EQ(defaults.dataForKey("token")->bytes, std::string("\0\xff", 2));
    EXPECT_FALSE(defaults.arrayForKey("User_Default").has_value());
    EXPECT_FALSE(defaults.dictionaryForKey("list").has_value());
    EXPECT_FALSE(defaults.stringForKey("token").has_value());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(NSUserDefaultsTest, ReadsAreStrictlyTyped) {
    defaults.setString("3", "text");
    defaults.setInteger(1, "integer");
    defaults.setDouble(1.0, "real");
    defaults.setBool(true, "flag");
    defaults.reload();

    // No conversion takes place between types. Number and bool reads fall back to 0 or false,
    // while text and date reads give an empty optional, so only the latter can tell a mismatch
    // from a stored zero.
    EXPECT_EQ(defaults.integerForKey("text"), 0);
    EXPECT_FALSE(defaults.boolForKey("integer"));
    EXPECT_EQ(defaults.integerForKey("real"), 0);
    EXPECT_EQ(defaults.integerForKey("flag"), 0);
    EXPECT_EQ(defaults.doubleForKey("integer"), 0.0);
    EXPECT_FALSE(defaults.stringForKey("integer").has_value());
    EXPECT_FALSE(defaults.dateForKey("real").has_value());

    auto object = defaults.objectForKey("text");
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->integer(), nullptr);
    EXPECT_EQ(*object->string(), "3");
    EXPECT_FALSE(defaults.objectForKey("missing").has_value());
}

TEST_F(NSUserDefaultsTest, TextLiteralsStayText) {
    // A literal is a pointer, which C++ converts to bool more readily than to std::string. Without
    // care in PlistValue this would be stored as true.
    defaults.setObject("yes", "literal");
    EXPECT_EQ(defaults.stringForKey("literal"), "yes");
    EXPECT_FALSE(defaults.boolForKey("literal"));
}

TEST_F(NSUserDefaultsTest, RemoveAndOverwriteArePersisted) {
    defaults.setString("a", "key");
    // The second write replaces the type along with the value, so the text read below finds
    // nothing.
    defaults.setInteger(2, "key");
    defaults.setString("x", "gone");
    defaults.removeObjectForKey("gone");
    // Removing a key that was never set is allowed and does no harm.
    defaults.removeObjectForKey("never-set");
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("key"), 2);
    EXPECT_FALSE(defaults.stringForKey("key").has_value());
    EXPECT_FALSE(defaults.objectForKey("gone").has_value());
    EXPECT_TRUE(defaults.synchronize());
}

TEST_F(NSUserDefaultsTest, FileIsOwnerOnlyAndLeavesNoTemporaryFiles) {
    defaults.setString("v", "k");
    struct stat info {};
    ASSERT_EQ(::stat(defaults.filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    // Only the finished file may remain in the folder; a temporary one would show up as a second
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(defaults.filePath().parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
}

TEST_F(NSUserDefaultsTest, WritesReplaceTheFileAndNeverChangeItInPlace) {
    // A second name for the old file shows whether a write went into it: a
    // reader that has the old file open must keep seeing it whole.
    defaults.setString("old value", "k");
    auto oldFile = dir.path() / "old-defaults.json";
    std::filesystem::create_hard_link(defaults.filePath(), oldFile);
    // The new file takes over the name while the hard link keeps the old contents. A write in
    // place would show the new value under both names.
    defaults.setString("new value", "k");
    auto before = readWholeFile(oldFile);
    auto after = readWholeFile(defaults.filePath());
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->find("old value"), std::string::npos);
    EXPECT_EQ(before->find("new value"), std::string::npos);
    EXPECT_NE(after->find("new value"), std::string::npos);
}

TEST_F(NSUserDefaultsTest, SettingTheValueAKeyHoldsWritesNothing) {
    defaults.setString("same", "k");
    defaults.setInteger(7, "n");
    struct stat before {};
    ASSERT_EQ(::stat(defaults.filePath().c_str(), &before), 0);
    defaults.setString("same", "k");
    defaults.setInteger(7, "n");
    struct stat after {};
    ASSERT_EQ(::stat(defaults.filePath().c_str(), &after), 0);
    // The replacement is created while the old file still exists, so it must have another inode
    // number. An equal number means that no new file was put in its place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

    // A real change must replace the file, which also shows that the inode comparison can detect a
    // write.
    defaults.setInteger(8, "n");
    ASSERT_EQ(::stat(defaults.filePath().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("n"), 8);
}

TEST_F(NSUserDefaultsTest, TemporaryFilesLeftByACrashDoNotBlockWrites) {
    // A restarted process may get the pid of the one that crashed mid-write.
    std::filesystem::create_directories(defaults.filePath().parent_path());
    // Takes the names numbered 0 to 39 for this process, so a writer that gave up at the first
    // name in use would fail.
    for (int i = 0; i < 40; ++i) {
        auto leftover = defaults.filePath();
        // Adds to the file name itself; the / operator would start a new path component instead.
        leftover += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(i);
        std::ofstream(leftover) << "partial";
    }
    defaults.setString("v", "k");
    EXPECT_TRUE(defaults.synchronize());
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("k"), "v");
}

TEST_F(NSUserDefaultsTest, DamagedFileIsReportedAndTreatedAsEmpty) {
    // In turn: text cut off in the middle, valid JSON with an array at the top, bytes that are not
    // JSON, and a valid null. The top level has to be an object.
    const char* damaged[] = {"{\"userName\": \"138", "[1,2,3]", "\x01\x02garbage", "null"};
    for (const char* text : damaged) {
        // Cleared for each case, so the count below is for one load only.
        warnings.clear();
        writeFile(text);
        defaults.reload();
        EXPECT_FALSE(defaults.objectForKey("userName").has_value()) << text;
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos);
    }
    // The next write replaces the damaged file with a sound one.
    defaults.setString("v", "k");
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("k"), "v");
}

TEST_F(NSUserDefaultsTest, EntriesOfAnUnknownKindAreSkipped) {
    // Good entries must survive next to bad ones. One bad element spoils its whole container: the
    // untagged object drops the list, and the null drops the dictionary. The huge number is 2^64 -
    // 1, beyond a signed 64-bit integer, and a bare object without a type tag is not accepted
    // either.
    writeFile(R"({"ok": 1, "list": [1, {"untagged": 1}], "obj": {"a": 1}, "huge": 18446744073709551615,
                  "when": {"$date": 86400}, "badData": {"$data": "!!"}, "badDate": {"$date": "x"},
                  "dict": {"$dict": {"in": [null]}}, "badReal": {"$real": "infinite"}})");
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("ok"), 1);
    EXPECT_EQ(defaults.dateForKey("when"), NSDate::dateWithTimeIntervalSince1970(86400));
    for (const char* key : {"list", "obj", "huge", "badData", "badDate", "dict", "badReal"})
        EXPECT_FALSE(defaults.objectForKey(key).has_value()) << key;
    // Seven entries are skipped, yet the load gives a single warning.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(NSUserDefaultsTest, FailedWriteIsRetriedBySynchronize) {
    defaults.setString("before", "k");
    // A directory in the file's place makes the rename fail.
    std::filesystem::remove(defaults.filePath());
    std::filesystem::create_directory(defaults.filePath());
    defaults.setString("after", "k");
    // The value in memory changes even though it could not be written.
    EXPECT_EQ(defaults.stringForKey("k"), "after");
    EXPECT_FALSE(defaults.synchronize());
    std::filesystem::remove(defaults.filePath());
    // Nothing was set since the failure, so the object must remember that a change is still
    // unwritten.
    EXPECT_TRUE(defaults.synchronize());
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey("k"), "after");
}

TEST_F(NSUserDefaultsTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            // Each write replaces the whole file, so a writer working from an outdated copy would
            // lose keys set by the others. The 40 keys are all different, and each must be found
            // after the reload.
            for (int i = 0; i < 10; ++i) defaults.setInteger(i, "t" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    defaults.reload();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(defaults.integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)), i);
}

}  // namespace
