/*
 * Checks the secret store through the process's single instance, working on a file in a data
 * directory made for each test. A reload makes the store read its file again, which is how the
 * tests imitate a restart and feed it damaged content. Log lines are collected throughout, so
 * tests can check both that a warning appears and that no secret does. Failing writes must leave
 * the earlier state readable.
 */
#include "platform/foundation/KeychainStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <vector>

using namespace platform;

namespace {

class KeychainStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store outlives each test, so it must drop the items of the previous one and read
        // from the new directory.
        store.reload();
        // The lowest level lets debug lines through as well, where a secret could slip out.
        Log::setLevel(LogLevel::Debug);
        Log::setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture and has to go before the fixture does.
        Log::setSink({});
        Log::setLevel(LogLevel::Info);
    }
    void writeFile(const std::string& text) {
        // No item may have been written yet, so the directory cannot be taken for granted.
        std::filesystem::create_directories(store.filePath().parent_path());
        std::ofstream(store.filePath()) << text;
    }

    foundation_test::DataDirectory dir;
    KeychainStore& store = KeychainStore::shared();
    std::vector<std::string> lines;
};

TEST_F(KeychainStoreTest, ItemsAreKeptByServiceAndAccountAcrossARestart) {
    EXPECT_TRUE(store.set("veltrona", "password", "s3cret"));
    EXPECT_TRUE(store.set("veltrona", "voipPwd", "voip-secret"));
    EXPECT_TRUE(store.set("other", "password", "elsewhere"));
    // The length is given because the text starts with a zero byte. The 0xFF byte is not valid
    // UTF-8 and the quote would end a JSON string, so raw storage would lose this value.
    std::string binary("\0\xff\n\"", 4);
    EXPECT_TRUE(store.set("veltrona", "binary", binary));
    EXPECT_TRUE(store.set("veltrona", "password", "changed"));

    store.reload();
    EXPECT_EQ(store.get("veltrona", "password"), "changed");
    EXPECT_EQ(store.get("veltrona", "voipPwd"), "voip-secret");
    EXPECT_EQ(store.get("other", "password"), "elsewhere");
    EXPECT_EQ(store.get("veltrona", "binary"), binary);
    EXPECT_FALSE(store.get("veltrona", "missing").has_value());
    EXPECT_FALSE(store.get("missing", "password").has_value());
}

TEST_F(KeychainStoreTest, SettingTheSecretAnItemHoldsWritesNothing) {
    ASSERT_TRUE(store.set("s", "a", "1"));
    struct stat before {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &before), 0);
    EXPECT_TRUE(store.set("s", "a", "1"));
    struct stat after {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &after), 0);
    // A write replaces the file with a new one, which would have another inode number. The same
    // number means that nothing was written.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

TEST_F(KeychainStoreTest, RemoveDeletesOnlyThatItem) {
    store.set("s", "a", "1");
    store.set("s", "b", "2");
    EXPECT_TRUE(store.remove("s", "a"));
    // Removing an item that is no longer there reports false.
    EXPECT_FALSE(store.remove("s", "a"));
    store.reload();
    EXPECT_FALSE(store.get("s", "a").has_value());
    EXPECT_EQ(store.get("s", "b"), "2");
}

TEST_F(KeychainStoreTest, FileIsOwnerOnlyAndHoldsNoSecretInTheClear) {
    mode_t previous = ::umask(0);  // even a permissive umask must not widen the file
    store.set("veltrona", "password", "plain-secret-value");
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(store.filePath().parent_path().c_str(), &info), 0);
    // The directory must give group and others no access either.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    std::ifstream in(store.filePath());
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find("plain-secret-value"), std::string::npos);
}

TEST_F(KeychainStoreTest, SecretsNeverReachTheLog) {
    store.set("veltrona", "password", "plain-secret-value");
    store.get("veltrona", "password");
    writeFile("{broken");
    store.reload();
    std::filesystem::remove(store.filePath());
    std::filesystem::create_directory(store.filePath());  // makes the next write fail
    EXPECT_FALSE(store.set("veltrona", "password", "plain-secret-value"));
    // Without this check the loop below would also pass if nothing had been logged.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_EQ(line.find("plain-secret-value"), std::string::npos) << line;
}

TEST_F(KeychainStoreTest, FailedWriteKeepsThePreviousState) {
    store.set("s", "a", "old");
    std::filesystem::remove(store.filePath());
    // A directory in the file's place cannot be replaced by a file, so the write fails whatever
    // rights the test runs with.
    std::filesystem::create_directory(store.filePath());
    EXPECT_FALSE(store.set("s", "a", "new"));
    // The change must not stay in memory when it fails to reach the disk, or the value would
    // vanish at the next restart.
    EXPECT_EQ(store.get("s", "a"), "old");
    EXPECT_FALSE(store.remove("s", "a"));
    EXPECT_EQ(store.get("s", "a"), "old");
}

TEST_F(KeychainStoreTest, DamagedFileIsTreatedAsEmptyWithAWarning) {
    // The last text holds a complete item beside a broken one: a single bad entry discards the
    // whole file, so the store never works with part of it.
    const char* damaged[] = {
        "{not json",
        "[]",
        R"({"items": 3})",
        R"({"items": [{"service": "cw==", "account": "YQ=="}]})",
        R"({"items": [{"service": "cw==", "account": "YQ==", "secret": "!!"}]})",
        R"({"items": [{"service": "cw==", "account": "YQ==", "secret": "MQ=="}, 5]})",
    };
    for (const char* text : damaged) {
        lines.clear();
        writeFile(text);
        store.reload();
        EXPECT_FALSE(store.get("s", "a").has_value()) << text;
        // Exactly one line, so a damaged file warns once and not once per entry or lookup.
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_NE(lines[0].find("damaged"), std::string::npos);
    }
    // The same item with nothing broken around it loads, which shows that the texts above failed
    // for their damage alone and that the store recovers on the next reload.
    writeFile(R"({"items": [{"service": "cw==", "account": "YQ==", "secret": "MQ=="}]})");
    store.reload();
    EXPECT_EQ(store.get("s", "a"), "1");
}

}  // namespace
