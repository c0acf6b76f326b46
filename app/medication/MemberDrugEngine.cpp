/*
 * Sends the four requests of the medication list, told apart by HTTP method and parameters over
 * one path. Each call gives send() a request, a parser for the reply and the delegate callback
 * that takes the parsed result.
 */
#include "app/medication/MemberDrugEngine.h"

#include "app/core/MemberInfo.h"
#include "app/core/parsers/ResponseParser.h"

namespace medication {

namespace {
const std::string kPath = "/drugs/patientDrugs";
}

// The engine is built on the first call, so HOST_NAME() is read once, at that moment.
const std::shared_ptr<MemberDrugEngine>& MemberDrugEngine::sharedInstance() {
    static const std::shared_ptr<MemberDrugEngine> instance = std::make_shared<MemberDrugEngine>(HOST_NAME());
    return instance;
}

void MemberDrugEngine::listMemberDrugModel() {
    // Without a current patient the request still goes out, with an empty patientId.
    send({.path = kPath,
          .parameters = {{"patientId", MemberInfo::sharedMemberInfo().memberCurrentPatientId().value_or("")},
                         {"isDesc", "true"}}},
         ResponseParser::parseMemberDrugList, &MemberDrugEngineDelegate::listMemberDrugModelFinished);
}

void MemberDrugEngine::saveMemberDrugModel(const MemberDrugModel& record) {
    send({.method = platform::HTTPMethod::POST, .path = kPath, .parameters = record.toDictionary()},
         [](const JsonValue& reply) { return reply["patientDrugId"].stringValue(); },
         &MemberDrugEngineDelegate::saveMemberDrugModelFinished);
}

void MemberDrugEngine::updateMemberDrugModel(const MemberDrugModel& record) {
    // The parser yields a shared pointer but the callback takes a reference, so a lambda unwraps
    // it; a plain member pointer, as in the two calls above, would not fit.
    send({.method = platform::HTTPMethod::PUT, .path = kPath, .parameters = record.toDictionary()},
         ResponseParser::parsePublicResponseParams,
         [](MemberDrugEngineDelegate& delegate, const std::shared_ptr<PublicResponseParams>& reply) {
             delegate.updateMemberDrugModelFinished(*reply);
         });
}

void MemberDrugEngine::deleteMemberDrugModel(const std::string& patientDrugId) {
    send({.method = platform::HTTPMethod::DELETE, .path = kPath, .parameters = {{"patientDrugId", patientDrugId}}},
         ResponseParser::parsePublicResponseParams,
         [](MemberDrugEngineDelegate& delegate, const std::shared_ptr<PublicResponseParams>& reply) {
             delegate.deleteMemberDrugModelFinished(*reply);
         });
}

}  // namespace medication
