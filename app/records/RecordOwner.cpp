/*
 * Copies the three stored values at the time of the call; a later change of member or staff leaves
 * the copy as it is.
 */
#include "app/records/RecordOwner.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"

namespace records {

RecordOwner RecordOwner::current() {
    return {MemberInfo::sharedMemberInfo().memberCurrentPatientId(), UserInfo::sharedInstance().userId(),
            UserInfo::sharedInstance().branchStoreId()};
}

}  // namespace records
