/*
 * Sends the read, photo list and save requests of a health profile, pairing each with the parser
 * for its reply and the delegate call that receives the result. The save takes its form from
 * getValueChanged, so the patient comes from MemberInfo, while the two reads use the id passed in.
 */
#include "app/health/HealthProfileEngine.h"

#include "app/core/parsers/ResponseParser.h"
#include "app/health/HealthProfileEdits.h"

const std::shared_ptr<HealthProfileEngine>& HealthProfileEngine::sharedInstance() {
    // Created on first use, so HOST_NAME() is evaluated once for the shared engine.
    static const std::shared_ptr<HealthProfileEngine> instance = std::make_shared<HealthProfileEngine>(HOST_NAME());
    return instance;
}

void HealthProfileEngine::getHealthProfile(const std::string& patientId) {
    send({.path = "/profiles/healthProfiles", .parameters = {{"patientId", patientId}}},
         ResponseParser::parseHealthProfile, &HealthProfileEngineDelegate::getHealthProfileFinished);
}

void HealthProfileEngine::listCaseImg(const std::string& patientId) {
    send({.path = "/images/patients/images", .parameters = {{"patientId", patientId}, {"type", "1"}}},
         ResponseParser::parseCaseImgList, &HealthProfileEngineDelegate::listCaseImgModelFinished);
}

bool HealthProfileEngine::updateHealthProfile(const HealthProfileModel& profile) {
    const health::FormDictionary body = health::getValueChanged(profile);
    // Only the patient id is checked: a body holding nothing else is still sent, so callers decide
    // beforehand whether anything changed.
    if (!body.contains("patientId")) return false;
    send({.method = platform::HTTPMethod::PUT,
          .path = "/profiles/healthProfiles",
          .parameters = health::toQueryItems(body)},
         ResponseParser::parsePublicResponseParams,
         [](HealthProfileEngineDelegate& delegate, const std::shared_ptr<PublicResponseParams>& reply) {
             // The parser delivers a shared pointer but the delegate takes a reference, hence a
             // lambda instead of a member pointer.
             delegate.updateHealthProfileFinished(*reply);
         });
    return true;
}
