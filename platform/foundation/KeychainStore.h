#pragma once
// The secure store that stands in for the keychain: secrets by service and
// account, kept in Library/Keychains/keychain.json in the data directory.
// The file is readable by its owner only (mode 0600, created with that mode
// and replaced atomically on every change). Secrets are never logged.
// Safe to use from any thread.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform {

class KeychainStore {
public:
    static KeychainStore& shared();

    // Stores the secret (any bytes) under the service and account, replacing
    // an earlier one; the secret it already holds is not written again.
    // False when it could not be written to the file; the secret is then
    // not kept.
    bool set(const std::string& service, const std::string& account, const std::string& secret);
    std::optional<std::string> get(const std::string& service, const std::string& account) const;
    // False when there was nothing to remove or the file could not be written.
    bool remove(const std::string& service, const std::string& account);

    // Reads the items again from the file of the current data directory.
    void reload();
    std::filesystem::path filePath() const;

private:
    KeychainStore();
    using Key = std::pair<std::string, std::string>;  // service, account
    bool saveLocked(const std::map<Key, std::string>& items);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::map<Key, std::string> items_;
};

}  // namespace platform
