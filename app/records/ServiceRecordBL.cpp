#include "app/records/ServiceRecordBL.h"

namespace records {

std::shared_ptr<ServiceRecordEngine> ServiceRecordBL::engine() {
    const auto& engine = ServiceRecordEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    return engine;
}

void ServiceRecordBL::getServicesModel(const std::string& patientId, const std::string& userId,
                                       const ServiceWindow& window) {
    engine()->getServicesModel(patientId, userId, window);
}

void ServiceRecordBL::saveServiceModel(const std::string& patientId, const std::string& userId,
                                       const std::string& content, const std::string& createDate) {
    engine()->saveServiceModel(patientId, userId, content, createDate);
}

void ServiceRecordBL::updateServiceModel(const std::string& id, const std::string& content) {
    engine()->updateServiceModel(id, content);
}

void ServiceRecordBL::getServicesModelFinished(const std::shared_ptr<ServicesModel>& services,
                                               const ServiceWindow& window) {
    if (auto delegate = this->delegate()) delegate->getServicesModelFinished(services, window);
}

void ServiceRecordBL::getServicesModelFailed(const ReplyFailure& failure, const ServiceWindow& window) {
    if (auto delegate = this->delegate()) delegate->getServicesModelFailed(failure, window);
}

void ServiceRecordBL::saveServiceModelFinished() {
    if (auto delegate = this->delegate()) delegate->saveServiceModelFinished();
}

void ServiceRecordBL::updateServiceModelFinished() {
    if (auto delegate = this->delegate()) delegate->updateServiceModelFinished();
}

void ServiceRecordBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = this->delegate()) delegate->requestFailed(failure);
}

}  // namespace records
