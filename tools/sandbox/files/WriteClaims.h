#pragma once
// The files of the file server's store that a request is writing or
// removing: one at a time per file, so that two uploads of one file cannot
// mix their bytes, nor the sweep of abandoned uploads remove a file a resumed
// upload is writing, and the store's quota follows each file's size exactly.
// The sweep judges a file under the claims' lock instead of claiming it, so
// that a request is never refused for the sweep's look at its file. Taking a
// claim makes nothing on disk (a refused request leaves no trace); the
// sweep's removal of empty folders passes by every folder of a claimed file,
// so a folder made for a claimed file stays until its file is written. The
// sweep takes the claims' lock for one folder at a time, so that a claim
// waits for one folder's removal at most, never for a whole pass.
// Any thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "platform/foundation/ThreadAnnotations.h"

namespace sandbox {

class WriteClaims {
public:
    // Held while the file is written; released when destroyed.
    class Claim {
    public:
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        ~Claim();

    private:
        friend class WriteClaims;
        Claim(WriteClaims& owner, std::filesystem::path file);
        WriteClaims* owner_;
        std::filesystem::path file_;
    };

    // The file's claim, or nothing while another holds it.
    std::optional<Claim> claim(const std::filesystem::path& file);
    // Runs the work on the file unless a request holds its claim; no claim
    // is taken meanwhile.
    void whileUnclaimed(const std::filesystem::path& file, const std::function<void()>& work);
    // Removes the empty folders below the root (not the root) that no claimed
    // file is in.
    void removeEmptyFolders(const std::filesystem::path& root);

private:
    void release(const std::filesystem::path& file);

    platform::Mutex lock_;
    std::set<std::filesystem::path> claimed_ GUARDED_BY(lock_);
};

}  // namespace sandbox
