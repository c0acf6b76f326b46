#include "app/records/ServiceRecordEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace records {

namespace {

constexpr const char* kRecordPath = "/employees/services/service";

}  // namespace

const std::shared_ptr<ServiceRecordEngine>& ServiceRecordEngine::sharedInstance() {
    static const std::shared_ptr<ServiceRecordEngine> instance = std::make_shared<ServiceRecordEngine>(HOST_NAME());
    return instance;
}

void ServiceRecordEngine::getServicesModel(const std::string& patientId, const std::string& userId,
                                           const ServiceWindow& window) {
    // sendRequest runs the handlers only while this engine is alive.
    sendRequest(
        {.path = "/employees/services",
         .parameters = {{"patientId", patientId},
                        {"employeeUserId", userId},
                        {"startDate", window.startDate},
                        {"endDate", window.endDate}}},
        [this, window](const JsonValue& reply) {
            if (auto target = delegate())
                target->getServicesModelFinished(ResponseParser::parseServicesModel(reply), window);
        },
        [this, window](const ReplyFailure& failure) {
            if (auto target = delegate()) target->getServicesModelFailed(failure, window);
        });
}

void ServiceRecordEngine::saveServiceModel(const std::string& patientId, const std::string& userId,
                                           const std::string& content, const std::string& createDate) {
    send({.method = platform::HTTPMethod::POST,
          .path = kRecordPath,
          .parameters =
              {{"patientId", patientId}, {"employeeUserId", userId}, {"content", content}, {"createDate", createDate}}},
         wholeReply,
         [](ServiceRecordEngineDelegate& delegate, const JsonValue&) { delegate.saveServiceModelFinished(); });
}

void ServiceRecordEngine::updateServiceModel(const std::string& id, const std::string& content) {
    send({.method = platform::HTTPMethod::PUT, .path = kRecordPath, .parameters = {{"id", id}, {"content", content}}},
         wholeReply,
         [](ServiceRecordEngineDelegate& delegate, const JsonValue&) { delegate.updateServiceModelFinished(); });
}

}  // namespace records
