#pragma once
// The numbers of the service's free call-back: the call-centre number from
// which it rings both parties (digits, shown inside a sentence) and its
// service telephone number in display form (with dashes). Settings
// CALL_CENTRE_NUMBER and SERVICE_TELEPHONE_NUMBER; the values belong to the
// deployment.

#include <string>

namespace callback {

std::string callCentreNumber();
std::string serviceTelephoneNumber();

}  // namespace callback
