/*
 * Sits between the screens and DeviceEngine: a request passes this object as a weak requester, the
 * engine calls the matching "Finished" method, and that forwards the result to the delegate if it
 * still exists. A list reply is first turned into the full catalogue by mergeBound, so a screen
 * receives three rows whatever the patient has bound.
 */
#include "app/devices/DeviceBL.h"

#include "app/core/MemberInfo.h"
#include "app/ui/util/TextConstants.h"

namespace devices {

std::string deviceTypeOfRow(std::int64_t row) {
    switch (row) {
    case 0: return "BlissBp";
    case 1: return "BiolandBp";
    case 2: return "BiolandBg";
    default: return "";
    }
}

std::int64_t kindOfDeviceType(const std::string& deviceType) {
    return deviceType == "BlissBp" || deviceType == "BiolandBp" ? 1 : 2;
}

ModelList<DeviceModel> DeviceBL::listSystemDevice() {
    auto entry = [](const char* model, const std::string& name, const char* imgName) {
        auto device = std::make_shared<DeviceModel>();
        device->model = model;
        device->name = name;
        device->imgName = imgName;
        return device;
    };
    // Positions matter: deviceTypeOfRow maps the same rows to type codes, so "G-427G" at index 2
    // becomes "BiolandBg" and kind 2. Reordering one without the other would give a meter the
    // wrong code.
    return {entry("BL-B918", TextConstants::wirelessBpMeter(), "BlissBPDevice"),
            entry("2005-3", TextConstants::wirelessBpMeter(), "BiolandBPDevice"),
            entry("G-427G", TextConstants::wirelessBsMeter(), "BiolandBSDevice")};
}

ModelList<DeviceModel> DeviceBL::mergeBound(const ModelList<DeviceModel>& meters) {
    auto catalogue = listSystemDevice();
    for (auto& entry : catalogue) {
        for (const auto& meter : meters) {
            // Meters without a model, or with one outside the catalogue, leave no trace in the
            // result.
            if (!meter->model || meter->model != entry->model) continue;
            entry->imei = meter->imei;
            entry->isbind = true;
        }
    }
    return catalogue;
}

void DeviceBL::listDevice(const std::string& patientId) {
    // weak_from_this yields a usable pointer only when a shared_ptr owns the object, which make()
    // and the private constructor ensure.
    DeviceEngine::sharedInstance()->listDevice(patientId, weak_from_this());
}

void DeviceBL::bindDevice(const std::string& imei, std::int64_t type) {
    auto patientId = MemberInfo::sharedMemberInfo().memberInfoPatientId1();
    if (!patientId || patientId->empty()) return;
    DeviceEngine::sharedInstance()->bindDevice(*patientId, imei, type, weak_from_this());
}

void DeviceBL::unbindDevice(const std::string& imei, std::int64_t type) {
    auto patientId = MemberInfo::sharedMemberInfo().memberInfoPatientId1();
    if (!patientId || patientId->empty()) return;
    DeviceEngine::sharedInstance()->unbindDevice(*patientId, imei, type, weak_from_this());
}

void DeviceBL::listDeviceFinished(const ModelList<DeviceModel>& devices) {
    if (auto delegate = this->delegate()) delegate->listDeviceFinished(mergeBound(devices));
}

void DeviceBL::bindDeviceFinished(const PublicResponseParams& reply) {
    if (auto delegate = this->delegate()) delegate->bindDeviceFinished(reply);
}

void DeviceBL::unbindDeviceFinished(const PublicResponseParams& reply) {
    if (auto delegate = this->delegate()) delegate->unbindDeviceFinished(reply);
}

}  // namespace devices
