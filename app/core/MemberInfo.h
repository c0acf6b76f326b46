#pragma once
// The member being served: the member's account with up to two patients, one
// of them current. Every member screen (health profile, measurements, devices,
// coupons, tags, service records...) reads the current patient from here
// instead of receiving it. Like UserInfo it holds nothing in memory: each of
// the nine fields reads and writes the user-defaults key of its own name, a
// value of another type reads as none, and setting none removes the key.
//
// The member lookup rewrites all nine fields; the member home switches the
// current patient. Nothing else clears them: they stay from one member to the
// next, across launches, logouts and logins. Main thread only.

#include "platform/foundation/NSUserDefaults.h"

#include <optional>
#include <string>

class MemberInfo {
public:
    static MemberInfo& sharedMemberInfo();

    std::optional<std::string> memberCurrentPatientId() const { return text("memberCurrentPatientId"); }
    void setMemberCurrentPatientId(const std::optional<std::string>& v) { setText("memberCurrentPatientId", v); }
    std::optional<std::string> memberCurrentPatientName() const { return text("memberCurrentPatientName"); }
    void setMemberCurrentPatientName(const std::optional<std::string>& v) { setText("memberCurrentPatientName", v); }
    std::optional<std::string> memberInfoUserId() const { return text("memberInfoUserId"); }
    void setMemberInfoUserId(const std::optional<std::string>& v) { setText("memberInfoUserId", v); }
    std::optional<std::string> memberInfoPatientName1() const { return text("memberInfoPatientName1"); }
    void setMemberInfoPatientName1(const std::optional<std::string>& v) { setText("memberInfoPatientName1", v); }
    std::optional<std::string> memberInfoPatientId1() const { return text("memberInfoPatientId1"); }
    void setMemberInfoPatientId1(const std::optional<std::string>& v) { setText("memberInfoPatientId1", v); }
    std::optional<std::string> memberInfoPatientName2() const { return text("memberInfoPatientName2"); }
    void setMemberInfoPatientName2(const std::optional<std::string>& v) { setText("memberInfoPatientName2", v); }
    std::optional<std::string> memberInfoPatientId2() const { return text("memberInfoPatientId2"); }
    void setMemberInfoPatientId2(const std::optional<std::string>& v) { setText("memberInfoPatientId2", v); }
    std::optional<std::string> memberInfoHeadImgUrl() const { return text("memberInfoHeadImgUrl"); }
    void setMemberInfoHeadImgUrl(const std::optional<std::string>& v) { setText("memberInfoHeadImgUrl", v); }
    std::optional<std::string> memberInfoTelephone() const { return text("memberInfoTelephone"); }
    void setMemberInfoTelephone(const std::optional<std::string>& v) { setText("memberInfoTelephone", v); }

    // Removes the seven "memberInfo..." keys; the current patient stays.
    void clearMemberInfo();

    // The current patient is patient 1 when its id equals patient 1's (both
    // absent counting as equal).
    bool currentIsPatient1() const;
    // Makes the other patient current: patient 2 when patient 1 is current,
    // else patient 1. Nothing else changes.
    void switchCurrentPatient();

private:
    MemberInfo();

    std::optional<std::string> text(const std::string& key) const;
    void setText(const std::string& key, const std::optional<std::string>& value);

    platform::NSUserDefaults& userDefault_;
};
