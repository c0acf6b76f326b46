#pragma once
// The REST engine of the signed-in staff member's qualification audit record:
// read (GET), first submission (POST) and certificate correction (PUT) of
// /employees/auditInfo. Every request names UserInfo.userId (an empty one
// too); without one nothing is sent. Refused or failed requests show their toast and reach
// nobody.

#include "app/core/DelegatingEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/models/AccountModels.h"

#include <memory>
#include <string>

class AuditInfoEngineDelegate {
public:
    virtual ~AuditInfoEngineDelegate() = default;
    virtual void getAuditInfoFinished(const AuditInfoModel& auditInfo) { (void)auditInfo; }
    virtual void saveAuditInfoFinished(const PublicResponseParams& prp) { (void)prp; }
    virtual void updateAuditInfoFinished(const PublicResponseParams& prp) { (void)prp; }
};

class AuditInfoEngine : public DelegatingEngine<AuditInfoEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;
    static const std::shared_ptr<AuditInfoEngine>& sharedInstance();

    void getAuditInfo();
    void saveAuditInfo(const std::string& realName, const std::string& mainStoreName,
                       const std::string& branchStoreName, const std::string& certificateImgUrl);
    void updateAuditInfo(const std::string& certificateImgUrl);
};
