/*
 * Works out the application's directories from explicit settings, environment variables and
 * fallbacks. The data directory is settled on first use and kept in a global under a mutex, so
 * later changes to the environment do not move it; setDataDirectory() does, for later calls. Run
 * configure() before anything asks for a directory.
 */
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#ifndef VELTRONA_RESOURCE_DIR
#define VELTRONA_RESOURCE_DIR "resources"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
std::optional<fs::path> g_dataDir;
std::optional<fs::path> g_resourceDir;

// A failed creation is not reported; the path is returned regardless.
fs::path ensured(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}
}  // namespace

fs::path Paths::defaultDataDirectory() {
    // A variable set to an empty text counts as unset.
    if (const char* home = std::getenv("VELTRONA_HOME"); home && *home) return home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "veltrona";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "veltrona";
}

std::vector<std::string> Paths::configure(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Without a following argument, --data-dir is passed on to the caller.
        if (arg == "--data-dir" && i + 1 < args.size()) {
            setDataDirectory(args[++i]);
        } else if (arg.rfind("--data-dir=", 0) == 0) {
            // 11 is the length of "--data-dir=".
            setDataDirectory(arg.substr(11));
        } else {
            rest.push_back(arg);
        }
    }
    return rest;
}

void Paths::setDataDirectory(const fs::path& dir) {
    std::lock_guard lock(g_mutex);
    // Made absolute so that a later change of working directory does not move it.
    g_dataDir = fs::absolute(dir);
}

void Paths::setResourceDirectory(const fs::path& dir) {
    std::lock_guard lock(g_mutex);
    g_resourceDir = fs::absolute(dir);
}

fs::path Paths::dataDirectory() {
    std::lock_guard lock(g_mutex);
    if (!g_dataDir) g_dataDir = defaultDataDirectory();
    return ensured(*g_dataDir);
}

fs::path Paths::documentsDirectory() { return ensured(dataDirectory() / "Documents"); }
fs::path Paths::cachesDirectory() { return ensured(dataDirectory() / "Library" / "Caches"); }
fs::path Paths::temporaryDirectory() { return ensured(dataDirectory() / "tmp"); }

fs::path Paths::resourceDirectory() {
    std::lock_guard lock(g_mutex);
    if (g_resourceDir) return *g_resourceDir;
    if (const char* env = std::getenv("VELTRONA_RESOURCES"); env && *env) return env;
    return VELTRONA_RESOURCE_DIR;
}

}  // namespace platform
