#include "app/medication/MemberDrugEngine.h"

#include "app/core/MemberInfo.h"
#include "app/core/parsers/ResponseParser.h"

namespace medication {

namespace {
const std::string kPath = "/drugs/patientDrugs";
}

const std::shared_ptr<MemberDrugEngine>& MemberDrugEngine::sharedInstance() {
    static const std::shared_ptr<MemberDrugEngine> instance = std::make_shared<MemberDrugEngine>(HOST_NAME());
    return instance;
}

void MemberDrugEngine::listMemberDrugModel(Requester requester) {
    sendTo({.path = kPath,
            .parameters = {{"patientId", MemberInfo::sharedMemberInfo().memberCurrentPatientId().value_or("")},
                           {"isDesc", "true"}}},
           std::move(requester), [](MemberDrugEngineDelegate& delegate, const JsonValue& reply) {
               delegate.listMemberDrugModelFinished(ResponseParser::parseMemberDrugList(reply));
           });
}

void MemberDrugEngine::saveMemberDrugModel(const MemberDrugModel& record, Requester requester) {
    sendTo({.method = platform::HTTPMethod::POST, .path = kPath, .parameters = record.toDictionary()},
           std::move(requester), [](MemberDrugEngineDelegate& delegate, const JsonValue& reply) {
               delegate.saveMemberDrugModelFinished(reply["patientDrugId"].stringValue());
           });
}

void MemberDrugEngine::updateMemberDrugModel(const MemberDrugModel& record, Requester requester) {
    sendTo({.method = platform::HTTPMethod::PUT, .path = kPath, .parameters = record.toDictionary()},
           std::move(requester), [](MemberDrugEngineDelegate& delegate, const JsonValue& reply) {
               delegate.updateMemberDrugModelFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

void MemberDrugEngine::deleteMemberDrugModel(const std::string& patientDrugId, Requester requester) {
    sendTo({.method = platform::HTTPMethod::DELETE, .path = kPath, .parameters = {{"patientDrugId", patientDrugId}}},
           std::move(requester), [](MemberDrugEngineDelegate& delegate, const JsonValue& reply) {
               delegate.deleteMemberDrugModelFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

}  // namespace medication
