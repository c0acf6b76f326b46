/*
 * Builds the read, create and correct requests for one audit record, all on the same path and told
 * apart by the HTTP method. Each takes the user id from UserInfo at the moment of the call, then
 * pairs a reply converter with the delegate method that receives its result.
 */
#include "app/account/AuditInfoEngine.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"
#include "app/ui/util/DateUtils.h"

namespace {

const char* const kPath = "/employees/auditInfo";

// The converters dereference the parser's result, so the delegate methods receive the value
// itself.
PublicResponseParams envelope(const JsonValue& reply) { return *ResponseParser::parsePublicResponseParams(reply); }
AuditInfoModel auditInfo(const JsonValue& reply) { return *ResponseParser::parseAuditInfo(reply); }

}  // namespace

const std::shared_ptr<AuditInfoEngine>& AuditInfoEngine::sharedInstance() {
    static const std::shared_ptr<AuditInfoEngine> instance = std::make_shared<AuditInfoEngine>(HOST_NAME());
    return instance;
}

void AuditInfoEngine::getAuditInfo() {
    auto userId = UserInfo::sharedInstance().userId();
    // Leaves without calling the delegate, so a caller gets no callback in this case.
    if (!userId) return;
    send({.path = kPath, .parameters = {{"userId", *userId}}}, auditInfo,
         &AuditInfoEngineDelegate::getAuditInfoFinished);
}

void AuditInfoEngine::saveAuditInfo(const std::string& realName, const std::string& mainStoreName,
                                    const std::string& branchStoreName, const std::string& certificateImgUrl) {
    auto userId = UserInfo::sharedInstance().userId();
    if (!userId) return;
    // The creation date is the current time as DateUtils gives it when the request is built, not a
    // value the caller passes in.
    send({.method = platform::HTTPMethod::POST,
          .path = kPath,
          .parameters = {{"userId", *userId},
                         {"realName", realName},
                         {"mainStoreName", mainStoreName},
                         {"branchStoreName", branchStoreName},
                         {"createDate", DateUtils::getCurrentTime()},
                         {"certificateImgUrl", certificateImgUrl}}},
         envelope, &AuditInfoEngineDelegate::saveAuditInfoFinished);
}

void AuditInfoEngine::updateAuditInfo(const std::string& certificateImgUrl) {
    auto userId = UserInfo::sharedInstance().userId();
    if (!userId) return;
    // Only the certificate address travels with the user id; the names given at the first
    // submission are not sent again.
    send({.method = platform::HTTPMethod::PUT,
          .path = kPath,
          .parameters = {{"userId", *userId}, {"certificateImgUrl", certificateImgUrl}}},
         envelope, &AuditInfoEngineDelegate::updateAuditInfoFinished);
}
