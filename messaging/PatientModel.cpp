/*
 * Keeps the selection in the standard user defaults and holds no copy in the object. Setters write
 * through one helper that synchronises at once, and getters ask for the kind of value they expect.
 * Since all but the article mark share a key, a value must be read before another setter runs.
 */
#include "messaging/PatientModel.h"

#include "platform/foundation/NSUserDefaults.h"

namespace {

// The one key of the selection (shared with UserModel): each value stored
// replaces what was there, whichever setter stored it.
constexpr const char* kSelectionKey = "User_Default";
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
    store(dictionary, kSelectionKey);
}
std::optional<platform::PlistValue::Dictionary> PatientModel::getPatientInfo() const {
    // After setFriendDic this returns the friend dictionary, because both are dictionaries under
    // the same key.
    return defaults().dictionaryForKey(kSelectionKey);
}

void PatientModel::setFriendDic(const platform::PlistValue::Dictionary& dictionary) {
    store(dictionary, kSelectionKey);
}
std::optional<platform::PlistValue::Dictionary> PatientModel::getFriendDic() const {
    return defaults().dictionaryForKey(kSelectionKey);
}

void PatientModel::setRemindCLMsg(const platform::PlistValue& message) { store(message, kSelectionKey); }
std::optional<platform::PlistValue> PatientModel::getRemindCLMsg() const {
    // No kind is asked for here, so whatever was stored last comes back, be it a tag or the user
    // ids.
    return defaults().objectForKey(kSelectionKey);
}

void PatientModel::setUserIds(const std::vector<std::string>& userIds) {
    store(platform::PlistValue::Array(userIds.begin(), userIds.end()), kSelectionKey);
}
std::vector<std::string> PatientModel::getUserIds() const {
    // Elements that are not text are skipped. With no array under the key the list is empty, which
    // a caller cannot tell from a stored empty selection.
    std::vector<std::string> ids;
    if (auto array = defaults().arrayForKey(kSelectionKey))
        for (const auto& value : *array)
            if (auto text = value.string()) ids.push_back(*text);
    return ids;
}

void PatientModel::setPatientTag(const std::string& tag) { store(tag, kSelectionKey); }
std::optional<std::string> PatientModel::getPatientTag() const { return defaults().stringForKey(kSelectionKey); }

void PatientModel::setHjTag(const std::string& tag) { store(tag, kHjKey); }
std::optional<std::string> PatientModel::getHjTag() const { return defaults().stringForKey(kHjKey); }
