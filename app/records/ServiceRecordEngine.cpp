/*
 * Turns the reading, adding and changing of service records into HTTP requests. Each method hands
 * send a request, a function that reads the reply and the delegate call that gets the result.
 */
#include "app/records/ServiceRecordEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace records {

namespace {

// Adding and changing share this path; the HTTP method, POST or PUT, tells them apart.
constexpr const char* kRecordPath = "/employees/services/service";

}  // namespace

const std::shared_ptr<ServiceRecordEngine>& ServiceRecordEngine::sharedInstance() {
    // Created at the first call and kept until the program ends, so HOST_NAME() is read just once.
    static const std::shared_ptr<ServiceRecordEngine> instance = std::make_shared<ServiceRecordEngine>(HOST_NAME());
    return instance;
}

void ServiceRecordEngine::getServicesModel(const std::string& patientId, const std::string& userId,
                                           const std::string& startDate, const std::string& endDate) {
    // The delegate method takes the parsed model itself, so a plain member pointer is enough here.
    send({.path = "/employees/services",
          .parameters = {{"patientId", patientId},
                         {"employeeUserId", userId},
                         {"startDate", startDate},
                         {"endDate", endDate}}},
         ResponseParser::parseServicesModel, &ServiceRecordEngineDelegate::getServicesModelFinished);
}

// The delegate method has no parameter, so a lambda drops the reply's content; its arrival alone
// reports success. updateServiceModel does the same.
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
