#pragma once
// The business logic of the network meters: the device catalogue (the three
// models the application knows), the patient's bound meters merged into it,
// binding and unbinding. Each screen owns one; results go to its delegate
// (held weakly), whose operations are all optional.

#include "app/core/BaseBL.h"
#include "app/devices/DeviceEngine.h"

#include <memory>
#include <string>

namespace devices {

class DeviceBLDelegate {
public:
    virtual ~DeviceBLDelegate() = default;
    virtual void listDeviceFinished(const ModelList<DeviceModel>& catalogue) { (void)catalogue; }
    virtual void bindDeviceFinished(const PublicResponseParams& reply) { (void)reply; }
    virtual void unbindDeviceFinished(const PublicResponseParams& reply) { (void)reply; }
};

// The device type code of a catalogue position: "BlissBp", "BiolandBp",
// "BiolandBg", or "" for any other.
std::string deviceTypeOfRow(std::int64_t row);
// The kind sent for a device type code: 1 (blood pressure) for "BlissBp" and
// "BiolandBp", 2 (glucose) for any other.
std::int64_t kindOfDeviceType(const std::string& deviceType);

class DeviceBL : public BaseBL, public DeviceEngineDelegate, public std::enable_shared_from_this<DeviceBL> {
public:
    static std::shared_ptr<DeviceBL> make() { return std::shared_ptr<DeviceBL>(new DeviceBL()); }

    std::shared_ptr<DeviceBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DeviceBLDelegate> delegate) { delegate_ = std::move(delegate); }

    // A fresh catalogue: "BL-B918", "2005-3", "G-427G", none bound.
    static ModelList<DeviceModel> listSystemDevice();
    // The catalogue with each model bound when one of the meters has it (the
    // device number of the last such meter).
    static ModelList<DeviceModel> mergeBound(const ModelList<DeviceModel>& meters);

    void listDevice(const std::string& patientId);
    // For the member's first patient; nothing is sent without one.
    void bindDevice(const std::string& imei, std::int64_t type);
    void unbindDevice(const std::string& imei, std::int64_t type);

    void listDeviceFinished(const ModelList<DeviceModel>& devices) override;
    void bindDeviceFinished(const PublicResponseParams& reply) override;
    void unbindDeviceFinished(const PublicResponseParams& reply) override;

private:
    DeviceBL() = default;
    std::weak_ptr<DeviceBLDelegate> delegate_;
};

}  // namespace devices
