#include "messaging/PatientModel.h"

#include "platform/foundation/NSUserDefaults.h"

namespace {

constexpr const char* kPatientDicKey = "PatientModel_patientDic";
constexpr const char* kFriendDicKey = "PatientModel_friendDic";
constexpr const char* kRemindKey = "PatientModel_remindCLMsg";
constexpr const char* kUserIdsKey = "PatientModel_userIds";
constexpr const char* kPatientTagKey = "PatientModel_patientTag";
constexpr const char* kHjKey = "hj";

platform::NSUserDefaults& defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

void store(platform::PlistValue value, const char* key) {
    defaults().setObject(std::move(value), key);
    defaults().synchronize();
}

}  // namespace

PatientModel& PatientModel::getInstance() {
    static PatientModel instance;
    return instance;
}

void PatientModel::setPatientDic(const platform::PlistValue::Dictionary& dictionary) {
    store(dictionary, kPatientDicKey);
}
std::optional<platform::PlistValue::Dictionary> PatientModel::getPatientInfo() const {
    return defaults().dictionaryForKey(kPatientDicKey);
}

void PatientModel::setFriendDic(const platform::PlistValue::Dictionary& dictionary) {
    store(dictionary, kFriendDicKey);
}
std::optional<platform::PlistValue::Dictionary> PatientModel::getFriendDic() const {
    return defaults().dictionaryForKey(kFriendDicKey);
}

void PatientModel::setRemindCLMsg(const platform::PlistValue& message) { store(message, kRemindKey); }
std::optional<platform::PlistValue> PatientModel::getRemindCLMsg() const { return defaults().objectForKey(kRemindKey); }

void PatientModel::setUserIds(const std::vector<std::string>& userIds) {
    store(platform::PlistValue::Array(userIds.begin(), userIds.end()), kUserIdsKey);
}
std::vector<std::string> PatientModel::getUserIds() const {
    std::vector<std::string> ids;
    if (auto array = defaults().arrayForKey(kUserIdsKey))
        for (const auto& value : *array)
            if (auto text = value.string()) ids.push_back(*text);
    return ids;
}

void PatientModel::setPatientTag(const std::string& tag) { store(tag, kPatientTagKey); }
std::optional<std::string> PatientModel::getPatientTag() const { return defaults().stringForKey(kPatientTagKey); }

void PatientModel::setHjTag(const std::string& tag) { store(tag, kHjKey); }
std::optional<std::string> PatientModel::getHjTag() const { return defaults().stringForKey(kHjKey); }
