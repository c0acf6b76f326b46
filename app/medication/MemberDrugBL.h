#pragma once
// The business logic of the medication list and editor: the four requests of
// the member's medication list. It makes itself the shared engine's delegate
// before each request, so a reply reaches the business logic that asked
// last, whichever screen owns it; it hands the reply to its own delegate
// (held weakly), whose callbacks are all optional. Each screen owns its own.

#include "app/core/BaseBL.h"
#include "app/medication/MemberDrugEngine.h"

#include <memory>
#include <string>

namespace medication {

class MemberDrugBLDelegate : public RequestFailureDelegate {
public:
    virtual void listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) { (void)list; }
    virtual void saveMemberDrugModelFinished(const std::string& patientDrugId) { (void)patientDrugId; }
    virtual void updateMemberDrugModelFinished(const PublicResponseParams& reply) { (void)reply; }
    virtual void deleteMemberDrugModelFinished(const PublicResponseParams& reply) { (void)reply; }
};

class MemberDrugBL : public BaseBL, public MemberDrugEngineDelegate, public std::enable_shared_from_this<MemberDrugBL> {
public:
    static std::shared_ptr<MemberDrugBL> make() { return std::shared_ptr<MemberDrugBL>(new MemberDrugBL()); }

    void setDelegate(std::weak_ptr<MemberDrugBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listMemberDrugModel();
    void saveMemberDrugModel(const MemberDrugModel& record);
    void updateMemberDrugModel(const MemberDrugModel& record);
    void deleteMemberDrugModel(const std::string& patientDrugId);

    void listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) override;
    void saveMemberDrugModelFinished(const std::string& patientDrugId) override;
    void updateMemberDrugModelFinished(const PublicResponseParams& reply) override;
    void deleteMemberDrugModelFinished(const PublicResponseParams& reply) override;
    void requestFailed(const ReplyFailure& failure) override;

private:
    MemberDrugBL() = default;
    std::weak_ptr<MemberDrugBLDelegate> delegate_;
};

}  // namespace medication
