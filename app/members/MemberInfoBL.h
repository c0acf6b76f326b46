#pragma once
// The member lookup: asks the engine for the member and, for an accepted
// reply, rewrites the current member (MemberInfo) from it, making the
// member's first patient current, then hands the record to its delegate. A
// failed lookup leaves MemberInfo as it was and reaches nobody.

#include "app/core/BaseBL.h"
#include "app/core/MemberInfo.h"
#include "app/members/MemberInfoEngine.h"

#include <memory>
#include <string>

class MemberInfoBLDelegate {
public:
    virtual ~MemberInfoBLDelegate() = default;
    virtual void getMemberInfoFinished(MemberInfo& memberInfo) = 0;
};

class MemberInfoBL : public BaseBL, public MemberInfoEngineDelegate, public std::enable_shared_from_this<MemberInfoBL> {
public:
    static std::shared_ptr<MemberInfoBL> make() { return std::shared_ptr<MemberInfoBL>(new MemberInfoBL()); }

    std::shared_ptr<MemberInfoBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MemberInfoBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getMemberInfo(const std::string& userName);
    void getMemberInfoFinished(const JsonValue& reply) override;

    // Writes the nine fields of MemberInfo from a lookup reply, each as the
    // text of its key (empty when the key is missing).
    static void storeMemberInfo(const JsonValue& reply, MemberInfo& memberInfo);

private:
    MemberInfoBL() = default;
    std::weak_ptr<MemberInfoBLDelegate> delegate_;
};
