#include "clientlib/RVDevice.h"

#include "clientlib/RVDeviceImplement.h"
#include "platform/foundation/Log.h"

#include <chrono>
#include <mutex>
#include <thread>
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
    std::weak_ptr<RVDevice> ending;
    {
        std::lock_guard lock(g_mutex);
        ending = installed();
        installed().reset();
    }
    for (int waited = 0; !ending.expired() && waited < 500; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
