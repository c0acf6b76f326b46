#pragma once
// What the file server's store may hold: each account's files (its
// attachments, finished or not, and its logs) up to a limit of its own, and
// every file together (speed results too, which belong to no account) up to
// another. A file counts as the whole blocks it takes, at least one, so that
// many small files count for what they cost the disk. Any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"

namespace sandbox {

// What a file of the size takes of the quota.
std::uint64_t footprint(std::uint64_t size);

class StoreQuota {
public:
    StoreQuota(std::uint64_t perAccount, std::uint64_t total);

    // Counts the files below the folder for the account ("": for none),
    // whatever the limits: what the store held at start.
    void countExisting(const std::string& account, const std::filesystem::path& folder);
    // Moves the account's share from `from` to `to` (footprints). Growing
    // past either limit changes nothing and returns false; shrinking always
    // succeeds.
    bool change(const std::string& account, std::uint64_t from, std::uint64_t to);

    std::uint64_t used(const std::string& account) const;
    std::uint64_t used() const;

private:
    const std::uint64_t perAccount_;
    const std::uint64_t total_;
    mutable platform::Mutex lock_;
    std::map<std::string, std::uint64_t> accounts_ GUARDED_BY(lock_);
    std::uint64_t used_ GUARDED_BY(lock_) = 0;
};

}  // namespace sandbox
