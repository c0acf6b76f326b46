/*
 * Builds the list, add and delete requests for measurement history. List and add look up the
 * current patient at the moment of the call, while delete relies on the entry's id alone. Add and
 * delete take the whole reply and hand the entry back from their closures.
 */
#include "app/health/HealthProfileHistoryEngine.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"
#include "app/health/HealthForm.h"
#include "app/ui/util/DateUtils.h"

const std::shared_ptr<HealthProfileHistoryEngine>& HealthProfileHistoryEngine::sharedInstance() {
    static const std::shared_ptr<HealthProfileHistoryEngine> instance =
        std::make_shared<HealthProfileHistoryEngine>(HOST_NAME());
    return instance;
}

bool HealthProfileHistoryEngine::listHealthProfileHistoryModel(std::int64_t type) {
    const auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    // Nothing is sent on this path, so no delegate call follows; the false result is the caller's
    // only sign.
    if (!patientId) return false;
    send({.path = "/profiles/healthHistorys", .parameters = {{"patientId", *patientId}, {"type", std::to_string(type)}}},
         ResponseParser::parseHealthHistoryList,
         &HealthProfileHistoryEngineDelegate::listHealthProfileHistoryModelFinished);
    return true;
}

bool HealthProfileHistoryEngine::saveHealthProfileHistory(std::int64_t type, const HealthHistoryEntry& entry) {
    const auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    // The order matters: the entry is tested for null before its value is read. An entry without a
    // value is refused just like a missing patient.
    if (!patientId || !entry || !entry->value) return false;
    platform::QueryItems body = {{"patientId", *patientId}};
    if (auto userId = UserInfo::sharedInstance().userId()) body.emplace_back("employeeUserId", *userId);
    body.emplace_back("value", health::formText(*entry->value));
    body.emplace_back("type", std::to_string(type));
    body.emplace_back("createDate", DateUtils::getCurrentTime());
    send({.method = platform::HTTPMethod::POST, .path = "/profiles/healthHistorys", .parameters = body}, wholeReply,
         [entry](HealthProfileHistoryEngineDelegate& delegate, const JsonValue& reply) {
             // The captured shared pointer keeps the entry alive until the reply. The new id is
             // passed alongside and not written into the entry here.
             delegate.saveHealthProfileHistoryFinished(reply["id"].stringValue(), entry);
         });
    return true;
}

// The entry must not be null, as its id is read at once. No current patient is needed, so there is
// no sent-or-not result.
void HealthProfileHistoryEngine::deleteHealthProfileHistory(const HealthHistoryEntry& entry) {
    send({.method = platform::HTTPMethod::DELETE,
          .path = "/profiles/healthHistorys",
          .parameters = {{"id", entry->id.value_or("")}}},
         wholeReply, [entry](HealthProfileHistoryEngineDelegate& delegate, const JsonValue&) {
             delegate.deleteHealthProfileHistoryFinished(entry);
         });
}
