#include "app/records/RecordOwner.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"

namespace records {

std::optional<RecordOwner> RecordOwner::current() {
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    auto userId = UserInfo::sharedInstance().userId();
    auto branchStoreId = UserInfo::sharedInstance().branchStoreId();
    if (!patientId || patientId->empty() || !userId || userId->empty() || !branchStoreId || branchStoreId->empty())
        return std::nullopt;
    return RecordOwner{*patientId, *userId, *branchStoreId};
}

}  // namespace records
