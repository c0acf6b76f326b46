/*
 * Relays the member's medication requests to the shared engine and its answers to a weakly held
 * delegate. The four requests go through engineFor, which names this object as the engine's
 * delegate before the request is sent. The callbacks then arrive here and are dropped if the
 * delegate has gone.
 */
#include "app/medication/MemberDrugBL.h"

namespace medication {

namespace {

// The shared engine, with this business logic as its delegate from now on.
const std::shared_ptr<MemberDrugEngine>& engineFor(const std::weak_ptr<MemberDrugBL>& asker) {
    // The engine is shared, so the delegate is set before each request; otherwise the one named by
    // another object's last request would still stand.
    const auto& engine = MemberDrugEngine::sharedInstance();
    engine->setDelegate(asker);
    return engine;
}

}  // namespace

void MemberDrugBL::listMemberDrugModel() { engineFor(weak_from_this())->listMemberDrugModel(); }

void MemberDrugBL::saveMemberDrugModel(const MemberDrugModel& record) {
    engineFor(weak_from_this())->saveMemberDrugModel(record);
}

void MemberDrugBL::updateMemberDrugModel(const MemberDrugModel& record) {
    engineFor(weak_from_this())->updateMemberDrugModel(record);
}

void MemberDrugBL::deleteMemberDrugModel(const std::string& patientDrugId) {
    engineFor(weak_from_this())->deleteMemberDrugModel(patientDrugId);
}

void MemberDrugBL::listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) {
    // The locked pointer keeps the delegate alive until its callback returns.
    if (auto delegate = delegate_.lock()) delegate->listMemberDrugModelFinished(list);
}

void MemberDrugBL::saveMemberDrugModelFinished(const std::string& patientDrugId) {
    if (auto delegate = delegate_.lock()) delegate->saveMemberDrugModelFinished(patientDrugId);
}

void MemberDrugBL::updateMemberDrugModelFinished(const PublicResponseParams& reply) {
    if (auto delegate = delegate_.lock()) delegate->updateMemberDrugModelFinished(reply);
}

void MemberDrugBL::deleteMemberDrugModelFinished(const PublicResponseParams& reply) {
    if (auto delegate = delegate_.lock()) delegate->deleteMemberDrugModelFinished(reply);
}

void MemberDrugBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = delegate_.lock()) delegate->requestFailed(failure);
}

}  // namespace medication
