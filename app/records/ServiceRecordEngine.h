#pragma once
// The requests of the service records:
//   GET /employees/services?patientId=&employeeUserId=&startDate=&endDate=   a window's records
//   POST /employees/services/service (patientId, employeeUserId, content, createDate)   add
//   PUT  /employees/services/service (id, content)   change the text
// One shared engine; the business logic that asked last is its delegate.
// A month's reply and its failure carry the window they were asked for, so
// that the screen applies only the month it shows.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/MemberModels.h"
#include "app/records/ServiceMonth.h"

#include <memory>
#include <string>

namespace records {

class ServiceRecordEngineDelegate : public RequestFailureDelegate {
public:
    virtual void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services,
                                          const ServiceWindow& window) = 0;
    // A failed month request: its toast is shown; requestFailed is not called.
    virtual void getServicesModelFailed(const ReplyFailure& failure, const ServiceWindow& window) = 0;
    virtual void saveServiceModelFinished() = 0;
    virtual void updateServiceModelFinished() = 0;
};

class ServiceRecordEngine : public DelegatingEngine<ServiceRecordEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<ServiceRecordEngine>& sharedInstance();

    void getServicesModel(const std::string& patientId, const std::string& userId, const ServiceWindow& window);
    // createDate: "yyyyMMddHHmmss".
    void saveServiceModel(const std::string& patientId, const std::string& userId, const std::string& content,
                          const std::string& createDate);
    void updateServiceModel(const std::string& id, const std::string& content);
};

}  // namespace records
