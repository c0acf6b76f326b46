#pragma once
// The member selection of the messaging screens, kept in the user defaults:
// the members tab's section dictionary, the friend dictionary, the reminder
// message, the picked members' user ids and the member tag, all under the
// one key "User_Default" (also UserModel's), so that each replaces what any
// of them stored before and every getter reads the latest; the article mark
// has a key of its own ("hj").

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>
#include <vector>

class PatientModel {
public:
    static PatientModel& getInstance();

    // {"friendArray", "titleArray", "tagArray"} of the members tab.
    void setPatientDic(const platform::PlistValue::Dictionary& dictionary);
    std::optional<platform::PlistValue::Dictionary> getPatientInfo() const;
    void setFriendDic(const platform::PlistValue::Dictionary& dictionary);
    std::optional<platform::PlistValue::Dictionary> getFriendDic() const;
    void setRemindCLMsg(const platform::PlistValue& message);
    std::optional<platform::PlistValue> getRemindCLMsg() const;
    // Each a user id followed by ",".
    void setUserIds(const std::vector<std::string>& userIds);
    std::vector<std::string> getUserIds() const;
    void setPatientTag(const std::string& tag);
    std::optional<std::string> getPatientTag() const;
    // "HJ" marks an article to be sent to the picked members (key "hj").
    void setHjTag(const std::string& tag);
    std::optional<std::string> getHjTag() const;

private:
    PatientModel() = default;
};
