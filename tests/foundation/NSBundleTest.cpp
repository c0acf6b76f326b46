/*
 * Checks how the main bundle finds resource files and reads Info.plist. Each fixture test writes
 * its files into a temporary resource directory and then asks the shared bundle, which must follow
 * whatever directory Paths holds at that moment. Lookups that fail give an empty optional, and an
 * unusable Info.plist gives an empty dictionary. The last test reads the real bundle made by the
 * build instead.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

class NSBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Swallows log lines during the test. The sink belongs to the whole process, so TearDown
        // takes it out again.
        Log::setSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override { Log::setSink({}); }
    void write(const std::string& name, const std::string& text) {
        // Makes the folders in names such as images/icon.png, since opening a stream does not
        // create them.
        std::filesystem::create_directories((dir.path() / name).parent_path());
        std::ofstream(dir.path() / name) << text;
    }

    foundation_test::ResourceDirectory dir;
    NSBundle& bundle = NSBundle::mainBundle();
};

TEST_F(NSBundleTest, FindsResourcesByNameAndType) {
    write("DBConfig.plist", "<plist><dict/></plist>");
    write("AppConfig.plist", "<plist><dict/></plist>");
    write("images/icon.png", "png");
    EXPECT_EQ(bundle.pathForResource("DBConfig", "plist"), dir.path() / "DBConfig.plist");
    // With an empty type the name is used as it stands, and no dot is added.
    EXPECT_EQ(bundle.pathForResource("AppConfig.plist", ""), dir.path() / "AppConfig.plist");
    EXPECT_EQ(bundle.pathForResource("images/icon", "png"), dir.path() / "images" / "icon.png");
    EXPECT_FALSE(bundle.pathForResource("DBConfig", "xml").has_value());
    EXPECT_FALSE(bundle.pathForResource("images", "").has_value());  // a directory is no resource
    EXPECT_FALSE(bundle.pathForResource("", "").has_value());
}

TEST_F(NSBundleTest, NamesCannotLeadOutOfTheBundle) {
    std::filesystem::create_directories(dir.path() / "inner");
    write("outside.txt", "secret");
    // The bundle now begins one level below the file. The file does exist, so a failed lookup is
    // due to the name and not to a missing file.
    Paths::setResourceDirectory(dir.path() / "inner");
    EXPECT_FALSE(bundle.pathForResource("../outside", "txt").has_value());
    // Appending an absolute path to a std::filesystem path replaces the left side, so a plain join
    // would reach this file.
    EXPECT_FALSE(bundle.pathForResource((dir.path() / "outside").string(), "txt").has_value());
}

TEST_F(NSBundleTest, ReadsInfoValuesAndFollowsTheResourceDirectory) {
    write("Info.plist", R"(<plist><dict><key>CFBundleShortVersionString</key><string>2.3.4</string>
                            <key>CFBundleVersion</key><integer>7</integer></dict></plist>)");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), PlistValue("2.3.4"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), PlistValue(7));
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("Missing").has_value());

    foundation_test::TemporaryDirectory other;
    // The bundle is the same object as before, so values read from the first directory must not
    // linger.
    Paths::setResourceDirectory(other.path());  // no Info.plist there
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").has_value());
    EXPECT_TRUE(bundle.infoDictionary().empty());
}

TEST_F(NSBundleTest, DamagedInfoPlistReadsAsEmpty) {
    // The key has no value, which makes the whole dictionary unusable rather than just this entry.
    write("Info.plist", "<plist><dict><key>a</key></dict></plist>");
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("a").has_value());
    EXPECT_TRUE(bundle.infoDictionary().empty());
}

TEST(NSBundleBuildTest, TheBuildsBundleCarriesTheApplicationsInfo) {
    Paths::setResourceDirectory(VELTRONA_RESOURCE_DIR);
    auto version = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    ASSERT_TRUE(version.has_value());
    // The pointer is null when the value is of another type, so it is checked before the next line
    // follows it.
    ASSERT_NE(version->string(), nullptr);
    EXPECT_FALSE(version->string()->empty());
}

}  // namespace
