#pragma once
// The IM facade for something a user asked for. The shared device is null
// when the IM library failed to start; the application keeps running, and
// the user is told with a toast that the messaging service is unavailable.
// Main thread.

#include <memory>
#include <string>

class RVDevice;

// The shared device, or null after the toast.
std::shared_ptr<RVDevice> imDeviceForUser();
// What the toast says.
const std::string& messagingUnavailableText();
