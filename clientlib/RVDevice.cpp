#include "clientlib/RVDevice.h"

#include "clientlib/RVDeviceImplement.h"
#include "platform/foundation/Log.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;

// The facade lives for the whole process and is never destroyed on the way
// out: the statics it uses may be gone by then, and the library's own exit
// hook stops the core.
std::shared_ptr<RVDevice>& installed() {
    static auto* device = new std::shared_ptr<RVDevice>();
    return *device;
}

}  // namespace

RVDevice::RVDevice() = default;

RVDevice::~RVDevice() { destroyed_.set_value(); }

std::shared_ptr<RVDevice> RVDevice::sharedInstance() {
    std::lock_guard lock(g_mutex);
    std::shared_ptr<RVDevice>& device = installed();
    if (!device) {
        device = RVDeviceImplement::make(RVDeviceImplement::Configuration::fromSettings());
        if (!device) platform::Log::error("the IM facade could not start");
    }
    return device;
}

void RVDevice::setSharedInstance(std::shared_ptr<RVDevice> device) {
    std::shared_ptr<RVDevice> replaced;
    {
        std::lock_guard lock(g_mutex);
        replaced = std::exchange(installed(), std::move(device));
    }
}

void RVDevice::shutdownSharedInstance() {
    std::shared_ptr<RVDevice> ending;
    {
        std::lock_guard lock(g_mutex);
        ending = std::exchange(installed(), nullptr);
    }
    if (!letGo(std::move(ending))) platform::Log::warning("the IM facade was still held when the process ended");
}

bool RVDevice::letGo(std::shared_ptr<RVDevice> device, std::chrono::milliseconds limit) {
    if (!device) return true;
    const std::shared_future<void> destroyed = device->whenDestroyed_;
    device.reset();
    return destroyed.wait_for(limit) == std::future_status::ready;
}
