/*
 * Passes a member lookup to the shared engine and writes the reply into the shared MemberInfo
 * before telling the delegate, so the delegate finds the new member already in place.
 */
#include "app/members/MemberInfoBL.h"

void MemberInfoBL::getMemberInfo(const std::string& userName) {
    const auto& engine = MemberInfoEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getMemberInfo(userName);
}

void MemberInfoBL::storeMemberInfo(const JsonValue& reply, MemberInfo& memberInfo) {
    // Clears first, so that nothing of the previous member outlasts the change.
    memberInfo.clearMemberInfo();
    // The current patient and patient 1 are filled from the same two keys, which is what makes
    // patient 1 current after each lookup.
    memberInfo.setMemberCurrentPatientId(reply["patientId"].stringValue());
    memberInfo.setMemberCurrentPatientName(reply["patientName"].stringValue());
    memberInfo.setMemberInfoPatientId1(reply["patientId"].stringValue());
    memberInfo.setMemberInfoPatientId2(reply["patientId2"].stringValue());
    memberInfo.setMemberInfoPatientName1(reply["patientName"].stringValue());
    memberInfo.setMemberInfoPatientName2(reply["patientName2"].stringValue());
    memberInfo.setMemberInfoUserId(reply["userId"].stringValue());
    memberInfo.setMemberInfoTelephone(reply["telephone"].stringValue());
    memberInfo.setMemberInfoHeadImgUrl(reply["headImgUrl"].stringValue());
}

void MemberInfoBL::getMemberInfoFinished(const JsonValue& reply) {
    MemberInfo& memberInfo = MemberInfo::sharedMemberInfo();
    storeMemberInfo(reply, memberInfo);
    if (auto delegate = this->delegate()) delegate->getMemberInfoFinished(memberInfo);
}
