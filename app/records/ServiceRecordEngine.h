#pragma once
// The requests of the service records:
//   GET /employees/services?patientId=&employeeUserId=&startDate=&endDate=   a window's records
//   POST /employees/services/service (patientId, employeeUserId, content, createDate)   add
//   PUT  /employees/services/service (id, content)   change the text
// One shared engine; the business logic that asked last is its delegate and
// receives every later result. A failed request ends with its toast and
// reaches nobody.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/MemberModels.h"

#include <memory>
#include <string>

namespace records {

class ServiceRecordEngineDelegate {
public:
    virtual ~ServiceRecordEngineDelegate() = default;
    virtual void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) = 0;
    virtual void saveServiceModelFinished() = 0;
    virtual void updateServiceModelFinished() = 0;
};

class ServiceRecordEngine : public DelegatingEngine<ServiceRecordEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<ServiceRecordEngine>& sharedInstance();

    // startDate, endDate: the first and the last moment of the window, "yyyyMMddHHmmss".
    void getServicesModel(const std::string& patientId, const std::string& userId, const std::string& startDate,
                          const std::string& endDate);
    // createDate: "yyyyMMddHHmmss".
    void saveServiceModel(const std::string& patientId, const std::string& userId, const std::string& content,
                          const std::string& createDate);
    void updateServiceModel(const std::string& id, const std::string& content);
};

}  // namespace records
