#include "tests/main/TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Where ccache keeps its cache for the user, as ccache itself decides it.
fs::path userCompilerCache() {
    if (const char* dir = variable("CCACHE_DIR")) return dir;
    const fs::path home = variable("HOME") ? variable("HOME") : "";
    if (!home.empty() && fs::is_directory(home / ".ccache")) return home / ".ccache";
    if (const char* cache = variable("XDG_CACHE_HOME")) return fs::path(cache) / "ccache";
    return home / ".cache" / "ccache";
}

void set(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace

TemporaryHome::TemporaryHome() {
    if (const char* inherited = variable(kVariable); inherited && fs::is_directory(inherited)) {
        path_ = inherited;
    } else {
        std::string pattern = (fs::temp_directory_path() / "veltrona-test-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary home in " + pattern);
        path_ = pattern;
        owned_ = true;
        set("CCACHE_DIR", userCompilerCache());
        set(kVariable, path_);
        fs::create_directory(path_ / "tmp");
        // Others may pass through (not list), so that a test running a program
        // as another user can hand it a directory it opened up for it.
        for (const fs::path& dir : {path_, path_ / "tmp"})
            fs::permissions(dir, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        set("TMPDIR", path_ / "tmp");
    }
    set("HOME", path_);
    set("XDG_DATA_HOME", path_ / ".local" / "share");
    set("XDG_CONFIG_HOME", path_ / ".config");
    set("XDG_CACHE_HOME", path_ / ".cache");
    ::unsetenv("VELTRONA_HOME");
    // The stand-in microphone, speaker and cameras, also on a machine that
    // has its own (platform/foundation/DeviceChoice.h).
    ::setenv("AUDIO_DEVICE", "standin", 1);
    ::setenv("CAMERA_DEVICE", "standin", 1);
}

TemporaryHome::~TemporaryHome() {
    if (!owned_) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace testsupport
