#pragma once
// The business logic of the qualification audit record: asks the shared
// AuditInfoEngine and hands each result on to its delegate, whose callbacks
// are all optional.

#include "app/account/AuditInfoEngine.h"
#include "app/core/BaseBL.h"

#include <memory>
#include <string>

using AuditInfoBLDelegate = AuditInfoEngineDelegate;

class AuditInfoBL : public BaseBL, public AuditInfoEngineDelegate, public std::enable_shared_from_this<AuditInfoBL> {
public:
    std::shared_ptr<AuditInfoBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AuditInfoBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getAuditInfo();
    void saveAuditInfo(const std::string& realName, const std::string& mainStoreName,
                       const std::string& branchStoreName, const std::string& certificateImgUrl);
    void updateAuditInfo(const std::string& certificateImgUrl);

    void getAuditInfoFinished(const AuditInfoModel& auditInfo) override;
    void saveAuditInfoFinished(const PublicResponseParams& prp) override;
    void updateAuditInfoFinished(const PublicResponseParams& prp) override;

private:
    const std::shared_ptr<AuditInfoEngine>& engine();
    std::weak_ptr<AuditInfoBLDelegate> delegate_;
};
