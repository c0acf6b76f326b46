/*
 * Keeps the account name, the profile values and the switches in the user defaults, the password
 * in the keychain, and the flags, rooms and reply buffer in members of the one instance. Profile
 * keys are built from the stored account name at the moment of the call, so setUserName has to run
 * before a profile value or the password is written, and a change of name switches the whole
 * profile at once. Display names are looked up from the fixed accounts to the group store and last
 * by a request, whose answer is announced by a notification.
 */
#include "messaging/DemoGlobalClass.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"

#include <filesystem>

namespace {

constexpr const char* kUserNameKey = "UserDefault_Username";
constexpr const char* kPasswordName = "UserDefault_UserPwd";
constexpr const char* kDefaultDeskAccount = "80000";

platform::NSUserDefaults& defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

// The stored value counts only when it is a boolean; a missing entry or one of another type gives
// whenNeverSet. So "message_sound" reads true while nothing is stored and false once setSwitch has
// stored false.
bool switchValue(const char* key, bool whenNeverSet) {
    auto value = defaults().objectForKey(key);
    return value && value->boolean() ? *value->boolean() : whenNeverSet;
}

void setSwitch(const char* key, bool value) {
    defaults().setBool(value, key);
    defaults().synchronize();
}

// An entry of the documents' "AppConfig.plist", which the bundle's copy
// becomes the first time it is read.
std::optional<std::string> appConfigEntry(const std::string& key) {
    const std::filesystem::path file = platform::Paths::documentsDirectory() / "AppConfig.plist";
    std::error_code error;
    // The bundle's file is copied only while the documents folder has none, so an existing copy
    // wins over what the bundle holds. With neither file there is nothing to read and the answer
    // is none.
    if (!std::filesystem::exists(file, error)) {
        auto bundled = platform::NSBundle::mainBundle().pathForResource("AppConfig", "plist");
        if (!bundled) return std::nullopt;
        std::filesystem::create_directories(file.parent_path(), error);
        std::filesystem::copy_file(*bundled, file, error);
        // A failed copy does not end the call: the read below decides, and a list that cannot be
        // read gives none.
        if (error) platform::Log::warning("AppConfig.plist could not be copied: " + error.message());
    }
    auto config = platform::PropertyList::read(file);
    // No list, no such key and a value that is not a string all end as a null pointer here. An
    // empty string is treated alike, so the caller gets either a text with content or none.
    const platform::PlistValue* entry = config ? config->find(key) : nullptr;
    const std::string* text = entry ? entry->string() : nullptr;
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

}  // namespace

DemoGlobalClass& DemoGlobalClass::sharedInstance() {
    static DemoGlobalClass instance;
    return instance;
}

// The text is also the session id under which DeviceDBHelper files the group notices, so changing
// it would leave session rows stored under the old text behind.
const std::string& DemoGlobalClass::systemNoticeAccount() {
    static const std::string account = "系统通知";
    return account;
}

std::string DemoGlobalClass::customerServiceAccount() {
    return platform::Settings::shared().string("CUSTOMER_SERVICE_ACCOUNT", kDefaultDeskAccount);
}

std::optional<std::string> DemoGlobalClass::userName() const { return defaults().stringForKey(kUserNameKey); }

void DemoGlobalClass::setUserName(const std::optional<std::string>& name) {
    // None removes the entry instead of storing an empty text, so that userName() gives none again
    // afterwards.
    if (name)
        defaults().setString(*name, kUserNameKey);
    else
        defaults().removeObjectForKey(kUserNameKey);
    defaults().synchronize();
}

void DemoGlobalClass::setUserPassword(const std::string& password) {
    // The entry is filed under the account name stored at this moment, or under the empty name
    // while there is none.
    platform::KeychainStore::shared().set(kPasswordName, userName().value_or(""), password);
}

std::string DemoGlobalClass::appKey() const { return appConfigEntry("AppKey").value_or(""); }
std::string DemoGlobalClass::appToken() const { return appConfigEntry("AppToken").value_or(""); }

// Account "80001" with "_UserSex" gives "80001_UserSex", so accounts used on one device keep
// separate profiles. While no account is stored the key is the bare suffix.
std::string DemoGlobalClass::profileKey(const char* suffix) const { return userName().value_or("") + suffix; }

std::string DemoGlobalClass::nickName() const { return defaults().stringForKey(profileKey("_nickName")).value_or(""); }
void DemoGlobalClass::setNickName(const std::string& value) {
    defaults().setString(value, profileKey("_nickName"));
    defaults().synchronize();
}
std::int64_t DemoGlobalClass::sex() const { return defaults().integerForKey(profileKey("_UserSex")); }
void DemoGlobalClass::setSex(std::int64_t value) {
    defaults().setInteger(value, profileKey("_UserSex"));
    defaults().synchronize();
}
std::string DemoGlobalClass::birth() const { return defaults().stringForKey(profileKey("_UserBirth")).value_or(""); }
void DemoGlobalClass::setBirth(const std::string& value) {
    defaults().setString(value, profileKey("_UserBirth"));
    defaults().synchronize();
}
std::string DemoGlobalClass::sign() const { return defaults().stringForKey(profileKey("_UserSign")).value_or(""); }
void DemoGlobalClass::setSign(const std::string& value) {
    defaults().setString(value, profileKey("_UserSign"));
    defaults().synchronize();
}
std::uint64_t DemoGlobalClass::dataVersion() const {
    // The user defaults hold signed numbers, so the version is cast on the way in and back here.
    // The round trip loses nothing: 18446744073709551615 is stored as -1 and read as
    // 18446744073709551615 again.
    return static_cast<std::uint64_t>(defaults().integerForKey(profileKey("_UserDataVer")));
}
void DemoGlobalClass::setDataVersion(std::uint64_t value) {
    defaults().setInteger(static_cast<std::int64_t>(value), profileKey("_UserDataVer"));
    defaults().synchronize();
}
// Looks for the entry itself, because a stored version of 0 also counts as held.
bool DemoGlobalClass::hasDataVersion() const { return defaults().objectForKey(profileKey("_UserDataVer")).has_value(); }

bool DemoGlobalClass::isMessageSound() const { return switchValue("message_sound", true); }
void DemoGlobalClass::setIsMessageSound(bool value) { setSwitch("message_sound", value); }
bool DemoGlobalClass::isMessageShake() const { return switchValue("message_shake", true); }
void DemoGlobalClass::setIsMessageShake(bool value) { setSwitch("message_shake", value); }
bool DemoGlobalClass::isPlayEar() const { return switchValue("playvoice_ear", false); }
void DemoGlobalClass::setIsPlayEar(bool value) { setSwitch("playvoice_ear", value); }

// The two fixed accounts are compared before the test for 'g', so a desk account set to a name
// that begins with 'g' is still shown as the desk and not looked up as a group.
std::string DemoGlobalClass::getOtherNameWithPhone(const std::string& account) {
    if (account.empty()) return "";
    if (account == systemNoticeAccount()) return "系统通知";
    if (account == customerServiceAccount()) return "在线客服";
    if (!account.starts_with('g')) return account;
    if (auto name = IMMsgDBAccess::sharedInstance().getGroupNameOfId(account)) return *name;
    auto device = RVDevice::sharedInstance();
    if (auto manager = device ? device->messageManager() : nullptr) {
        // The account is captured by value because the reply can arrive after this call has
        // returned. A failed reply or a group without a name stores nothing, so a later call asks
        // again.
        manager->getGroupDetail(account, [account](const RVError& error, const std::shared_ptr<RVGroup>& group) {
            if (!error.succeeded() || !group || group->name.empty()) return;
            RVGroup stored = *group;
            // Stored under the id that was asked for, whatever the reply carries, so the next
            // lookup by this id finds it. The notification follows the storing, so an observer
            // that asks for the name again gets it.
            stored.groupId = account;
            IMMsgDBAccess::sharedInstance().addGroupIDs({stored});
            platform::NSNotificationCenter::defaultCenter().postNotificationName(KNotice_ReloadSessionGroup, account);
        });
    }
    return account;
}

std::string DemoGlobalClass::getOtherImageWithPhone(const std::string& account) {
    // Groups are told by the leading 'g' alone. Of the other accounts only a stored sex of 2 gives
    // the female portrait; an account of any other value gets the male one.
    if (account.starts_with('g')) return "group_head";
    return IMMsgDBAccess::sharedInstance().getUserSex(account) == 2 ? "female_default_head_img"
                                                                    : "male_default_head_img";
}

// Clears only the members. What lies in the user defaults and the keychain stays, so the account,
// its profile and the switches survive.
void DemoGlobalClass::reset() {
    isNeedSetData_ = isNeedUpdate_ = isCallBusy_ = false;
    interphoneArray_.clear();
    curinterphoneid_.reset();
    receiveData_.clear();
}
