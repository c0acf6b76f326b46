// The logger's outputs: standard error until a file is set; then the file
// only (private to the user, kept to a bounded size), unless standard error
// is asked for as well.

#include "platform/foundation/Log.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <iterator>

using platform::Log;

namespace {

class LogTest : public ::testing::Test {
protected:
    // The log's settings are static and outlast a test, so they are put back here. TearDown runs
    // before the fixture's members are destroyed, so the file is given up while its directory
    // still exists.
    void TearDown() override {
        Log::setFile({});
        Log::setStandardError(false);
    }
    // A file that cannot be opened reads as an empty string, so a missing log fails the searches
    // below.
    std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    foundation_test::TemporaryDirectory dir;
};

TEST_F(LogTest, AFileTakesTheLinesAndStandardErrorOnlyWhenAsked) {
    const auto path = dir.path() / "veltrona.log";
    testing::internal::CaptureStderr();
    Log::info("before the file");
    ASSERT_TRUE(Log::setFile(path));
    Log::info("reply {\"success\":true}");
    Log::debug("below the level");
    Log::setStandardError(true);
    Log::warning("also on the terminal");
    const std::string terminal = testing::internal::GetCapturedStderr();

    // Comparing the whole text shows that the reply line, logged while only the file was set, did
    // not reach the terminal.
    EXPECT_EQ(terminal, "[info] before the file\n[warning] also on the terminal\n");
    const std::string file = contents(path);
    EXPECT_NE(file.find(" [info] reply {\"success\":true}\n"), std::string::npos) << file;
    EXPECT_NE(file.find(" [warning] also on the terminal\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("before the file"), std::string::npos) << file;
    EXPECT_EQ(file.find("below the level"), std::string::npos) << file;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LogTest, AFullFileIsKeptAsTheOldOneAndANewOneBegun) {
    const auto path = dir.path() / "veltrona.log";
    // The unnamed stream closes at the end of the statement, so its bytes are on disk before
    // setFile sees the file, one byte over the limit.
    std::ofstream(path) << std::string(Log::maxFileBytes + 1, 'x');
    ASSERT_TRUE(Log::setFile(path));
    Log::error("fresh");
    // The unchanged size shows that the old file was moved whole, not cut.
    EXPECT_EQ(std::filesystem::file_size(path.string() + ".1"), Log::maxFileBytes + 1);
    EXPECT_NE(contents(path).find("[error] fresh"), std::string::npos);
    EXPECT_FALSE(Log::setFile(dir.path() / "missing" / "veltrona.log"));
}

}  // namespace
