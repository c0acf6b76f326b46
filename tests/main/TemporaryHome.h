#pragma once
// The home directory of a test run: a fresh temporary directory that becomes
// HOME, with XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and TMPDIR inside
// it and VELTRONA_HOME unset, so that nothing a test does (nor a program it
// starts) can reach the user's home or data directory, and test programs
// running at the same time never share a temporary file. Removed at the end
// of the run.
// A process started by the run (a death test's child) keeps the run's home.
// The compiler cache is no user data: a build that a test starts keeps the
// user's cache directory (CCACHE_DIR).

#include <filesystem>

namespace testsupport {

class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    // The variable that hands the run's home to the processes it starts.
    static constexpr const char* kVariable = "VELTRONA_TEST_HOME";

private:
    std::filesystem::path path_;
    bool owned_ = false;
};

}  // namespace testsupport
