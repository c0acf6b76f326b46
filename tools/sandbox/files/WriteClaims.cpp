/*
 * Guards files by a set of claimed paths under one lock. claim() inserts a path and returns a
 * Claim, whose destructor calls release() to take it out, so the WriteClaims must outlive its
 * claims. Paths are compared as written, so callers must spell a file the same way each time.
 */
#include "tools/sandbox/files/WriteClaims.h"

#include <algorithm>
#include <vector>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// Whether the path lies in the folder or below it.
bool within(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, not characters: a/bc is not within a/b.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

WriteClaims::Claim::Claim(WriteClaims& owner, fs::path file) : owner_(&owner), file_(std::move(file)) {}

// The moved-from claim loses its owner, so its destructor releases nothing; otherwise the file
// would be freed while the new claim still holds it.
WriteClaims::Claim::Claim(Claim&& other) noexcept : owner_(other.owner_), file_(std::move(other.file_)) {
    other.owner_ = nullptr;
}

WriteClaims::Claim::~Claim() {
    if (owner_) owner_->release(file_);
}

std::optional<WriteClaims::Claim> WriteClaims::claim(const fs::path& file) {
    platform::MutexLock lock(lock_);
    if (!claimed_.insert(file).second) return std::nullopt;
    return Claim(*this, file);
}

void WriteClaims::whileUnclaimed(const fs::path& file, const std::function<void()>& work) {
    platform::MutexLock lock(lock_);
    // The work runs with the lock held, so claims and releases on other threads wait until it
    // returns.
    if (!claimed_.contains(file)) work();
}

void WriteClaims::release(const fs::path& file) {
    platform::MutexLock lock(lock_);
    claimed_.erase(file);
}

void WriteClaims::removeEmptyFolders(const fs::path& root) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::error_code typeError;
        // is_directory() follows links, so links are ruled out separately; a link to a folder is
        // left in place.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) folders.push_back(it->path());
    }
    // A folder comes before what it holds: taken the other way round, a
    // folder whose folders go empties with them.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        platform::MutexLock lock(lock_);
        const bool inUse =
            std::any_of(claimed_.begin(), claimed_.end(), [&](const fs::path& file) { return within(file, *folder); });
        std::error_code removeError;
        if (!inUse) fs::remove(*folder, removeError);  // refused while it holds anything
    }
}

}  // namespace sandbox
