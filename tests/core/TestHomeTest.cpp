// Every test program runs in a temporary home (tests/main): no test
// can reach the user's home or data directory, nor can a program it starts
// (they inherit the environment).

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool inside(const fs::path& path, const fs::path& directory) {
    const std::string prefix = directory.string() + "/";
    return path.string().rfind(prefix, 0) == 0;
}

TEST(TestHomeTest, TheHomeIsATemporaryDirectoryAndNeverTheUsers) {
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home);
    EXPECT_TRUE(fs::is_directory(home));
    if (const passwd* user = ::getpwuid(::getuid())) {
        EXPECT_NE(fs::path(home), fs::path(user->pw_dir));
    }
    EXPECT_EQ(std::getenv("VELTRONA_HOME"), nullptr);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        ASSERT_TRUE(value) << variable;
        EXPECT_TRUE(inside(value, home)) << variable << "=" << value;
    }
    // Where the application keeps its data when nothing chose a directory,
    // and where tests make their temporary files.
    EXPECT_TRUE(inside(platform::Paths::defaultDataDirectory(), home));
    EXPECT_TRUE(inside(fs::temp_directory_path(), home));
}

}  // namespace
