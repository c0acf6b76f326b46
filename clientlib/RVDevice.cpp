#include "clientlib/RVDevice.h"

#include "clientlib/RVDeviceImplement.h"
#include "platform/foundation/Log.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
std::shared_ptr<RVDevice> g_device;

}  // namespace

std::shared_ptr<RVDevice> RVDevice::sharedInstance() {
    std::lock_guard lock(g_mutex);
    if (!g_device) {
        g_device = RVDeviceImplement::make(RVDeviceImplement::Configuration::fromSettings());
        if (!g_device) platform::Log::error("the IM facade could not start");
    }
    return g_device;
}

void RVDevice::setSharedInstance(std::shared_ptr<RVDevice> device) {
    std::shared_ptr<RVDevice> replaced;
    {
        std::lock_guard lock(g_mutex);
        replaced = std::exchange(g_device, std::move(device));
    }
}
