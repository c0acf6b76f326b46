#pragma once
// Models of the staff member's own account: the qualification-audit record
// and the members of staff of the branch store.

#include <cstdint>
#include <optional>
#include <string>

struct AuditInfoModel {
    std::optional<std::string> userId;
    std::optional<std::string> realName;
    std::optional<std::string> telephone;
    std::optional<std::string> branchStoreId;
    std::optional<std::string> storeName;
    std::optional<int64_t> certificateImgType;     // the kind of certificate photo
    std::optional<std::string> certificateImgUrl;  // the photo's address
    std::optional<int64_t> auditStatus;            // numbered as in the session
    std::optional<std::string> createDate;         // dates as the server sends them
    std::optional<std::string> updateDate;
    std::optional<std::string> auditDate;
    std::optional<std::string> licensedAuditDate;

    bool operator==(const AuditInfoModel&) const = default;
};

struct EmployeeBaseInfoModel {
    std::optional<std::string> userId;
    std::optional<std::string> userName;
    std::optional<std::string> realName;
    std::optional<std::string> telephone;
    std::optional<std::string> headImg;  // head image address

    bool operator==(const EmployeeBaseInfoModel&) const = default;
};
