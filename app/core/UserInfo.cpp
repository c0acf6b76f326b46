/*
 * Maps the session's typed accessors onto two stores: most fields go through the text, integer and
 * quick-login helpers to user defaults, the credentials through their own pair to the keychain.
 * Since no value is cached, a read sees whatever was last stored, even when it was written around
 * this class. In every setter an absent value deletes the key instead of storing an empty one.
 * Clearing the session walks one key list and picks the store for each key.
 */
#include "app/core/UserInfo.h"

#include "platform/foundation/KeychainStore.h"

#include <array>

namespace {

// The keys in the order removeAll clears them.
constexpr std::array<const char*, 17> kSessionKeys = {
    "userName",    "userId",        "realName",      "patientId",       "roleId",      "auditStatus",
    "headImgUrl",  "branchStoreId", "mainStoreName", "branchStoreName", "patientName", "password",
    "voipAccount", "voipPwd",       "measureTimes",  "points",          "isQuickLogin"};

// Only removeAll asks this; the password and voipPwd accessors call the credential helpers
// directly. A further credential therefore needs its accessors, this test and an entry in
// kSessionKeys to agree.
bool isCredential(const std::string& key) { return key == "password" || key == "voipPwd"; }

}  // namespace

// The instance is built on the first call, and C++ guarantees that concurrent first calls
// construct it once.
UserInfo& UserInfo::sharedInstance() {
    static UserInfo instance;
    return instance;
}

UserInfo::UserInfo() : userDefault_(platform::NSUserDefaults::standardUserDefaults()) {}

std::optional<std::string> UserInfo::text(const std::string& key) const { return userDefault_.stringForKey(key); }

void UserInfo::setText(const std::string& key, const std::optional<std::string>& value) {
    if (value)
        userDefault_.setString(*value, key);
    else
        userDefault_.removeObjectForKey(key);
}

// Tries the stored number types in turn, so a value saved as another type still reads: 3.9 is cut
// to 3 and true gives 1. A text is not parsed and reads as none.
std::optional<std::int64_t> UserInfo::integer(const std::string& key) const {
    auto stored = userDefault_.objectForKey(key);
    if (!stored) return std::nullopt;
    if (const auto* number = stored->integer()) return *number;
    if (const auto* real = stored->real()) return static_cast<std::int64_t>(*real);
    if (const auto* boolean = stored->boolean()) return *boolean ? 1 : 0;
    return std::nullopt;
}

void UserInfo::setInteger(const std::string& key, std::optional<std::int64_t> value) {
    if (value)
        userDefault_.setInteger(*value, key);
    else
        userDefault_.removeObjectForKey(key);
}

std::optional<bool> UserInfo::isQuickLogin() const {
    auto stored = userDefault_.objectForKey("isQuickLogin");
    if (!stored) return std::nullopt;
    if (const auto* boolean = stored->boolean()) return *boolean;
    // A stored number counts as true unless it is zero, so 1 and 2 both read as true.
    if (const auto* number = stored->integer()) return *number != 0;
    if (const auto* real = stored->real()) return *real != 0;
    return std::nullopt;
}

void UserInfo::setIsQuickLogin(std::optional<bool> value) {
    if (value)
        userDefault_.setBool(*value, "isQuickLogin");
    else
        userDefault_.removeObjectForKey("isQuickLogin");
}

std::optional<std::string> UserInfo::credential(const std::string& key) const {
    return platform::KeychainStore::shared().get(kCredentialService, key);
}

void UserInfo::setCredential(const std::string& key, const std::optional<std::string>& value) {
    if (value)
        platform::KeychainStore::shared().set(kCredentialService, key, *value);
    else
        platform::KeychainStore::shared().remove(kCredentialService, key);
}

void UserInfo::removeAll() {
    for (const char* key : kSessionKeys) {
        // Removing a credential's key from user defaults would leave its value in the keychain
        // after the session is cleared.
        if (isCredential(key))
            setCredential(key, std::nullopt);
        else
            userDefault_.removeObjectForKey(key);
    }
}

bool UserInfo::audited() const {
    auto status = auditStatus();
    // An absent status equals neither number, so a session without one is not audited.
    return status == 3 || status == 4;
}
