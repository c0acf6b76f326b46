#include "app/medication/MemberDrugBL.h"

namespace medication {

void MemberDrugBL::listMemberDrugModel() { MemberDrugEngine::sharedInstance()->listMemberDrugModel(weak_from_this()); }

void MemberDrugBL::saveMemberDrugModel(const MemberDrugModel& record) {
    MemberDrugEngine::sharedInstance()->saveMemberDrugModel(record, weak_from_this());
}

void MemberDrugBL::updateMemberDrugModel(const MemberDrugModel& record) {
    MemberDrugEngine::sharedInstance()->updateMemberDrugModel(record, weak_from_this());
}

void MemberDrugBL::deleteMemberDrugModel(const std::string& patientDrugId) {
    MemberDrugEngine::sharedInstance()->deleteMemberDrugModel(patientDrugId, weak_from_this());
}

void MemberDrugBL::listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) {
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
