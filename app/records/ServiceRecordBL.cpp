/*
 * Passes requests down to the shared engine and results back up, keeping nothing of a request, so
 * a finished save or update does not tell which one it was.
 */
#include "app/records/ServiceRecordBL.h"

namespace records {

// Each request goes through here, since another user of the shared engine may have set itself as
// delegate in between. The weak pointer leaves this object's lifetime to its owner.
std::shared_ptr<ServiceRecordEngine> ServiceRecordBL::engine() {
    const auto& engine = ServiceRecordEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    return engine;
}

void ServiceRecordBL::getServicesModel(const std::string& patientId, const std::string& userId,
                                       const std::string& startDate, const std::string& endDate) {
    engine()->getServicesModel(patientId, userId, startDate, endDate);
}

void ServiceRecordBL::saveServiceModel(const std::string& patientId, const std::string& userId,
                                       const std::string& content, const std::string& createDate) {
    engine()->saveServiceModel(patientId, userId, content, createDate);
}

void ServiceRecordBL::updateServiceModel(const std::string& id, const std::string& content) {
    engine()->updateServiceModel(id, content);
}

// The locked pointer keeps the delegate alive during the call; if it is already gone, the result
// is dropped.
void ServiceRecordBL::getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) {
    if (auto delegate = this->delegate()) delegate->getServicesModelFinished(services);
}

void ServiceRecordBL::saveServiceModelFinished() {
    if (auto delegate = this->delegate()) delegate->saveServiceModelFinished();
}

void ServiceRecordBL::updateServiceModelFinished() {
    if (auto delegate = this->delegate()) delegate->updateServiceModelFinished();
}

}  // namespace records
