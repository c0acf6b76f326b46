#pragma once
// Who a service-record or tag request is for, as stored: the current
// member's patient (MemberInfo), the signed-in staff member and the staff
// member's branch store (UserInfo). A stored empty text is sent as it is; a
// request is not sent when a value it carries is not stored at all.

#include <optional>
#include <string>

namespace records {

struct RecordOwner {
    std::optional<std::string> patientId;
    std::optional<std::string> userId;
    std::optional<std::string> branchStoreId;

    static RecordOwner current();
};

}  // namespace records
