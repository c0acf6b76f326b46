#include "clientlib/RVDevice.h"

#include "clientlib/RecordingRVDevice.h"

namespace {

std::shared_ptr<RVDevice>& installed() {
    static std::shared_ptr<RVDevice> device = std::make_shared<RecordingRVDevice>();
    return device;
}

}  // namespace

std::shared_ptr<RVDevice> RVDevice::sharedInstance() { return installed(); }

void RVDevice::setSharedInstance(std::shared_ptr<RVDevice> device) { installed() = std::move(device); }
