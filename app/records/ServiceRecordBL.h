#pragma once
// The business logic of the service records: it passes the screen's three
// requests to the shared engine, making itself the engine's delegate first,
// and hands the results on to its own delegate unchanged (the month model as
// the very object the reply was read into). A failed request ends with its
// toast and reaches nobody.

#include "app/core/BaseBL.h"
#include "app/records/ServiceRecordEngine.h"

#include <memory>
#include <string>

namespace records {

class ServiceRecordBLDelegate {
public:
    virtual ~ServiceRecordBLDelegate() = default;
    virtual void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) = 0;
    virtual void saveServiceModelFinished() = 0;
    virtual void updateServiceModelFinished() = 0;
};

class ServiceRecordBL : public BaseBL,
                        public ServiceRecordEngineDelegate,
                        public std::enable_shared_from_this<ServiceRecordBL> {
public:
    static std::shared_ptr<ServiceRecordBL> make() { return std::shared_ptr<ServiceRecordBL>(new ServiceRecordBL()); }

    std::shared_ptr<ServiceRecordBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ServiceRecordBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getServicesModel(const std::string& patientId, const std::string& userId, const std::string& startDate,
                          const std::string& endDate);
    void saveServiceModel(const std::string& patientId, const std::string& userId, const std::string& content,
                          const std::string& createDate);
    void updateServiceModel(const std::string& id, const std::string& content);

    void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) override;
    void saveServiceModelFinished() override;
    void updateServiceModelFinished() override;

private:
    ServiceRecordBL() = default;
    std::shared_ptr<ServiceRecordEngine> engine();
    std::weak_ptr<ServiceRecordBLDelegate> delegate_;
};

}  // namespace records
