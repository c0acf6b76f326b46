#pragma once
// A member's profile kept in the user defaults for the messaging side: the
// record of a messaging list's member (nulls read as empty texts) under
// "User_Default", and its first and second patient, name and head image each
// under a key of its own. The keys begin with "UserModel_", so that the
// signed-in staff member's own "patientName" and "headImgUrl" stay untouched.

#include "app/core/parsers/JsonValue.h"
#include "platform/foundation/PlistValue.h"

#include <optional>

class UserModel {
public:
    static UserModel& getInstance();

    // Keeps the member record ("patientId1", "patientId2", "patientName",
    // "headImgUrl" also on their own).
    void setUserDic(const JsonValue& member);
    // Takes a profile into the kept record: its "headImgUrl", its "patientId"
    // as "patientId1" and its "nickName" as "patientName".
    void updateUserDic(const JsonValue& profile);
    // Makes patient 1 (or, for any other number, patient 2) the record's
    // "patientId1", with the kept name and head image.
    void modifUserDic(int patient);
    std::optional<platform::PlistValue::Dictionary> getUserInfo() const;

private:
    UserModel() = default;
};
