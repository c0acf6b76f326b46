/*
 * Narrows the umask first, so files created during the walk are private already, then strips group
 * and other permissions from the data directory and the entries it can reach below it.
 */
#include "platform/foundation/PrivateData.h"

#include "platform/foundation/Log.h"

#include <sys/stat.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOthers = fs::perms::group_all | fs::perms::others_all;

// Takes group's and others' permissions from the entry (not through a link).
void makePrivate(const fs::path& path, const fs::file_status& status) {
    if (fs::is_symlink(status) || (status.permissions() & kOthers) == fs::perms::none) return;
    std::error_code error;
    fs::permissions(path, kOthers, fs::perm_options::remove, error);
    if (error) Log::warning("cannot make " + path.string() + " private: " + error.message());
}

}  // namespace

void makeDataPrivate(const fs::path& dataDirectory) {
    ::umask(S_IRWXG | S_IRWXO);
    std::error_code error;
    fs::create_directories(dataDirectory, error);
    makePrivate(dataDirectory, fs::symlink_status(dataDirectory, error));
    for (auto it = fs::recursive_directory_iterator(dataDirectory, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // increment() overwrites error, so a failed status here does not end the walk; a failed
        // increment does.
        makePrivate(it->path(), it->symlink_status(error));
    }
}

}  // namespace platform
