// The data directory made private at start-up: what earlier versions left
// readable by everyone (the folder 0755, the chat and business databases,
// Documents/AppConfig.plist with the IM key and token, voice notes: 0644)
// loses group's and others' permissions, and what is created afterwards is
// its user's alone. Links and what they point to are left alone.

#include "platform/foundation/PrivateData.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void writeWithMode(const fs::path& file, mode_t mode) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "data";
    ::chmod(file.c_str(), mode);
}

class PrivateDataTest : public ::testing::Test {
protected:
    void SetUp() override { savedMask = ::umask(022); }
    void TearDown() override { ::umask(savedMask); }

    foundation_test::TemporaryDirectory home;
    foundation_test::TemporaryDirectory outside;
    mode_t savedMask = 0;
};

TEST_F(PrivateDataTest, WhatEarlierVersionsLeftOpenBecomesTheUsersAlone) {
    const fs::path data = home.path() / "veltrona";
    fs::create_directories(data);
    ::chmod(data.c_str(), 0755);
    const struct {
        const char* path;
        mode_t mode;
    } files[] = {
        {"Documents/AppConfig.plist", 0644}, {"Documents/rvsdkiphone/rvsdkiphone.db", 0644},
        {"Documents/IMMsg.db", 0664},        {"Documents/business.sqlite", 0644},
        {"Documents/voice/note-1.amr", 0666}, {"veltrona.log", 0640},
        {"settings.json", 0600},             {"tools/run.sh", 0755},
    };
    for (const auto& file : files) writeWithMode(data / file.path, file.mode);
    ::chmod((data / "Documents").c_str(), 0775);
    writeWithMode(outside.path() / "shared.txt", 0644);
    fs::create_symlink(outside.path() / "shared.txt", data / "link-to-shared");

    platform::makeDataPrivate(data);

    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(data / "Documents"), 0700u);
    EXPECT_EQ(modeOf(data / "Documents" / "voice"), 0700u);
    for (const auto& file : files) {
        const mode_t expected = file.mode & 0700;
        EXPECT_EQ(modeOf(data / file.path), expected) << file.path;
    }
    EXPECT_EQ(modeOf(outside.path() / "shared.txt"), 0644u) << "a link's target is not the application's";

    // What the application creates from now on is private as well.
    std::ofstream(data / "Documents" / "new.db") << "new";
    fs::create_directories(data / "Documents" / "new-folder");
    EXPECT_EQ(modeOf(data / "Documents" / "new.db"), 0600u);
    EXPECT_EQ(modeOf(data / "Documents" / "new-folder"), 0700u);
}

TEST_F(PrivateDataTest, AMissingDataDirectoryIsCreatedPrivate) {
    const fs::path data = home.path() / "first-run" / "veltrona";
    platform::makeDataPrivate(data);
    EXPECT_EQ(modeOf(data), 0700u);
}

}  // namespace
