/*
 * Forwards profile requests to the shared engine and relays its callbacks to the delegate.
 * Requests go through engine(), which registers this object first, so the replies have somewhere
 * to arrive.
 */
#include "app/health/HealthProfileBL.h"

const std::shared_ptr<HealthProfileEngine>& HealthProfileBL::engine() {
    const auto& engine = HealthProfileEngine::sharedInstance();
    // weak_from_this is empty unless a shared_ptr already owns this object, so requests need a
    // shared owner.
    engine->setDelegate(weak_from_this());
    return engine;
}

void HealthProfileBL::getHealthProfile(const std::string& patientId) { engine()->getHealthProfile(patientId); }

void HealthProfileBL::listCaseImgModel(const std::string& patientId) { engine()->listCaseImg(patientId); }

bool HealthProfileBL::updateHealthProfile(const HealthProfileModel& profile) {
    return engine()->updateHealthProfile(profile);
}

void HealthProfileBL::listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) {
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the
    // result is dropped.
    if (auto delegate = this->delegate()) delegate->listCaseImgModelFinished(caseImgs);
}

void HealthProfileBL::getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) {
    if (auto delegate = this->delegate()) delegate->getHealthProfileFinished(profile);
}

void HealthProfileBL::updateHealthProfileFinished(const PublicResponseParams& reply) {
    if (auto delegate = this->delegate()) delegate->updateHealthProfileFinished(reply);
}

void HealthProfileBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = this->delegate()) delegate->requestFailed(failure);
}
