/*
 * Stores the served member in user defaults. Which patient is current is not kept as a flag: it
 * follows from comparing ids, and switching copies the other patient's id and name.
 */
#include "app/core/MemberInfo.h"

#include <array>

namespace {

constexpr std::array<const char*, 7> kMemberInfoKeys = {
    "memberInfoUserId",     "memberInfoPatientName1", "memberInfoPatientId1", "memberInfoPatientName2",
    "memberInfoPatientId2", "memberInfoHeadImgUrl",   "memberInfoTelephone"};

}  // namespace

MemberInfo& MemberInfo::sharedMemberInfo() {
    static MemberInfo instance;
    return instance;
}

MemberInfo::MemberInfo() : userDefault_(platform::NSUserDefaults::standardUserDefaults()) {}

std::optional<std::string> MemberInfo::text(const std::string& key) const { return userDefault_.stringForKey(key); }

void MemberInfo::setText(const std::string& key, const std::optional<std::string>& value) {
    if (value)
        userDefault_.setString(*value, key);
    else
        userDefault_.removeObjectForKey(key);
}

// Afterwards a current id that is still set no longer matches patient 1, whose id is gone.
void MemberInfo::clearMemberInfo() {
    for (const char* key : kMemberInfoKeys) userDefault_.removeObjectForKey(key);
}

bool MemberInfo::currentIsPatient1() const { return memberCurrentPatientId() == memberInfoPatientId1(); }

// With no patient 2 stored, switching away from patient 1 removes the current id and name; the
// next switch restores patient 1 if its id is set.
void MemberInfo::switchCurrentPatient() {
    if (currentIsPatient1()) {
        setMemberCurrentPatientId(memberInfoPatientId2());
        setMemberCurrentPatientName(memberInfoPatientName2());
    } else {
        setMemberCurrentPatientId(memberInfoPatientId1());
        setMemberCurrentPatientName(memberInfoPatientName1());
    }
}
