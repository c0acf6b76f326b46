/*
 * Checks how Settings lays the data directory's settings.json over the one in the resource
 * directory, and falls back to the caller's default when neither gives a usable value. The
 * Settings object is shared between tests, so each test writes its files first and then calls
 * reload. Warnings are collected because the tests count them and search their text.
 */
#include "platform/foundation/Settings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace platform;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setSink([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override { Log::setSink({}); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // reload runs; an existing file is overwritten.
    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

    // Order matters: members are built from top to bottom, so both temporary directories are in
    // place before Settings::shared() is first called. All of this happens before SetUp, so
    // nothing logged during construction reaches warnings.
    foundation_test::ResourceDirectory bundle;
    foundation_test::DataDirectory data;
    Settings& settings = Settings::shared();
    std::vector<std::string> warnings;
};

TEST_F(SettingsTest, ValuesFromTheBundleWithTheDataDirectoryOverriding) {
    write(
        bundle.path() / "settings.json",
        R"({"SERVER_HOST": "https://bundle", "PORT": 8443, "TIMEOUT": 2.5, "DEBUG": false, "CLIENT_CERT_PASSWORD": "b"})");
    // The files merge key by key: SERVER_HOST and DEBUG are replaced, PORT and TIMEOUT stay from
    // the bundle, and RETRIES exists only here.
    write(data.path() / "settings.json", R"({"SERVER_HOST": "https://127.0.0.1", "DEBUG": true, "RETRIES": 3})");
    settings.reload();
    EXPECT_EQ(settings.string("SERVER_HOST", "https://default"), "https://127.0.0.1");
    EXPECT_EQ(settings.string("CLIENT_CERT_PASSWORD", "built-in"), "b");
    EXPECT_EQ(settings.integer("PORT", 1), 8443);
    EXPECT_EQ(settings.real("TIMEOUT", 1.0), 2.5);
    EXPECT_EQ(settings.real("RETRIES", 0.0), 3.0);  // integers read as reals
    EXPECT_TRUE(settings.boolean("DEBUG", false));
    EXPECT_EQ(settings.string("UNSET", "fallback"), "fallback");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsTest, WrongTypeFallsBackToTheDefaultWithoutLoggingTheValue) {
    // Nothing is converted, however close it looks: "8443" is not an integer and 1 is not a
    // boolean.
    write(bundle.path() / "settings.json", R"({"PORT": "8443", "HOST": 5, "FLAG": 1, "SECRET": "hunter2"})");
    settings.reload();
    EXPECT_EQ(settings.integer("PORT", 443), 443);
    EXPECT_EQ(settings.string("HOST", "h"), "h");
    EXPECT_FALSE(settings.boolean("FLAG", false));
    EXPECT_EQ(settings.integer("SECRET", 7), 7);
    // One warning for each of the four mistyped reads.
    ASSERT_EQ(warnings.size(), 4u);
    for (const auto& line : warnings) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(SettingsTest, MissingOrDamagedFilesFallBackToTheDefaults) {
    settings.reload();  // no bundle file, no override
    EXPECT_EQ(settings.string("SERVER_HOST", "https://default"), "https://default");
    // Both files are absent, yet only one warning is expected.
    EXPECT_EQ(warnings.size(), 1u);

    // An object cut short, valid JSON whose root is not an object, and text that is not JSON.
    const char* damaged[] = {"{\"SERVER_HOST\": ", "[\"SERVER_HOST\"]", "not json"};
    for (const char* text : damaged) {
        warnings.clear();
        write(bundle.path() / "settings.json", R"({"SERVER_HOST": "https://bundle"})");
        // A damaged override is dropped as a whole and the bundle's value shows through.
        write(data.path() / "settings.json", text);
        settings.reload();
        EXPECT_EQ(settings.string("SERVER_HOST", "https://default"), "https://bundle") << text;
        EXPECT_EQ(warnings.size(), 1u) << text;

        write(bundle.path() / "settings.json", text);
        // Removes the override so that the damaged bundle file is tested alone; the next round
        // writes both files again.
        std::filesystem::remove(data.path() / "settings.json");
        settings.reload();
        EXPECT_EQ(settings.string("SERVER_HOST", "https://default"), "https://default") << text;
    }
}

TEST_F(SettingsTest, NestedValuesAreSkippedWithAWarning) {
    write(bundle.path() / "settings.json", R"({"LIST": [1], "OBJ": {"a": 1}, "OK": "yes"})");
    settings.reload();
    EXPECT_EQ(settings.string("OK", ""), "yes");
    EXPECT_EQ(settings.string("LIST", "d"), "d");
    // OBJ is never asked for, so its warning has to come from loading the file.
    EXPECT_EQ(warnings.size(), 2u);
}

// Uses no fixture, because it looks at the build's real resource directory; it checks that the
// file exists, not what it contains.
TEST(SettingsBuildTest, TheBuildsBundleHasASettingsFile) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VELTRONA_RESOURCE_DIR) / "settings.json"));
}

}  // namespace
