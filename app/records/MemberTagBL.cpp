/*
 * Stands between the tag screen and the shared tag engine. Requests go down through engine(),
 * which registers this object as the receiver, and results come back through the Finished methods
 * to the screen's delegate.
 */
#include "app/records/MemberTagBL.h"

namespace records {

// Registers anew for each request, because the engine is shared and another instance may have
// taken its place since. weak_from_this needs an object owned by a shared pointer, which make()
// provides.
std::shared_ptr<MemberTagEngine> MemberTagBL::engine() {
    const auto& engine = MemberTagEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    return engine;
}

void MemberTagBL::listMemberTagModel(const std::string& patientId, const std::string& branchStoreId) {
    engine()->listMemberTagModel(patientId, branchStoreId);
}

void MemberTagBL::saveMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                     const std::string& tagName) {
    engine()->saveMemberTagModel(patientId, branchStoreId, tagName);
}

void MemberTagBL::deleteMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                                       const std::string& tagName) {
    engine()->deleteMemberTagModel(patientId, branchStoreId, tagName);
}

void MemberTagBL::listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                             const ModelList<MemberTagModel>& fixed) {
    // The delegate is held weakly, so a result that arrives after the screen is gone is dropped.
    if (auto delegate = this->delegate()) delegate->listMemberTagModelFinished(changeable, fixed);
}

void MemberTagBL::saveMemberTagModelFinished() {
    if (auto delegate = this->delegate()) delegate->saveMemberTagModelFinished();
}

void MemberTagBL::deleteMemberTagModelFinished() {
    if (auto delegate = this->delegate()) delegate->deleteMemberTagModelFinished();
}

}  // namespace records
