/*
 * Keeps secrets in a map in memory and writes the whole map to a JSON file on each change. set and
 * remove work on a copy, save it, and only then make it the current map, so that a failed write
 * leaves memory as it was. set, get, remove and reload hold the mutex throughout, and saveLocked
 * relies on its caller holding it.
 */
#include "platform/foundation/KeychainStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

// File layout: {"items": [{"service": s, "account": a, "secret": base64}, ...]}.
// Service and account are kept as base64 as well, so that any bytes survive.

KeychainStore& KeychainStore::shared() {
    static KeychainStore store;
    return store;
}

KeychainStore::KeychainStore() { reload(); }

fs::path KeychainStore::filePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void KeychainStore::reload() {
    std::lock_guard lock(mutex_);
    // The path is worked out anew here, so a changed data directory takes effect with a reload and
    // not before.
    file_ = Paths::dataDirectory() / "Library" / "Keychains" / "keychain.json";
    removeStaleTemporaryFiles(file_.parent_path());
    items_.clear();
    auto text = readWholeFile(file_);
    // Without a readable file the store is empty and no warning is logged; a first start ends
    // here.
    if (!text) return;
    // One bad entry discards all the items, those already read included. Only memory is cleared:
    // the file stays as it is until the next successful set replaces it.
    auto damaged = [this] {
        items_.clear();
        Log::warning("Secure store file " + file_.string() + " is damaged; starting with an empty store");
    };
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    json root = json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("items") || !root["items"].is_array()) {
        return damaged();
    }
    for (const auto& item : root["items"]) {
        if (!item.is_object()) return damaged();
        std::optional<std::string> fields[3];
        const char* names[3] = {"service", "account", "secret"};
        for (int i = 0; i < 3; ++i) {
            auto it = item.find(names[i]);
            if (it == item.end() || !it->is_string()) return damaged();
            fields[i] = base64Decode(it->get<std::string>());
            if (!fields[i]) return damaged();
        }
        // Of two entries with the same service and account, the later one wins.
        items_[{*fields[0], *fields[1]}] = *fields[2];
    }
}

bool KeychainStore::saveLocked(const std::map<Key, std::string>& items) {
    json list = json::array();
    for (const auto& [key, secret] : items) {
        list.push_back({{"service", base64Encode(key.first)},
                        {"account", base64Encode(key.second)},
                        {"secret", base64Encode(secret)}});
    }
    // The base64 fields keep the text plain ASCII; dump() throws on strings that are not valid
    // UTF-8.
    if (writeFileAtomically(file_, json{{"items", std::move(list)}}.dump(), 0600)) return true;
    Log::error("Could not write the secure store to " + file_.string());
    return false;
}

bool KeychainStore::set(const std::string& service, const std::string& account, const std::string& secret) {
    std::lock_guard lock(mutex_);
    // The file already holds this secret.
    if (auto it = items_.find({service, account}); it != items_.end() && it->second == secret) return true;
    auto items = items_;
    items[{service, account}] = secret;
    if (!saveLocked(items)) return false;
    items_ = std::move(items);
    return true;
}

std::optional<std::string> KeychainStore::get(const std::string& service, const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find({service, account});
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

bool KeychainStore::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    auto items = items_;
    // With nothing to remove, the file is not written.
    if (items.erase({service, account}) == 0) return false;
    if (!saveLocked(items)) return false;
    items_ = std::move(items);
    return true;
}

}  // namespace platform
