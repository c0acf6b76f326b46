/*
 * Checks where the application keeps its data: the choice of the default directory from the
 * environment, the command-line option that overrides it, and the standard folders below it.
 * Environment variables belong to the whole process, so the tests change them through a scoped
 * helper that restores them at the end of its block. The option is read by Paths::configure, which
 * stores the directory and returns the arguments that are left.
 */
#include "platform/foundation/Paths.h"

#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using platform::Paths;

namespace {

// Sets or clears an environment variable for one scope, then puts it back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied, because the pointer from getenv may no longer hold after the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value clears the variable, while an empty string sets it to empty; the cases
        // below need both.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // A variable that was not set before is cleared again, not left empty.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly after later code had changed it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PathsTest, DefaultDataDirectoryFollowsTheEnvironment) {
    struct Case {
        const char* veltronaHome;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // The first variable that is set wins, in the order of the columns, and an empty one counts as
    // not set. VELTRONA_HOME is used as it stands, while the other two get a subfolder added.
    const Case cases[] = {
        {"/srv/veltrona", "/xdg", "/home/a", "/srv/veltrona"},
        {nullptr, "/xdg", "/home/a", "/xdg/veltrona"},
        {"", "", "/home/a", "/home/a/.local/share/veltrona"},
        {nullptr, nullptr, "/home/a", "/home/a/.local/share/veltrona"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The three guards end with each pass, so no case sees the variables of the one before.
        ScopedEnvironment veltronaHome("VELTRONA_HOME", c.veltronaHome);
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(Paths::defaultDataDirectory(), std::filesystem::path(c.expected));
    }
}

TEST(PathsTest, DataDirectoryOptionIsTakenOutOfTheArguments) {
    foundation_test::TemporaryDirectory first;
    foundation_test::TemporaryDirectory second;
    // Set to show that the option takes precedence over the environment.
    ScopedEnvironment veltronaHome("VELTRONA_HOME", "/must/not/be/used");

    auto rest = Paths::configure({"veltrona", "--data-dir", first.path().string(), "--verbose"});
    EXPECT_EQ(rest, (std::vector<std::string>{"veltrona", "--verbose"}));
    EXPECT_EQ(Paths::dataDirectory(), first.path());

    rest = Paths::configure({"veltrona", "--data-dir=" + second.path().string()});
    EXPECT_EQ(rest, (std::vector<std::string>{"veltrona"}));
    EXPECT_EQ(Paths::dataDirectory(), second.path());

    // Without a value the option is left for the caller to report.
    rest = Paths::configure({"veltrona", "--data-dir"});
    EXPECT_EQ(rest, (std::vector<std::string>{"veltrona", "--data-dir"}));
    // The failed option leaves the directory from the call before in place.
    EXPECT_EQ(Paths::dataDirectory(), second.path());
}

TEST(PathsTest, StandardDirectoriesLieInTheDataDirectoryAndExist) {
    // Must come before the table, whose entries ask Paths for the folders as it is built.
    foundation_test::DataDirectory dir;
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {Paths::documentsDirectory(), dir.path() / "Documents"},
        {Paths::cachesDirectory(), dir.path() / "Library" / "Caches"},
        {Paths::temporaryDirectory(), dir.path() / "tmp"},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, expected);
        EXPECT_TRUE(std::filesystem::is_directory(actual)) << actual;
    }
}

}  // namespace
