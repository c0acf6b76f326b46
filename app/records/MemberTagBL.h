#pragma once
// The business logic of a member's tags: it passes the screen's requests to
// the shared engine, making itself the engine's delegate first, and hands the
// results on to its own delegate unchanged.

#include "app/core/BaseBL.h"
#include "app/records/MemberTagEngine.h"

#include <memory>
#include <string>

namespace records {

class MemberTagBLDelegate {
public:
    virtual ~MemberTagBLDelegate() = default;
    virtual void listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                            const ModelList<MemberTagModel>& fixed) = 0;
    virtual void saveMemberTagModelFinished() = 0;
    virtual void deleteMemberTagModelFinished() = 0;
};

class MemberTagBL : public BaseBL, public MemberTagEngineDelegate, public std::enable_shared_from_this<MemberTagBL> {
public:
    static std::shared_ptr<MemberTagBL> make() { return std::shared_ptr<MemberTagBL>(new MemberTagBL()); }

    std::shared_ptr<MemberTagBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MemberTagBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listMemberTagModel(const std::string& patientId, const std::string& branchStoreId);
    void saveMemberTagModel(const std::string& patientId, const std::string& branchStoreId, const std::string& tagName);
    void deleteMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                              const std::string& tagName);

    void listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                    const ModelList<MemberTagModel>& fixed) override;
    void saveMemberTagModelFinished() override;
    void deleteMemberTagModelFinished() override;

private:
    MemberTagBL() = default;
    std::shared_ptr<MemberTagEngine> engine();
    std::weak_ptr<MemberTagBLDelegate> delegate_;
};

}  // namespace records
