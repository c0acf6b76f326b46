#pragma once
// The application's one delegate of the IM facade, kept for the whole
// process. It will turn the facade's events into stored messages and
// notifications; until then it receives nothing.

#include "clientlib/RVDevice.h"

#include <memory>

class DeviceDelegateHelper : public RVDeviceDelegate {
public:
    static const std::shared_ptr<DeviceDelegateHelper>& sharedInstance();
};
