#include "app/ui/ServicePhoneNumber.h"

// The number belongs to the operator of the service; this is the build's default.
std::string_view servicePhoneNumber() {
    return "400-000-0000";
}
