/*
 * Relays the audit record's three operations to the shared engine and each result to the screen's
 * delegate. Requests pass through engine(), which takes over the engine's delegate role just
 * before sending.
 */
#include "app/account/AuditInfoBL.h"

// The engine is shared, so the role is claimed again for every request. shared_from_this throws
// std::bad_weak_ptr when no shared_ptr owns this object, so create it with std::make_shared.
const std::shared_ptr<AuditInfoEngine>& AuditInfoBL::engine() {
    const auto& engine = AuditInfoEngine::sharedInstance();
    engine->setDelegate(std::static_pointer_cast<AuditInfoEngineDelegate>(shared_from_this()));
    return engine;
}

void AuditInfoBL::getAuditInfo() { engine()->getAuditInfo(); }

void AuditInfoBL::saveAuditInfo(const std::string& realName, const std::string& mainStoreName,
                                const std::string& branchStoreName, const std::string& certificateImgUrl) {
    engine()->saveAuditInfo(realName, mainStoreName, branchStoreName, certificateImgUrl);
}

void AuditInfoBL::updateAuditInfo(const std::string& certificateImgUrl) {
    engine()->updateAuditInfo(certificateImgUrl);
}

void AuditInfoBL::getAuditInfoFinished(const AuditInfoModel& auditInfo) {
    if (auto delegate = this->delegate()) delegate->getAuditInfoFinished(auditInfo);
}

void AuditInfoBL::saveAuditInfoFinished(const PublicResponseParams& prp) {
    if (auto delegate = this->delegate()) delegate->saveAuditInfoFinished(prp);
}

void AuditInfoBL::updateAuditInfoFinished(const PublicResponseParams& prp) {
    if (auto delegate = this->delegate()) delegate->updateAuditInfoFinished(prp);
}
