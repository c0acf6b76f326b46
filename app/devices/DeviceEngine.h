#pragma once
// The requests of the network meters bound to a patient:
//   GET    /devices/gprs/patientDevices/binding?patientId=   the bound meters
//   POST   /devices/gprs/patientDevices/binding              bind (patientId, imei, type)
//   DELETE /devices/gprs/patientDevices/binding?patientId=&imei=&type=   unbind
// The list and unbind pass the envelope check (toast, failure); a bind reply
// reaches its caller as an envelope whatever it says, without a toast. Each
// reply goes to the business logic that sent the request (held weakly), so
// two screens asking at once never receive each other's replies.

#include "app/core/BaseEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/ModelList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace devices {

class DeviceEngineDelegate {
public:
    virtual ~DeviceEngineDelegate() = default;
    virtual void listDeviceFinished(const ModelList<DeviceModel>& devices) = 0;
    virtual void bindDeviceFinished(const PublicResponseParams& reply) = 0;
    virtual void unbindDeviceFinished(const PublicResponseParams& reply) = 0;
};

class DeviceEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;
    using Requester = std::weak_ptr<DeviceEngineDelegate>;

    static const std::shared_ptr<DeviceEngine>& sharedInstance();

    void listDevice(const std::string& patientId, Requester requester);
    // Bind and unbind are for the member's first patient.
    void bindDevice(const std::string& patientId, const std::string& imei, std::int64_t type, Requester requester);
    void unbindDevice(const std::string& patientId, const std::string& imei, std::int64_t type, Requester requester);
};

}  // namespace devices
