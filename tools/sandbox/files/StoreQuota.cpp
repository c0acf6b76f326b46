/*
 * Keeps a running count of the disk blocks used, per account and in total. countExisting() adds
 * what a folder already holds without looking at the limits; change() tests both limits and moves
 * both counts under one lock, so they stay in step. An empty account name touches the total alone.
 */
#include "tools/sandbox/files/StoreQuota.h"

#include <algorithm>

namespace sandbox {

namespace {

constexpr std::uint64_t kBlockBytes = 4096;

// The amount with `from` taken away and `to` added, never below zero.
std::uint64_t moved(std::uint64_t amount, std::uint64_t from, std::uint64_t to) {
    // Compares before subtracting, since unsigned numbers would wrap: 4096 with 8192 taken away
    // and 0 added gives 0.
    return amount + to > from ? amount + to - from : 0;
}

}  // namespace

std::uint64_t footprint(std::uint64_t size) {
    // Rounds up to whole blocks: 0 and 4096 bytes both take 4096, and 4097 take 8192.
    return std::max<std::uint64_t>(1, (size + kBlockBytes - 1) / kBlockBytes) * kBlockBytes;
}

StoreQuota::StoreQuota(std::uint64_t perAccount, std::uint64_t total) : perAccount_(perAccount), total_(total) {}

void StoreQuota::countExisting(const std::string& account, const std::filesystem::path& folder) {
    std::uint64_t counted = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // A separate error code, so that a file that cannot be examined is skipped without ending
        // the walk.
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError)) continue;
        const std::uint64_t size = it->file_size(sizeError);
        if (!sizeError) counted += footprint(size);
    }
    platform::MutexLock lock(lock_);
    used_ += counted;
    if (!account.empty()) accounts_[account] += counted;
}

bool StoreQuota::change(const std::string& account, std::uint64_t from, std::uint64_t to) {
    platform::MutexLock lock(lock_);
    const auto found = accounts_.find(account);
    const std::uint64_t share = found == accounts_.end() ? 0 : found->second;
    // Only growth is tested, so an account already over its limit can still shrink. With a limit
    // of 8192 and a share of 4096, going from 4096 to 12288 grows by 8192 and is refused.
    if (to > from) {
        const std::uint64_t growth = to - from;
        if (used_ + growth > total_ || (!account.empty() && share + growth > perAccount_)) return false;
    }
    used_ = moved(used_, from, to);
    if (account.empty()) return true;
    if (const std::uint64_t left = moved(share, from, to); left > 0) {
        accounts_[account] = left;
    } else if (found != accounts_.end()) {
        accounts_.erase(found);
    }
    return true;
}

std::uint64_t StoreQuota::used(const std::string& account) const {
    platform::MutexLock lock(lock_);
    const auto found = accounts_.find(account);
    return found == accounts_.end() ? 0 : found->second;
}

std::uint64_t StoreQuota::used() const {
    platform::MutexLock lock(lock_);
    return used_;
}

}  // namespace sandbox
