/*
 * Keeps a member's record as one dictionary in the user defaults, plus four of its texts under
 * separate prefixed keys. setUserDic writes both, while updateUserDic and modifUserDic read the
 * record back, change some fields and store it whole. The separate keys are what modifUserDic
 * draws on, so they have to be filled by setUserDic first; until then they read as empty texts.
 */
#include "messaging/UserModel.h"

#include "messaging/Tool.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

constexpr const char* kRecordKey = "User_Default";
constexpr const char* kKeyPrefix = "UserModel_";

platform::NSUserDefaults& defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

// A missing key and a value that is not a text both give an empty text, so callers need no check
// of their own.
std::string textOf(const platform::PlistValue::Dictionary& record, const std::string& key) {
    auto found = record.find(key);
    const std::string* text = found == record.end() ? nullptr : found->second.string();
    return text ? *text : std::string();
}

std::string kept(const std::string& key) {
    return defaults().stringForKey(kKeyPrefix + key).value_or(std::string());
}

void store(const platform::PlistValue::Dictionary& record) {
    defaults().setObject(record, kRecordKey);
    defaults().synchronize();
}

}  // namespace

UserModel& UserModel::getInstance() {
    static UserModel instance;
    return instance;
}

void UserModel::setUserDic(const JsonValue& member) {
    const platform::PlistValue cleaned = Tool::changeType(member);
    const platform::PlistValue::Dictionary record =
        cleaned.dictionary() ? *cleaned.dictionary() : platform::PlistValue::Dictionary{};
    for (const char* key : {"patientId1", "patientId2", "patientName", "headImgUrl"}) {
        defaults().setString(textOf(record, key), kKeyPrefix + std::string(key));
    }
    store(record);
}

// Fields other than these three stay as they were in the record. The separate keys are not
// touched, so a later modifUserDic brings back the name and image of the last setUserDic.
void UserModel::updateUserDic(const JsonValue& profile) {
    const platform::PlistValue cleaned = Tool::changeType(profile);
    const platform::PlistValue::Dictionary from =
        cleaned.dictionary() ? *cleaned.dictionary() : platform::PlistValue::Dictionary{};
    platform::PlistValue::Dictionary record = getUserInfo().value_or(platform::PlistValue::Dictionary{});
    record["headImgUrl"] = textOf(from, "headImgUrl");
    record["patientId1"] = textOf(from, "patientId");
    record["patientName"] = textOf(from, "nickName");
    store(record);
}

void UserModel::modifUserDic(int patient) {
    platform::PlistValue::Dictionary record = getUserInfo().value_or(platform::PlistValue::Dictionary{});
    // Read from the separate keys because the record's own "patientId1" is overwritten here. With
    // ids "A" and "B", patient 2 puts "B" in the record, and patient 1 can still bring back "A".
    record["patientId1"] = kept(patient == 1 ? "patientId1" : "patientId2");
    record["headImgUrl"] = kept("headImgUrl");
    record["patientName"] = kept("patientName");
    store(record);
}

std::optional<platform::PlistValue::Dictionary> UserModel::getUserInfo() const {
    return defaults().dictionaryForKey(kRecordKey);
}
