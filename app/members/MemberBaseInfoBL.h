#pragma once
// The member list of the signed-in staff member's branch store, sorted and
// kept in the data centre (key "memberBaseInfoList") with the store it was
// fetched for: later askings for the same store are answered at once, inside
// the call, with the very same list and no request, until the process ends
// or the logout empties the data centre. Another store's list is fetched
// anew. A failed request caches nothing and reaches nobody; a session
// without a branch store gets an empty list without a request, while an
// empty stored branch store id is asked for as it is.

#include "app/core/BaseBL.h"
#include "app/members/MemberBaseInfoEngine.h"
#include "app/members/MemberIndex.h"

#include <memory>
#include <string>

class MemberBaseInfoBLDelegate {
public:
    virtual ~MemberBaseInfoBLDelegate() = default;
    virtual void listMemberBaseInfoFinished(const std::shared_ptr<const members::SortedMembers>& list) = 0;
};

class MemberBaseInfoBL : public BaseBL,
                         public MemberBaseInfoEngineDelegate,
                         public std::enable_shared_from_this<MemberBaseInfoBL> {
public:
    static constexpr const char* kCacheKey = "memberBaseInfoList";

    // What the data centre keeps under kCacheKey.
    struct CachedList {
        std::string branchStoreId;
        std::shared_ptr<const members::SortedMembers> members;
    };

    static std::shared_ptr<MemberBaseInfoBL> make() {
        return std::shared_ptr<MemberBaseInfoBL>(new MemberBaseInfoBL());
    }

    std::shared_ptr<MemberBaseInfoBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MemberBaseInfoBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listMemberBaseInfo();
    void listMemberBaseInfoFinished(const ModelList<MemberBaseInfoModel>& list) override;

private:
    MemberBaseInfoBL() = default;
    void deliver(const std::shared_ptr<const members::SortedMembers>& list);

    std::weak_ptr<MemberBaseInfoBLDelegate> delegate_;
    std::string requestedStoreId_;
};
