/*
 * Answers a request for the member list either on the spot or after a round trip through the
 * engine; both ways end in deliver. The engine's callback brings only the list, so
 * requestedStoreId_ carries the store id from the request to the cache entry.
 */
#include "app/members/MemberBaseInfoBL.h"

#include "app/core/DataCenter.h"
#include "app/core/UserInfo.h"

void MemberBaseInfoBL::listMemberBaseInfo() {
    const std::optional<std::string> branchStoreId = UserInfo::sharedInstance().branchStoreId();
    if (!branchStoreId) {
        deliver(std::make_shared<const members::SortedMembers>());
        return;
    }
    const std::string& storeId = *branchStoreId;
    if (auto stored = DataCenter::sharedInstance().getData(kCacheKey)) {
        // The pointer form of any_cast gives null when the entry holds another type, which then
        // counts as a miss.
        if (const auto* cached = std::any_cast<CachedList>(&*stored); cached && cached->branchStoreId == storeId) {
            deliver(cached->members);
            return;
        }
    }
    requestedStoreId_ = storeId;
    const auto& engine = MemberBaseInfoEngine::sharedInstance();
    // Set before each request, since the engine is shared.
    engine->setDelegate(weak_from_this());
    engine->listMemberBaseInfo(storeId);
}

void MemberBaseInfoBL::listMemberBaseInfoFinished(const ModelList<MemberBaseInfoModel>& list) {
    auto sorted = std::make_shared<const members::SortedMembers>(members::sortMembers(list));
    DataCenter::sharedInstance().setData(kCacheKey, CachedList{requestedStoreId_, sorted});
    deliver(sorted);
}

void MemberBaseInfoBL::deliver(const std::shared_ptr<const members::SortedMembers>& list) {
    if (auto delegate = this->delegate()) delegate->listMemberBaseInfoFinished(list);
}
