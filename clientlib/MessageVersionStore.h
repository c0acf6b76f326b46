#pragma once
// The versions of the messages an account has received: the per-account
// store "rvsdkiphone.db" in the folder named by the MD5 of the account
// (inside the data directory), and the current message version, the newest
// delivered, in the user defaults. A message is delivered once: a version
// kept already is a repeat, so the current version may reach the defaults
// after the versions it covers. Used on the facade's queue only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

class MessageVersionStore {
public:
    MessageVersionStore() = default;
    ~MessageVersionStore();
    MessageVersionStore(const MessageVersionStore&) = delete;
    MessageVersionStore& operator=(const MessageVersionStore&) = delete;

    // Opens (or makes) the account's store; false when it cannot.
    bool open(const std::string& account);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Keeps the versions together, in one transaction: for each, true the
    // first time it is kept, false for a repeat (also of one earlier in the
    // list) or when there is no store.
    std::vector<bool> keep(const std::vector<std::uint64_t>& versions);
    bool contains(std::uint64_t version) const;
    // The versions after the current one up to newest that are not kept, at
    // most limit of them, oldest first.
    std::vector<std::uint64_t> missing(std::uint64_t newest, std::size_t limit) const;

    std::uint64_t currentVersion() const { return current_; }
    // Raises the current version (never lowers it); it reaches the user
    // defaults with the next saveCurrentVersion, or with close().
    void raiseCurrentVersion(std::uint64_t version);
    // Writes the current version to the user defaults unless it is there.
    void saveCurrentVersion();

    static std::filesystem::path folderOf(const std::string& account);
    static std::string defaultsKey(const std::string& account);

private:
    std::uint64_t storedCurrentVersion() const;

    sqlite3* db_ = nullptr;
    std::string account_;
    std::uint64_t current_ = 0;
    std::uint64_t saved_ = 0;  // the current version the defaults hold
};
