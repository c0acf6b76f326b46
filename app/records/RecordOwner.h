#pragma once
// Who a service-record or tag request is for: the current member's patient,
// the signed-in staff member and the staff member's branch store. No request
// is sent without all three.

#include <optional>
#include <string>

namespace records {

struct RecordOwner {
    std::string patientId;
    std::string userId;
    std::string branchStoreId;

    // From MemberInfo and UserInfo; none when any of the three is missing or
    // empty.
    static std::optional<RecordOwner> current();
};

}  // namespace records
