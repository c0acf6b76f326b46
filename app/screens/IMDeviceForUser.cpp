/*
 * Fetches the shared IM device for an action the user asked for and raises the toast when there is
 * none, leaving the caller only to stop on null.
 */
#include "app/screens/IMDeviceForUser.h"

#include "app/ui/ToastClass.h"
#include "clientlib/RVDevice.h"

std::shared_ptr<RVDevice> imDeviceForUser() {
    auto device = RVDevice::sharedInstance();
    if (!device) ToastClass::initWithText(messagingUnavailableText());
    return device;
}

const std::string& messagingUnavailableText() {
    static const std::string text = "消息服务暂不可用，请稍后再试";
    return text;
}
