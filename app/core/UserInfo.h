#pragma once
// The session of the signed-in staff member. It holds nothing in memory:
// every field reads and writes the user-defaults key of its own name, except
// the two credentials, password and voipPwd, which live only in the secure
// store. A field without a stored value (or with one of another type) reads
// as none; setting none removes it. The session is signed in while userId is
// present.

#include "platform/foundation/NSUserDefaults.h"

#include <cstdint>
#include <optional>
#include <string>

class UserInfo {
public:
    static UserInfo& sharedInstance();

    platform::NSUserDefaults& userDefault() const { return userDefault_; }

    std::optional<std::string> userName() const { return text("userName"); }
    void setUserName(const std::optional<std::string>& value) { setText("userName", value); }
    std::optional<std::string> userId() const { return text("userId"); }
    void setUserId(const std::optional<std::string>& value) { setText("userId", value); }
    std::optional<std::string> realName() const { return text("realName"); }
    void setRealName(const std::optional<std::string>& value) { setText("realName", value); }
    std::optional<std::string> patientId() const { return text("patientId"); }
    void setPatientId(const std::optional<std::string>& value) { setText("patientId", value); }
    std::optional<std::int64_t> roleId() const { return integer("roleId"); }
    void setRoleId(std::optional<std::int64_t> value) { setInteger("roleId", value); }
    std::optional<std::int64_t> auditStatus() const { return integer("auditStatus"); }
    void setAuditStatus(std::optional<std::int64_t> value) { setInteger("auditStatus", value); }
    std::optional<std::string> headImgUrl() const { return text("headImgUrl"); }
    void setHeadImgUrl(const std::optional<std::string>& value) { setText("headImgUrl", value); }
    std::optional<std::string> branchStoreId() const { return text("branchStoreId"); }
    void setBranchStoreId(const std::optional<std::string>& value) { setText("branchStoreId", value); }
    std::optional<std::string> mainStoreName() const { return text("mainStoreName"); }
    void setMainStoreName(const std::optional<std::string>& value) { setText("mainStoreName", value); }
    std::optional<std::string> branchStoreName() const { return text("branchStoreName"); }
    void setBranchStoreName(const std::optional<std::string>& value) { setText("branchStoreName", value); }
    std::optional<std::string> patientName() const { return text("patientName"); }
    void setPatientName(const std::optional<std::string>& value) { setText("patientName", value); }
    std::optional<std::string> password() const { return credential("password"); }
    void setPassword(const std::optional<std::string>& value) { setCredential("password", value); }
    std::optional<std::string> voipAccount() const { return text("voipAccount"); }
    void setVoipAccount(const std::optional<std::string>& value) { setText("voipAccount", value); }
    std::optional<std::string> voipPwd() const { return credential("voipPwd"); }
    void setVoipPwd(const std::optional<std::string>& value) { setCredential("voipPwd", value); }
    std::optional<std::int64_t> measureTimes() const { return integer("measureTimes"); }
    void setMeasureTimes(std::optional<std::int64_t> value) { setInteger("measureTimes", value); }
    std::optional<std::int64_t> points() const { return integer("points"); }
    void setPoints(std::optional<std::int64_t> value) { setInteger("points", value); }
    std::optional<bool> isQuickLogin() const;
    void setIsQuickLogin(std::optional<bool> value);

    // Removes all seventeen fields, the credentials from the secure store.
    void removeAll();
    // True when auditStatus is 3 or 4.
    bool audited() const;

    // The secure store's service under which the credentials are kept.
    static constexpr const char* kCredentialService = "com.hollowmere.enterprise.session";

private:
    UserInfo();

    std::optional<std::string> text(const std::string& key) const;
    void setText(const std::string& key, const std::optional<std::string>& value);
    std::optional<std::int64_t> integer(const std::string& key) const;
    void setInteger(const std::string& key, std::optional<std::int64_t> value);
    std::optional<std::string> credential(const std::string& key) const;
    void setCredential(const std::string& key, const std::optional<std::string>& value);

    platform::NSUserDefaults& userDefault_;
};
