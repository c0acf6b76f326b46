#pragma once
// The versions of the messages an account has received: the per-account
// store "rvsdkiphone.db" in the folder named by the MD5 of the account
// (inside the data directory), and the current message version, the newest
// delivered, in the user defaults. A message is delivered once: a version
// kept already is a repeat. Used on the facade's queue only.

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

    std::uint64_t currentVersion() const;
    // Raises the current version (never lowers it).
    void raiseCurrentVersion(std::uint64_t version);

    static std::filesystem::path folderOf(const std::string& account);
    static std::string defaultsKey(const std::string& account);

private:
    sqlite3* db_ = nullptr;
    std::string account_;
};
