/*
 * Looks up two telephone numbers in the shared settings at every call, with a built-in default for
 * each.
 */
#include "messaging/calls/CallBackNumbers.h"

#include "platform/foundation/Settings.h"

namespace callback {

std::string callCentreNumber() { return platform::Settings::shared().string("CALL_CENTRE_NUMBER", "4006018118"); }

std::string serviceTelephoneNumber() {
    return platform::Settings::shared().string("SERVICE_TELEPHONE_NUMBER", "400-601-8118");
}

}  // namespace callback
