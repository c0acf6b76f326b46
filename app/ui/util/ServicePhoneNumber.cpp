#include "app/ui/util/ServicePhoneNumber.h"

#include "platform/foundation/Settings.h"

#include <string>

// The number belongs to the operator of the service: the setting
// SERVICE_PHONE_NUMBER, read once, with the build's default.
std::string_view servicePhoneNumber() {
    static const std::string number = platform::Settings::shared().string("SERVICE_PHONE_NUMBER", "400-000-0000");
    return number;
}
